#include "BlockMasks.h"

#include <algorithm>

void CBlockMasks::Fill(const unsigned char* p, int64_t nOffset, std::size_t nAvail)
{
    const std::size_t nBlocks = std::min(nAvail / ByteScan::BLOCK, WINDOW);
    m_nOrigin = nOffset;
    m_nEnd = nOffset + static_cast<int64_t>(nBlocks * ByteScan::BLOCK);
    ByteScan::Dispatch([&](auto scan) { FillWith<decltype(scan)>(p, nBlocks); });
}

template <class Scan> void CBlockMasks::FillWith(const unsigned char* p, std::size_t nBlocks)
{
    for (std::size_t k = 0; k < nBlocks; ++k, p += ByteScan::BLOCK) {
        m_quotes[k] = Scan::Mask64(p, '"');
        m_first[k] = Scan::Mask64(p, m_cFirst);
        m_second[k] = Scan::Mask64(p, m_cSecond);
        m_parity[k] = Scan::PrefixXor(m_quotes[k]);
    }
}

CBlockMasks::BLOCK CBlockMasks::Partial(const unsigned char* p, std::size_t nAvail) const
{
    const uint64_t valid = (uint64_t{1} << nAvail) - 1;
    const uint64_t quotes = ByteScan::Mask64(p, '"') & valid;
    return {quotes, ByteScan::Mask64(p, m_cFirst), ByteScan::Mask64(p, m_cSecond), ByteScan::PrefixXor(quotes)};
}
