#pragma once

// The block scanner's masks (CBlockScanner::MASKS) of the 64 bytes at any offset of a file, for a
// block loop that moves by 64 bytes or by whatever a delimiter takes. They are computed a window
// of blocks at a time on the widest scanning path (ByteScan::Dispatch), so the loop takes no
// choice of path per block. Masks are kept by file offset: bytes once read never change, so a
// buffer moved or refilled keeps them valid. A window that follows on from the last grows (up to
// WINDOW blocks); one after a jump starts at a single block, so a walk that jumps often computes
// no blocks it never reads.

#include <cstddef>
#include <cstdint>

#include "BlockScanner.h"

class CBlockMasks {
public:
    // Past the file bytes given, quotes has 0s, parity repeats the last file byte's bit, first
    // and second are undefined.
    using BLOCK = CBlockScanner::MASKS;

    CBlockMasks(unsigned char cFirst, unsigned char cSecond) : m_cFirst(cFirst), m_cSecond(cSecond) {}

    // The block at p, which holds the bytes of file offset nOffset on. p[0, nAvail) are file
    // bytes (nAvail at least 1), and the ByteScan::BLOCK bytes after them must be readable.
    // A block that lies within the window comes from it (joined from two of its blocks when it
    // straddles them); any other starts a new window there.
    BLOCK At(const unsigned char* p, int64_t nOffset, std::size_t nAvail)
    {
        if (nOffset >= m_nOrigin && nOffset + static_cast<int64_t>(ByteScan::BLOCK) <= m_nEnd) {
            const auto nInto = static_cast<std::size_t>(nOffset - m_nOrigin);
            const std::size_t k = nInto / ByteScan::BLOCK;
            const auto nShift = static_cast<unsigned>(nInto % ByteScan::BLOCK);
            return nShift == 0 ? m_blocks[k] : Joined(m_blocks[k], m_blocks[k + 1], nShift);
        }
        if (nAvail < ByteScan::BLOCK)
            return Partial(p, nAvail);
        Fill(p, nOffset, nAvail);
        return m_blocks[0];
    }

    // Whether the window holds the byte at file offset nOffset: sets block to the masks of the
    // block it lies in and nStart to that block's offset. Computes nothing.
    bool Holds(int64_t nOffset, BLOCK& block, int64_t& nStart) const
    {
        if (nOffset < m_nOrigin || nOffset >= m_nEnd)
            return false;
        const std::size_t k = static_cast<std::size_t>(nOffset - m_nOrigin) / ByteScan::BLOCK;
        block = m_blocks[k];
        nStart = m_nOrigin + static_cast<int64_t>(k * ByteScan::BLOCK);
        return true;
    }

private:
    static constexpr std::size_t WINDOW = 16;  // blocks computed at a time, at most

    void Fill(const unsigned char* p, int64_t nOffset, std::size_t nAvail);
    template <class Scan> void FillWith(const unsigned char* p, std::size_t nBlocks);
    BLOCK Partial(const unsigned char* p, std::size_t nAvail) const;
    // The masks of the 64 bytes nShift (1 to 63) into lo, whose next 64 bytes are hi's.
    static BLOCK Joined(const BLOCK& lo, const BLOCK& hi, unsigned nShift);

    const unsigned char m_cFirst, m_cSecond;
    int64_t m_nOrigin = 0;       // file offset of the window's first block
    int64_t m_nEnd = 0;          // file offset after its last
    std::size_t m_nGrowth = 1;   // blocks of the last window computed
    BLOCK m_blocks[WINDOW] = {};
};
