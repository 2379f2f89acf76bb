#include "BlockMasks.h"

#include <algorithm>

void CBlockMasks::Fill(const unsigned char* p, int64_t nOffset, std::size_t nAvail)
{
    // A walk that reads on from the window doubles it; a jump starts again at one block.
    const bool bOnFrom = nOffset >= m_nOrigin && nOffset <= m_nEnd;
    m_nGrowth = bOnFrom ? std::min(2 * m_nGrowth, WINDOW) : 1;
    const std::size_t nBlocks = std::min(nAvail / ByteScan::BLOCK, m_nGrowth);
    m_nOrigin = nOffset;
    m_nEnd = nOffset + static_cast<int64_t>(nBlocks * ByteScan::BLOCK);
    ByteScan::Dispatch([&](auto scan) { FillWith<decltype(scan)>(p, nBlocks); });
}

template <class Scan> void CBlockMasks::FillWith(const unsigned char* p, std::size_t nBlocks)
{
    for (std::size_t k = 0; k < nBlocks; ++k, p += ByteScan::BLOCK)
        m_blocks[k] = CBlockScanner::Read<Scan>(p, m_cFirst, m_cSecond);
}

CBlockMasks::BLOCK CBlockMasks::Partial(const unsigned char* p, std::size_t nAvail) const
{
    return CBlockScanner::ReadPart<ByteScan::Baseline>(p, nAvail, m_cFirst, m_cSecond);
}

CBlockMasks::BLOCK CBlockMasks::Joined(const BLOCK& lo, const BLOCK& hi, unsigned nShift)
{
    const unsigned nBack = static_cast<unsigned>(ByteScan::BLOCK) - nShift;
    const auto join = [&](uint64_t a, uint64_t b) { return (a >> nShift) | (b << nBack); };
    // Parity counts from the joined block's start: lo's quotes carry into hi, and those before
    // the shift are taken out of both.
    const uint64_t carry = static_cast<uint64_t>(static_cast<int64_t>(lo.parity) >> 63);
    const uint64_t before = ((lo.parity >> (nShift - 1)) & 1) != 0 ? ~uint64_t{0} : 0;
    return {join(lo.quotes, hi.quotes), join(lo.first, hi.first), join(lo.second, hi.second),
            join(lo.parity, hi.parity ^ carry) ^ before};
}
