#pragma once

// The block scanner's masks (CBlockScanner::MASKS) of the 64 bytes at any offset of a file, for a
// block loop that moves by 64 bytes or by whatever a delimiter takes. They are computed a window
// of blocks at a time on the widest scanning path (ByteScan::Dispatch), so the loop takes no
// choice of path per block. Masks are kept by file offset: bytes once read never change, so a
// buffer moved or refilled keeps them valid.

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
    // A block 64 bytes on from the last comes from the window; any other starts a new window.
    BLOCK At(const unsigned char* p, int64_t nOffset, std::size_t nAvail)
    {
        if (nOffset < m_nOrigin || nOffset + static_cast<int64_t>(ByteScan::BLOCK) > m_nEnd ||
            (nOffset - m_nOrigin) % static_cast<int64_t>(ByteScan::BLOCK) != 0) {
            if (nAvail < ByteScan::BLOCK)
                return Partial(p, nAvail);
            Fill(p, nOffset, nAvail);
        }
        const std::size_t k = static_cast<std::size_t>(nOffset - m_nOrigin) / ByteScan::BLOCK;
        return {m_quotes[k], m_first[k], m_second[k], m_parity[k]};
    }

    // Whether the window holds the byte at file offset nOffset: sets block to the masks of the
    // block it lies in and nStart to that block's offset. Computes nothing.
    bool Holds(int64_t nOffset, BLOCK& block, int64_t& nStart) const
    {
        if (nOffset < m_nOrigin || nOffset >= m_nEnd)
            return false;
        const std::size_t k = static_cast<std::size_t>(nOffset - m_nOrigin) / ByteScan::BLOCK;
        block = {m_quotes[k], m_first[k], m_second[k], m_parity[k]};
        nStart = m_nOrigin + static_cast<int64_t>(k * ByteScan::BLOCK);
        return true;
    }

private:
    static constexpr std::size_t WINDOW = 16;  // blocks computed at a time

    void Fill(const unsigned char* p, int64_t nOffset, std::size_t nAvail);
    template <class Scan> void FillWith(const unsigned char* p, std::size_t nBlocks);
    BLOCK Partial(const unsigned char* p, std::size_t nAvail) const;

    const unsigned char m_cFirst, m_cSecond;
    int64_t m_nOrigin = 0;  // file offset of the window's first block
    int64_t m_nEnd = 0;     // file offset after its last
    uint64_t m_quotes[WINDOW], m_first[WINDOW], m_second[WINDOW], m_parity[WINDOW];
};
