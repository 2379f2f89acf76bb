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
        const BLOCK block = CBlockScanner::Read<Scan>(p, m_cFirst, m_cSecond);
        m_quotes[k] = block.quotes;
        m_first[k] = block.first;
        m_second[k] = block.second;
        m_parity[k] = block.parity;
    }
}

CBlockMasks::BLOCK CBlockMasks::Partial(const unsigned char* p, std::size_t nAvail) const
{
    return CBlockScanner::ReadPart<ByteScan::Baseline>(p, nAvail, m_cFirst, m_cSecond);
}
