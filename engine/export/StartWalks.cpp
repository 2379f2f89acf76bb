#include "StartWalks.h"

#include <algorithm>
#include <bit>

#include "Constants.h"

namespace {

constexpr std::size_t WALK_BUFFER = 1 << 18;   // bytes a walk's cursor reads at a time
constexpr std::size_t AHEAD_MAX = 1 << 10;     // record starts found ahead of the export, at most
constexpr int64_t AHEAD_STRETCH = 1 << 11;     // bytes whose starts are kept at once
constexpr std::size_t COUNT_PIECE = 1 << 16;   // bytes a count reads at a time

unsigned char FirstByte(const std::string& strDelim)
{
    // The double quote stands for "no delimiter": it is found anyway.
    return strDelim.empty() ? '"' : static_cast<unsigned char>(strDelim[0]);
}

}  // namespace

CStartWalks::CStartWalks(const std::string& strRecordDelim, CURSOR_MAKER makeCursor)
    : m_strRecordDelim(strRecordDelim), m_nRecordFirst(FirstByte(strRecordDelim)),
      m_makeCursor(std::move(makeCursor)), m_startStops(m_nRecordFirst, m_nRecordFirst),
      m_startMasks(m_nRecordFirst, m_nRecordFirst), m_tails{TAIL(m_nRecordFirst), TAIL(m_nRecordFirst)}
{
}

bool CStartWalks::ReadFailed(const CImportCursor& cursor)
{
    m_nReadErrno = cursor.GetErrno();
    return false;
}

void CStartWalks::FoldEnd(int64_t& nEnd) const
{
    const auto take = [&](const std::unique_ptr<CImportCursor>& pCursor) {
        if (pCursor && pCursor->GetEnd() >= 0 && (nEnd < 0 || pCursor->GetEnd() < nEnd))
            nEnd = pCursor->GetEnd();
    };
    take(m_pCount);
    for (const TAIL& tail : m_tails)
        take(tail.pCursor);
}

bool CStartWalks::ByteAt(CImportCursor& cursor, int64_t nPos, bool& bFollows)
{
    std::size_t nAfter = 0;
    if (!cursor.At(nPos, 1, nAfter))
        return ReadFailed(cursor);
    bFollows = nAfter > 0;
    return true;
}

bool CStartWalks::WalkPlain(CImportCursor& cursor, CStopFinder& stops, PLAIN& walk, int64_t nTarget,
                            STARTS starts)
{
    const std::string& rd = m_strRecordDelim;
    while (walk.nPos < nTarget && !walk.bEnd) {
        std::size_t nAvail = 0;
        const unsigned char* p = cursor.At(walk.nPos, MAX_DELIMITER, nAvail);
        if (!p)
            return ReadFailed(cursor);
        if (nAvail == 0) {
            walk.bEnd = true;
            break;
        }
        const std::size_t nLimit = static_cast<std::size_t>(std::min<int64_t>(nAvail, nTarget - walk.nPos));
        // The starts within the bytes read, one delimiter after another.
        for (std::size_t nFrom = 0;;) {
            const std::size_t i = nFrom + stops.Find(p + nFrom, walk.nPos, nLimit - nFrom, nAvail - nFrom, walk.bQuoted);
            walk.nPos += static_cast<int64_t>(i - nFrom);
            if (i == nLimit)
                break;
            bool bMatch = true;  // a one-byte delimiter matches wherever its byte was found
            const bool bReadAfresh = nAvail - i < rd.size();  // p is then no longer valid
            if (rd.size() > 1 && !bReadAfresh)
                bMatch = ByteScan::StartsWith(p + i, rd.data(), rd.size());
            else if (rd.size() > 1 && !CStopFinder::Matches(cursor, p + i, nAvail - i, walk.nPos, rd, bMatch, m_nReadErrno))
                return false;
            if (!bMatch) {
                ++walk.nPos;
                nFrom = i + 1;
                if (nFrom == nLimit || bReadAfresh)
                    break;
                continue;
            }
            walk.nPos += static_cast<int64_t>(rd.size());
            nFrom = i + rd.size();
            bool bFollows = true;  // whether a byte follows the delimiter: read afresh past p
            if (nFrom >= nAvail && !ByteAt(cursor, walk.nPos, bFollows))
                return false;
            if (!bFollows) {
                walk.bEnd = true;  // a delimiter that ends the file starts no record
                return true;
            }
            ++walk.nStarts;
            if (starts == STARTS::KEEP) {
                m_ahead.push_back(walk.nPos);
                if (m_ahead.size() == AHEAD_MAX)
                    return true;
            }
            if (nFrom >= nLimit)
                break;  // read on from walk.nPos afresh
        }
    }
    return true;
}

bool CStartWalks::CountStarts(CImportCursor& cursor, int64_t nFrom, int64_t& nStarts)
{
    if (m_strRecordDelim.size() == 1)
        return CountOneByte(cursor, nFrom, nStarts);
    PLAIN walk;
    walk.nPos = nFrom;
    CStopFinder stops(m_nRecordFirst, m_nRecordFirst);
    if (!WalkPlain(cursor, stops, walk, INT64_MAX, STARTS::PASS))
        return false;
    nStarts = walk.nStarts;
    m_bEndQuoted = walk.bQuoted;
    return true;
}

bool CStartWalks::CountOneByte(CImportCursor& cursor, int64_t nFrom, int64_t& nStarts)
{
    // A one-byte delimiter (never the double quote) ends a record wherever it stands outside
    // quotes: counted 64 bytes at a time, the quote state carried from block to block.
    COUNT count;
    for (int64_t nPos = nFrom;;) {
        std::size_t nAvail = 0;
        const unsigned char* p = cursor.At(nPos, COUNT_PIECE, nAvail);
        if (!p)
            return ReadFailed(cursor);
        if (nAvail == 0)
            break;
        const std::size_t nTake = std::min(nAvail, COUNT_PIECE);
        ByteScan::Dispatch([&](auto scan) { CountPiece<decltype(scan)>(p, nTake, count); });
        nPos += static_cast<int64_t>(nTake);
    }
    // A delimiter that ends the file starts no record.
    nStarts = count.nDelims - (count.bEndsOnDelim ? 1 : 0);
    m_bEndQuoted = count.bQuoted;
    return true;
}

template <class Scan> void CStartWalks::CountPiece(const unsigned char* p, std::size_t n, COUNT& count) const
{
    // Bytes past the file's end (a last block short of 64) count no quote.
    const unsigned char c = m_nRecordFirst;
    for (std::size_t i = 0; i < n; i += ByteScan::BLOCK) {
        const std::size_t nBytes = std::min(ByteScan::BLOCK, n - i);
        const CBlockScanner::MASKS block = nBytes < ByteScan::BLOCK ? CBlockScanner::ReadPart<Scan>(p + i, nBytes, c, c)
                                                                  : CBlockScanner::Read<Scan>(p + i, c, c);
        const CBlockScanner::STEP step = CBlockScanner::Step(block.parity, block.first, 0, nBytes, count.bQuoted);
        count.bQuoted = step.bQuoted;
        count.bEndsOnDelim = step.hits >> (nBytes - 1) != 0;
        for (uint64_t d = step.hits; d; d &= d - 1)
            ++count.nDelims;  // few per block: cheaper than a popcount call where the processor lacks it
    }
}

bool CStartWalks::NextStart(int64_t& nNext)
{
    if (m_nAheadUsed < m_ahead.size()) {
        nNext = m_ahead[m_nAheadUsed++];
        return true;
    }
    // The starts of a stretch ahead are kept at once, so that the walk reads on once for them.
    m_ahead.clear();
    m_nAheadUsed = 0;
    while (m_ahead.empty() && !m_starts.bEnd)
        if (!KeepStarts(m_starts.nPos + AHEAD_STRETCH))
            return false;
    nNext = m_ahead.empty() ? -1 : m_ahead[m_nAheadUsed++];
    return true;
}

bool CStartWalks::StartsAhead(int64_t nTarget)
{
    while (m_starts.nPos < nTarget && !m_starts.bEnd) {
        if (m_ahead.size() == AHEAD_MAX && m_nAheadUsed > 0) {
            m_ahead.erase(m_ahead.begin(), m_ahead.begin() + static_cast<std::ptrdiff_t>(m_nAheadUsed));
            m_nAheadUsed = 0;
        }
        if (m_ahead.size() == AHEAD_MAX)
            return true;
        if (!KeepStarts(nTarget))
            return false;
    }
    return true;
}

bool CStartWalks::KeepStarts(int64_t nTarget)
{
    if (m_strRecordDelim.size() != 1)
        return WalkPlain(*m_pShared, m_startStops, m_starts, nTarget, STARTS::KEEP);
    // A one-byte delimiter (never the double quote) starts a record wherever it stands outside
    // quotes and a byte follows it: 64 bytes a step, each start found from its mask bit.
    PLAIN& walk = m_starts;
    while (walk.nPos < nTarget && !walk.bEnd) {
        std::size_t nAvail = 0;
        const unsigned char* p = m_pShared->At(walk.nPos, ByteScan::BLOCK + 1, nAvail);
        if (!p)
            return ReadFailed(*m_pShared);
        if (nAvail == 0) {
            walk.bEnd = true;
            break;
        }
        const std::size_t nLimit = static_cast<std::size_t>(std::min<int64_t>(nAvail, nTarget - walk.nPos));
        // The blocks held, read on while more than a block follows: fewer than BLOCK + 1
        // bytes readable at the first says the file ends after them, at a later one it need not.
        for (std::size_t i = 0; i < nLimit && (i == 0 || nAvail - i > ByteScan::BLOCK);) {
            const std::size_t nHere = nAvail - i;
            // Steps keep to the window's blocks, so a walk that stopped short reads on from them.
            CBlockMasks::BLOCK block;
            int64_t nBlockStart = walk.nPos;
            if (!m_startMasks.Holds(walk.nPos, block, nBlockStart))
                block = m_startMasks.At(p + i, walk.nPos, nHere);
            const auto nShift = static_cast<unsigned>(walk.nPos - nBlockStart);
            const std::size_t nSpan = std::min({nHere, ByteScan::BLOCK - nShift, nLimit - i});
            const CBlockScanner::STEP step = CBlockScanner::Step(block.parity, block.first, nShift, nSpan, walk.bQuoted);
            for (uint64_t hits = step.hits; hits; hits &= hits - 1) {
                const auto k = static_cast<std::size_t>(std::countr_zero(hits));
                const int64_t nStart = walk.nPos + static_cast<int64_t>(k) + 1;
                if (k + 1 == nHere) {
                    walk = {nStart, false, true, walk.nStarts};  // a delimiter that ends the file starts no record
                    return true;
                }
                ++walk.nStarts;
                m_ahead.push_back(nStart);
                if (m_ahead.size() == AHEAD_MAX) {
                    walk.nPos = nStart;
                    walk.bQuoted = false;
                    return true;
                }
            }
            walk.bQuoted = step.bQuoted;
            walk.nPos += static_cast<int64_t>(nSpan);
            i += nSpan;
        }
    }
    return true;
}

bool CStartWalks::StartsAt(int64_t nEnd, int64_t& nStartsAt)
{
    nStartsAt = -1;
    if (m_starts.nPos <= nEnd) {
        if (!StartsAhead(nEnd))
            return false;
        if (m_starts.nPos == nEnd && !m_starts.bQuoted && !m_starts.bEnd)
            nStartsAt = m_starts.nStarts;
        return true;
    }
    // Passed already: where it stands among the starts kept, each one more than the one before
    // (the record's next start among them).
    const auto nFrom = static_cast<std::ptrdiff_t>(m_nAheadUsed > 0 ? m_nAheadUsed - 1 : 0);
    auto it = m_ahead.begin() + nFrom;
    if (it != m_ahead.end() && *it < nEnd && ++it != m_ahead.end() && *it < nEnd)
        it = std::lower_bound(it + 1, m_ahead.end(), nEnd);
    if (it != m_ahead.end() && *it == nEnd)
        nStartsAt = m_starts.nStarts - static_cast<int64_t>(m_ahead.end() - it - 1);
    return true;
}

bool CStartWalks::CountAfter(int64_t nEnd, int64_t& nAfter)
{
    // Most records end where the walk for record starts passes outside quotes: counted from
    // that walk's own total, by the starts it passed up to there.
    int64_t nStartsAt = -1;
    if (!StartsAt(nEnd, nStartsAt))
        return false;
    if (nStartsAt < 0)
        return TailCount(nEnd, nAfter);
    if (m_nStartsTotal < 0) {
        if (!m_pCount)
            m_pCount = m_makeCursor(WALK_BUFFER);
        if (!CountStarts(*m_pCount, nEnd, m_nStartsTotal))
            return false;
        m_nStartsOrigin = nStartsAt;
    }
    nAfter = 1 + m_nStartsTotal - (nStartsAt - m_nStartsOrigin);
    return true;
}

bool CStartWalks::TailCount(int64_t nEnd, int64_t& nAfter)
{
    ++m_nTailUses;
    for (TAIL& tail : m_tails) {
        if (tail.nTotal < 0 || tail.walk.nPos > nEnd)
            continue;
        if (!WalkPlain(*tail.pCursor, tail.stops, tail.walk, nEnd, STARTS::PASS))
            return false;
        if (!tail.walk.bEnd && tail.walk.nPos == nEnd && !tail.walk.bQuoted) {
            tail.nUsed = m_nTailUses;
            nAfter = 1 + tail.nTotal - tail.walk.nStarts;
            return true;
        }
    }
    // No earlier walk passes here outside quotes: walk to the end once, then replay from here.
    TAIL& tail = *std::min_element(m_tails.begin(), m_tails.end(),
                                   [](const TAIL& a, const TAIL& b) { return a.nUsed < b.nUsed; });
    if (!tail.pCursor)
        tail.pCursor = m_makeCursor(WALK_BUFFER);
    if (!CountStarts(*tail.pCursor, nEnd, tail.nTotal))
        return false;
    tail.walk = PLAIN{};
    tail.walk.nPos = nEnd;
    tail.nUsed = m_nTailUses;
    nAfter = 1 + tail.nTotal;
    return true;
}
