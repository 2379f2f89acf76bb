#include "StopFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ImportCursor.h"

std::size_t CStopFinder::Find(const unsigned char* p, int64_t nPos, std::size_t n, std::size_t nAvail,
                              bool& bQuoted)
{
    static_assert(CImportCursor::PAD >= ByteScan::BLOCK);
    std::size_t i = 0;
    while (i < n) {
        const int64_t nAt = nPos + static_cast<int64_t>(i);
        unsigned nShift = 0;
        uint64_t parity = 0, delims = 0;
        if (m_nBase >= 0 && nAt >= m_nBase && nAt < m_nBase + static_cast<int64_t>(ByteScan::BLOCK)) {
            nShift = static_cast<unsigned>(nAt - m_nBase);
            parity = m_parity;
            delims = m_delims;
        } else if (bQuoted) {
            // A long quoted text: only the quote that closes it matters.
            const void* pQuote = std::memchr(p + i, '"', n - i);
            if (!pQuote)
                return n;
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(pQuote) - p) + 1;
            bQuoted = false;
            continue;
        } else {
            const CBlockMasks::BLOCK block = m_masks.At(p + i, nAt, nAvail - i);
            parity = block.parity;
            // The double quote standing for an empty delimiter is a quote only.
            delims = (m_a == '"' ? 0 : block.first) | (m_b == '"' ? 0 : block.second);
            // Bytes past the readable ones may change with the next refill: not kept.
            if (nAvail - i >= ByteScan::BLOCK) {
                m_nBase = nAt;
                m_parity = parity;
                m_delims = delims;
            }
        }
        const std::size_t nSpan = std::min(ByteScan::BLOCK - nShift, n - i);
        const STEP step = Step(parity, delims, nShift, nSpan, bQuoted);
        if (step.hits) {
            bQuoted = false;  // a delimiter byte is never a quote
            return i + static_cast<std::size_t>(std::countr_zero(step.hits));
        }
        bQuoted = step.bQuoted;
        i += nSpan;
    }
    return n;
}

bool CStopFinder::Matches(CImportCursor& cursor, const unsigned char* p, std::size_t nAvail, int64_t nPos,
                          const std::string& delim, bool& bMatch, int& nErrno)
{
    if (nAvail < delim.size()) {
        p = cursor.At(nPos, delim.size(), nAvail);
        if (!p) {
            nErrno = cursor.GetErrno();
            return false;
        }
    }
    bMatch = nAvail >= delim.size() && ByteScan::StartsWith(p, delim.data(), delim.size());
    return true;
}
