/*
 * Gives, for the block of bytes at an offset, bit masks of the quotes, of two chosen bytes and of
 * the quote parity. At keeps a window of masks computed ahead and cuts blocks out of it by bit
 * offset, refilling it when a block is not fully inside. The window is known by offset alone, so
 * the bytes at an offset must not change between calls.
 */
#include "BlockMasks.h"

#include <algorithm>

namespace {

// The 64 bits from bit nBit of the words w[0], w[1], ...
uint64_t BitsAt(const uint64_t* w, std::size_t nBit)
{
    const std::size_t k = nBit / 64, nShift = nBit % 64;
    // A shift by 64 is undefined, hence the case of its own. Bit 70 takes the upper 58 bits of
    // w[1] and the lowest 6 of w[2].
    return nShift == 0 ? w[k] : (w[k] >> nShift) | (w[k + 1] << (64 - nShift));
}

}  // namespace

CBlockMasks::BLOCK CBlockMasks::At(const unsigned char* p, int64_t nOffset, std::size_t nAvail)
{
    if (nAvail < ByteScan::BLOCK)
        return Partial(p, nAvail);
    if (nOffset < m_nOrigin || nOffset + static_cast<int64_t>(ByteScan::BLOCK) > m_nEnd) {
        const std::size_t nCovered = std::min(nAvail, WINDOW * ByteScan::BLOCK);
        m_nOrigin = nOffset;
        m_nEnd = nOffset + static_cast<int64_t>(nCovered);
        const std::size_t nWords = (nCovered + ByteScan::BLOCK - 1) / ByteScan::BLOCK;
        ByteScan::Dispatch([&](auto scan) { Fill<decltype(scan)>(p, nWords); });
    }
    const std::size_t nBit = static_cast<std::size_t>(nOffset - m_nOrigin);
    // The parity from the window's start, less that of the quotes before the block.
    const uint64_t before = nBit == 0 ? 0 : 0 - ((m_parity[(nBit - 1) / 64] >> ((nBit - 1) % 64)) & 1);
    return {BitsAt(m_quotes, nBit), BitsAt(m_first, nBit), BitsAt(m_second, nBit),
            BitsAt(m_parity, nBit) ^ before};
}

template <class Scan> void CBlockMasks::Fill(const unsigned char* p, std::size_t nWords)
{
    uint64_t carry = 0;  // all ones after an odd number of quotes
    for (std::size_t k = 0; k < nWords; ++k, p += ByteScan::BLOCK) {
        m_quotes[k] = Scan::Mask64(p, '"');
        m_first[k] = Scan::Mask64(p, m_cFirst);
        m_second[k] = Scan::Mask64(p, m_cSecond);
        m_parity[k] = Scan::PrefixXor(m_quotes[k]) ^ carry;
        // The signed shift spreads the top parity bit over the word, which inverts the next word's
        // parity after an odd count.
        carry = static_cast<uint64_t>(static_cast<int64_t>(m_parity[k]) >> 63);
    }
    m_quotes[nWords] = m_first[nWords] = m_second[nWords] = m_parity[nWords] = 0;
}

CBlockMasks::BLOCK CBlockMasks::Partial(const unsigned char* p, std::size_t nAvail) const
{
    const uint64_t valid = (uint64_t{1} << nAvail) - 1;
    const uint64_t quotes = ByteScan::Mask64(p, '"') & valid;
    return {quotes, ByteScan::Mask64(p, m_cFirst), ByteScan::Mask64(p, m_cSecond), ByteScan::PrefixXor(quotes)};
}
