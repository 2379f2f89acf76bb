#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BlockMasks.h"

class CImportCursor;

// Finds the next delimiter first byte outside double quotes for a walk through the import file,
// 64 bytes at a time on the block masks of the widest scanning path (CBlockMasks). A walk may
// stop a few times within one block, and jump ahead within a window of blocks: both are answered
// from the window's masks.
class CStopFinder {
public:
    // The bytes looked for; the double quote as either stands for no byte.
    CStopFinder(unsigned char a, unsigned char b)
        : m_masks(a, b), m_keepA(a == '"' ? 0 : ~uint64_t{0}), m_keepB(b == '"' ? 0 : ~uint64_t{0})
    {
    }

    // Offset from nPos (whose bytes are at p, nAvail of them readable, and 64 more may be read)
    // of the first byte looked for outside quotes within n bytes (n <= nAvail), n when there is
    // none; bQuoted goes from the quote state at nPos to the one at that offset.
    std::size_t Find(const unsigned char* p, int64_t nPos, std::size_t n, std::size_t nAvail, bool& bQuoted);

    // Whether delim stands at nPos, whose bytes are at p with nAvail readable (read afresh
    // through cursor when too few); false on a read error, with nErrno set.
    static bool Matches(CImportCursor& cursor, const unsigned char* p, std::size_t nAvail, int64_t nPos,
                        const std::string& delim, bool& bMatch, int& nErrno);

private:
    CBlockMasks m_masks;
    // All ones for a byte looked for, 0 for the double quote standing for none.
    const uint64_t m_keepA, m_keepB;
};

// Inline: the split and the walks call it once per stop, in their hottest loops.
[[gnu::always_inline]] inline std::size_t CStopFinder::Find(const unsigned char* p, int64_t nPos, std::size_t n, std::size_t nAvail,
                              bool& bQuoted)
{
    std::size_t i = 0;
    while (i < n) {
        const int64_t nAt = nPos + static_cast<int64_t>(i);
        CBlockMasks::BLOCK block;
        int64_t nBlockStart = nAt;
        if (!m_masks.Holds(nAt, block, nBlockStart)) {
            if (bQuoted) {
                // A long quoted text: only the quote that closes it matters.
                const void* pQuote = std::memchr(p + i, '"', n - i);
                if (!pQuote)
                    return n;
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(pQuote) - p) + 1;
                bQuoted = false;
                continue;
            }
            block = m_masks.At(p + i, nAt, nAvail - i);
        }
        const auto nShift = static_cast<unsigned>(nAt - nBlockStart);
        // The double quote standing for an empty delimiter is a quote only.
        const uint64_t delims = (block.first & m_keepA) | (block.second & m_keepB);
        const std::size_t nSpan = std::min(ByteScan::BLOCK - nShift, n - i);
        const CBlockScanner::STEP step = CBlockScanner::Step(block.parity, delims, nShift, nSpan, bQuoted);
        if (step.hits) {
            bQuoted = false;  // a delimiter byte is never a quote
            return i + static_cast<std::size_t>(std::countr_zero(step.hits));
        }
        bQuoted = step.bQuoted;
        i += nSpan;
    }
    return n;
}
