// Over 500 lines: the split and the body writing share one path cache, cursor and rendered text.
#include "GeneralExport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "ByteScan.h"
#include "Constants.h"
#include "DocumentWriter.h"
#include "ExportPlan.h"
#include "RecordScanner.h"
#include "TagText.h"

namespace {

constexpr std::size_t SPLIT_BUFFER = 1 << 20;  // the same for the split, its texts and the starts
constexpr std::size_t RENDER_BLOCK = CRecordWriter::RENDER_BLOCK;
constexpr std::size_t RENDERED_MAX = 1 << 12;  // longest text kept for a field shown again
constexpr std::size_t STEPS_MAX = 1 << 11;     // delimiters of a split walk kept, at most
constexpr std::size_t AT_ONCE_SPAN = 1 << 14;  // longest record whose body is written at one reserve

unsigned char FirstByte(const std::string& strDelim)
{
    // The double quote stands for "no delimiter": it is found anyway.
    return strDelim.empty() ? '"' : static_cast<unsigned char>(strDelim[0]);
}

}  // namespace

CGeneralExport::CGeneralExport(FILE* pImport, const std::string& strFieldDelim,
                               const std::string& strRecordDelim, const CExportPlan& plan,
                               CDocumentWriter& writer, CRunPort& port, std::chrono::nanoseconds pacing)
    : CExportRun(pImport, strFieldDelim, strRecordDelim, plan, writer, port, pacing),
      m_walks(m_strRecordDelim, [this](std::size_t nBuffer) { return Cursor(nBuffer); }),
      m_splitStops(FirstByte(m_strFieldDelim), FirstByte(m_strRecordDelim))
{
}

CGeneralExport::RESULT CGeneralExport::Run()
{
    int64_t nCount = m_port.RecordCount();
    if (nCount < 1)
        return {EXPORT_OK, 0, 0, -1};
    m_pSplit = Cursor(SPLIT_BUFFER);
    m_walks.SetShared(*m_pSplit);

    int64_t nWrittenStart = 0;
    const auto fail = [&] { return Failed(nWrittenStart); };
    RECORD record;
    int64_t nCur = 1;
    int64_t nStart = 0;
    if (!Read(nStart, record))
        return Stopped(nStart);
    if (nCount == CRecordScanner::UNCOUNTED) {
        // The opening scan left the count to the run: the first record's own count is the one
        // that scan would have made.
        nCount = 1 + record.totals.nAfter;
        m_port.SetRecordCount(nCount);
        m_bOpenQuote = m_walks.EndQuoted();
    }
    CRunPort::SCAN scan{1, 1, false, nCount, nCount};
    for (int64_t nCounter = 1; nCounter <= nCount; ++nCounter) {
        std::size_t nGroups = 0;
        nWrittenStart = record.nStart;
        const bool bWritten = NoteTags(record, nCounter) && WriteRecord(record, nGroups);
        m_notices.NoteRecord(nCounter, m_nLossBefore);
        const CRunPort::SHAPE shape{record.totals.nFields, record.totals.bLast,
                                         record.totals.bRecordEnded};
        m_port.RecordWritten(nCounter, shape, nGroups, scan);
        if (m_bCancelled)
            return {EXPORT_CANCELLED, 0, nWrittenStart, BytesAtEnd()};
        if (!bWritten)
            return fail();
        Report(nCur, nCount, nCounter >= nCount);
        if (m_writer.Failed())
            return {EXPORT_FAILED, 0, nWrittenStart, BytesAtEnd()};

        // The scan of the next record: clamped against the count, and scanned once more at
        // the last record when the file holds no record after it.
        scan = {nCur + 1, nCur, false, nCount, nCount};
        if (std::min(nCur + 1, nCount) > nCur) {
            if (m_nNext < 0) {
                scan.bRescan = true;
            } else {
                nStart = m_nNext;
                ++nCur;
                if (!Read(nStart, record))
                    return Stopped(nStart);
            }
        }
        nCount = nCur + record.totals.nAfter;
        scan.nCur = nCur;
        scan.nCountAfter = nCount;
        m_port.SetRecordCount(nCount);
    }
    return {EXPORT_OK, 0, nWrittenStart, BytesAtEnd()};
}

bool CGeneralExport::Read(int64_t nStart, RECORD& record)
{
    m_bReading = true;
    const bool bRead = m_walks.NextStart(m_nNext) && Split(nStart, m_nNext, record);
    m_bReading = false;
    return bRead;
}

CGeneralExport::RESULT CGeneralExport::Failed(int64_t nWrittenStart) const
{
    return {EXPORT_FAILED, m_nReadErrno ? m_nReadErrno : m_walks.ReadErrno(), nWrittenStart, BytesAtEnd()};
}

CGeneralExport::RESULT CGeneralExport::Stopped(int64_t nStart)
{
    // A walk that a waiting cancel ended leaves the record as its first turn would leave it.
    if (!m_bAbandoned)
        return Failed(nStart);
    m_writer.Raw(CDocumentWriter::BODY_START);
    return {EXPORT_CANCELLED, 0, nStart, BytesAtEnd()};
}

std::unique_ptr<CImportCursor> CGeneralExport::Cursor(std::size_t nBuffer)
{
    auto pCursor = std::make_unique<CImportCursor>(m_pImport, nBuffer);
    pCursor->SetAbandonCheck([this] { return m_bReading && (m_bAbandoned = m_port.CancelWaiting()); });
    return pCursor;
}

int64_t CGeneralExport::BytesAtEnd() const
{
    int64_t nEnd = -1;
    const auto take = [&](const std::unique_ptr<CImportCursor>& pCursor) {
        if (pCursor && pCursor->GetEnd() >= 0 && (nEnd < 0 || pCursor->GetEnd() < nEnd))
            nEnd = pCursor->GetEnd();
    };
    take(m_pSplit);
    m_walks.FoldEnd(nEnd);
    return nEnd;
}

bool CGeneralExport::Split(int64_t nStart, int64_t nNext, RECORD& record)
{
    const bool bShared = m_bNextShares && nStart == m_nSharedNext;
    const int64_t nOffset = bShared ? m_nSharedOffset : 0;
    // On a shared walk, the fields read are those needed that the record has.
    const std::vector<int64_t>& needed = m_body.Needed();
    const int64_t nNeedMax = needed.empty() ? 0 : needed.back();
    const int64_t nStopFields = bShared ? std::min(nNeedMax, m_shared.nFields - nOffset) : nNeedMax;
    m_pSplit->Hold(nStart);
    FollowPath(bShared, nStart);
    record.nStart = nStart;
    if (record.slots.size() != needed.size())
        record.slots.resize(needed.size());  // those past nSlots are never read
    record.nSlots = 0;

    SPLIT split;
    split.nPos = split.nFieldStart = nStart;
    bool bChecked = nNext < 0, bVisits = false, bDone = false;
    int64_t nBefore = 0;
    for (;;) {
        if (!bChecked && split.nPos >= nNext) {
            bChecked = true;
            bVisits = split.nPos == nNext && !split.bQuoted;
            nBefore = split.nFields;
        }
        if (bShared && bChecked && split.nFields >= nStopFields)
            break;  // the rest of the way is the shared walk's
        if (m_nPathAt < m_path.size() && (bChecked || m_path[m_nPathAt].nBegin < nNext)) {
            // The walk reads on as an earlier one on its path did, to that one's next delimiter.
            const PATH_STEP step = m_path[m_nPathAt++];
            split.bQuoted = false;
            if (!PassDelimiter(split, record, step.nBegin, step.bField))
                continue;
            bDone = true;
            break;
        }
        const STEP step = ReadOn(split, record, bChecked ? -1 : nNext);
        if (step == STEP::FAILED)
            return false;
        if (step == STEP::DONE) {
            bDone = true;
            break;
        }
    }
    if (!Conclude(bDone, split.totals, split.nFields, nStart, nOffset, record))
        return false;
    m_bNextShares = bVisits;
    m_nSharedNext = nNext;
    m_nSharedOffset = (bDone ? 0 : nOffset) + nBefore;
    return true;
}

bool CGeneralExport::PassDelimiter(SPLIT& split, RECORD& record, int64_t nAt, bool bField)
{
    ++split.nFields;
    const std::vector<int64_t>& needed = m_body.Needed();
    if (record.nSlots < needed.size() && needed[record.nSlots] == split.nFields)
        record.slots[record.nSlots++] = {split.nFieldStart, nAt};
    split.nPos = nAt + static_cast<int64_t>(bField ? m_strFieldDelim.size() : m_strRecordDelim.size());
    split.nFieldStart = split.nPos;
    if (bField)
        return false;
    split.totals.bRecordEnded = true;
    split.totals.nEnd = split.nPos;
    split.totals.nLastStart = split.nPos;
    return true;
}

CGeneralExport::STEP CGeneralExport::ReadOn(SPLIT& split, RECORD& record, int64_t nUntil)
{
    CImportCursor& cursor = *m_pSplit;
    std::size_t nAvail = 0;
    const unsigned char* p = cursor.At(split.nPos, MAX_DELIMITER, nAvail);
    if (!p) {
        m_nReadErrno = cursor.GetErrno();
        return STEP::FAILED;
    }
    if (nAvail == 0) {
        split.totals.nEnd = split.nPos;
        split.totals.nLastStart = split.nFieldStart;
        split.totals.bLast = true;
        return STEP::DONE;
    }
    std::size_t nLimit = nAvail;
    if (nUntil >= 0)
        nLimit = static_cast<std::size_t>(std::min<int64_t>(nLimit, nUntil - split.nPos));
    const std::size_t i = m_splitStops.Find(p, split.nPos, nLimit, nAvail, split.bQuoted);
    split.nPos += static_cast<int64_t>(i);
    if (i == nLimit)
        return STEP::ON;
    const std::string& fd = m_strFieldDelim;
    const bool bField = !fd.empty() && p[i] == static_cast<unsigned char>(fd[0]);
    const std::string& delim = bField ? fd : m_strRecordDelim;
    bool bMatch = false;
    if (nAvail - i >= delim.size())
        bMatch = ByteScan::StartsWith(p + i, delim.data(), delim.size());
    else if (!CStopFinder::Matches(cursor, p + i, nAvail - i, split.nPos, delim, bMatch, m_nReadErrno))
        return STEP::FAILED;
    if (!bMatch) {
        ++split.nPos;  // kept as text; after a field delimiter's first byte, no record delimiter
        return STEP::ON;
    }
    // Only while no step was left out: a step is kept only right after the one before it.
    if (!m_bPathFull && m_nPathAt == m_path.size())
        KeepStep(split.nPos, bField);
    return PassDelimiter(split, record, split.nPos, bField) ? STEP::DONE : STEP::ON;
}

// Inline into the split: its totals are then never copied through memory.
[[gnu::always_inline]] inline bool CGeneralExport::Conclude(bool bDone, TOTALS totals, int64_t nFields, int64_t nStart,
                                                           int64_t nOffset, RECORD& record)
{
    if (!bDone) {
        record.totals = m_shared;
        record.totals.nFields = m_shared.nFields - nOffset;
        record.totals.nLastStart = std::max(m_shared.nLastStart, nStart);
        return true;
    }
    totals.nFields = nFields;
    if (totals.bRecordEnded) {
        std::size_t nAvail = 0;
        if (!m_pSplit->At(totals.nEnd, 1, nAvail)) {
            m_nReadErrno = m_pSplit->GetErrno();
            return false;
        }
        totals.bLast = nAvail == 0;
        if (!totals.bLast && !m_walks.CountAfter(totals.nEnd, totals.nAfter))
            return false;
    }
    m_shared = totals;
    record.totals = totals;
    return true;
}

void CGeneralExport::FollowPath(bool bShared, int64_t nStart)
{
    if (!bShared) {
        m_path.clear();
        m_nPathAt = 0;
        m_bPathFull = false;
        return;
    }
    // The record starts where the walk before it passed; the steps before its start are done.
    m_nPathAt = static_cast<std::size_t>(
        std::lower_bound(m_path.begin(), m_path.end(), nStart,
                         [](const PATH_STEP& step, int64_t nAt) { return step.nBegin < nAt; }) -
        m_path.begin());
    if (m_nPathAt > m_path.size() / 2) {
        m_path.erase(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(m_nPathAt));
        m_nPathAt = 0;
    }
}

void CGeneralExport::KeepStep(int64_t nBegin, bool bField)
{
    if (m_path.size() == STEPS_MAX) {
        m_bPathFull = true;
        return;
    }
    m_path.push_back({nBegin, bField});
    m_nPathAt = m_path.size();
}

bool CGeneralExport::WriteRecord(const RECORD& record, std::size_t& nGroups)
{
    const FETCHES& entry = m_body.For({record.totals.nFields, record.totals.bLast, record.totals.bRecordEnded});
    // The record's turns come first: a turn changes nothing written, and one that meets a cancel
    // leaves the groups whose turns had all passed, as if it had come between them.
    const std::size_t nTurns = TakeTurns();
    nGroups = m_plan.m_groups.size();
    if (!m_bCancelled) {
        bool bFailed = false;
        const CTextFormat::LOSS lossBefore = m_notices.loss;
        if (WriteBodyAtOnce(record, entry, bFailed)) {
            m_bLookedUp = m_bLookedUp || nGroups > 0;
            return true;
        }
        if (bFailed)
            return false;
        m_notices.loss = lossBefore;  // nothing of the body was committed
    }
    return WriteByGroups(entry.fetches, nTurns, nGroups, [&](const FETCH& fetch, bool bBlank) {
        const RANGE range = SourceRange(fetch, record);
        return range.nBegin >= range.nEnd || WriteRange(range, bBlank);
    });
}

bool CGeneralExport::NoteTags(const RECORD& record, int64_t nRecord)
{
    // Each text the body shows counts once, however many groups show it.
    const FETCHES& entry = m_body.For({record.totals.nFields, record.totals.bLast, record.totals.bRecordEnded});
    m_tagMarks.resize(m_body.Needed().size() + 1);
    ++m_nTagStamp;
    int64_t nFields = 0;
    for (const BODY_STEP& step : entry.steps) {
        const std::size_t nMark = step.source == SOURCE::FIELD ? step.nSlot : m_body.Needed().size();
        if (step.source == SOURCE::EMPTY || m_tagMarks[nMark] == m_nTagStamp)
            continue;
        m_tagMarks[nMark] = m_nTagStamp;
        const RANGE range = SourceRange({step.source, 0, step.nSlot}, record);
        bool bHolds = false;
        m_tagTail.clear();
        for (int64_t nAt = range.nBegin; nAt < range.nEnd && !bHolds;) {
            const std::size_t nWant = static_cast<std::size_t>(std::min<int64_t>(range.nEnd - nAt, RENDER_BLOCK));
            std::size_t nAvail = 0;
            const char* p = reinterpret_cast<const char*>(m_pSplit->At(nAt, nWant, nAvail));
            if (!p) {
                m_nReadErrno = m_pSplit->GetErrno();
                return false;
            }
            const std::size_t nTake = std::min(nWant, nAvail);
            if (nTake == 0)
                break;  // a file cut short ends the text here
            bHolds = CTagText::HoldsAfter(m_tagTail, p, nTake);
            nAt += static_cast<int64_t>(nTake);
        }
        nFields += bHolds ? 1 : 0;
    }
    if (nFields > 0)
        m_notices.NoteTags(nRecord, nFields);
    return true;
}

CGeneralExport::RANGE CGeneralExport::TextStretch(const RECORD& record, const FETCHES& entry) const
{
    // Every text lies within the record, which is read at once, or in a long record within the
    // stretch its texts cover; each text is bounded by the stretch's length.
    RANGE stretch{record.nStart, record.totals.nEnd};
    if (stretch.nEnd - stretch.nBegin <= static_cast<int64_t>(AT_ONCE_SPAN))
        return stretch;
    stretch = {INT64_MAX, 0};
    for (const BODY_STEP& step : entry.steps) {
        const RANGE range = step.source == SOURCE::EMPTY ? RANGE{} : SourceRange({step.source, 0, step.nSlot}, record);
        if (range.nBegin < range.nEnd) {
            stretch.nBegin = std::min(stretch.nBegin, range.nBegin);
            stretch.nEnd = std::max(stretch.nEnd, range.nEnd);
        }
    }
    return stretch.nBegin > stretch.nEnd ? RANGE{} : stretch;  // no text: an empty stretch
}

bool CGeneralExport::WriteBodyAtOnce(const RECORD& record, const FETCHES& entry, bool& bFailed)
{
    const RANGE stretch = TextStretch(record, entry);
    const int64_t nLow = stretch.nBegin, nHigh = stretch.nEnd;
    const auto nSpan = static_cast<std::size_t>(nHigh - nLow);
    if (nSpan > AT_ONCE_SPAN)
        return false;
    const std::size_t nBound = entry.joints.size() + entry.nFields * CFieldRender::MaxOutputAfterBlank(nSpan);
    if (nBound > m_writer.Capacity())
        return false;
    const char* pLow = nullptr;
    if (nSpan > 0) {
        std::size_t nAvail = 0;
        pLow = reinterpret_cast<const char*>(m_pSplit->At(nLow, nSpan, nAvail));
        if (!pLow) {
            m_nReadErrno = m_pSplit->GetErrno();
            bFailed = true;
            return false;
        }
        if (nAvail < nSpan)
            return false;  // the file ends inside the record: written piece by piece
    }
    char* pOut = m_writer.Reserve(nBound);
    for (const BODY_STEP& step : entry.steps) {
        if (step.source == SOURCE::EMPTY) {
            pOut = CRecordWriter::CopyJoint(pOut, entry.joints.data() + step.nAt, step.nLen);
            continue;
        }
        const RANGE range = SourceRange({step.source, 0, step.nSlot}, record);
        if (range.nBegin >= range.nEnd)
            continue;
        if (range.nBegin < nLow || range.nEnd > nHigh)
            return false;  // nothing was committed
        *pOut = ' ';
        char* pText = pOut + (step.bBlank ? 1 : 0);
        char* pEnd;
        if (range.nBegin == m_rendered.nBegin && range.nEnd == m_rendered.nEnd) {
            // Records on one line show the same field again: its text is copied.
            std::memcpy(pText, m_renderedText.data(), m_renderedText.size());
            pEnd = pText + m_renderedText.size();
            m_notices.loss += m_renderedLoss;
        } else {
            const char* p = pLow + (range.nBegin - nLow);
            const auto n = static_cast<std::size_t>(range.nEnd - range.nBegin);
            const CTextFormat::LOSS lossBefore = m_notices.loss;
            pEnd = n <= CFieldRender::SHORT ? m_record.Render().RenderShort(p, n, pText) : nullptr;
            bool bQuoted = false;
            m_record.Render().BeginText();
            if (!pEnd)
                pEnd = m_record.Render().Render(p, p + n, bQuoted, pText);
            if (m_record.Render().TakeLetterSeen())
                return false;  // letters above 127 to keep: the body goes piece by piece
            // Only a text after the next record's start can be shown again.
            if (m_nNext >= 0 && range.nBegin >= m_nNext && pEnd - pText <= static_cast<std::ptrdiff_t>(RENDERED_MAX))
                Remember(range, pText, pEnd, m_notices.loss - lossBefore);
        }
        pOut = pEnd == pText ? pOut : pEnd;
    }
    m_writer.Commit(pOut);
    return true;
}

CGeneralExport::RANGE CGeneralExport::SourceRange(const FETCH& fetch, const RECORD& record) const
{
    if (fetch.source == SOURCE::UNENDED)
        return {record.totals.nLastStart, record.totals.bRecordEnded ? record.totals.nLastStart : record.totals.nEnd};
    if (fetch.source == SOURCE::FIELD && fetch.nSlot < record.nSlots)
        return record.slots[fetch.nSlot];
    return {};
}

void CGeneralExport::Remember(const RANGE& range, const char* pText, const char* pEnd, const CTextFormat::LOSS& loss)
{
    m_rendered = range;
    m_renderedText.assign(pText, pEnd);
    m_renderedLoss = loss;
}

bool CGeneralExport::WriteRange(const RANGE& range, bool bBlank)
{
    if (range.nBegin >= range.nEnd)
        return true;
    if (range.nBegin == m_rendered.nBegin && range.nEnd == m_rendered.nEnd) {
        // Records on one line show the same field again: its text is copied.
        m_notices.loss += m_renderedLoss;
        if (!m_renderedText.empty()) {
            char* pOut = m_writer.Reserve(m_renderedText.size() + 1);
            *pOut = ' ';
            pOut += bBlank ? 1 : 0;
            std::memcpy(pOut, m_renderedText.data(), m_renderedText.size());
            m_writer.Commit(pOut + m_renderedText.size());
        }
        return true;
    }
    CImportCursor& cursor = *m_pSplit;
    const int64_t nLen = range.nEnd - range.nBegin;
    std::size_t nAvail = 0;
    const unsigned char* p = cursor.At(range.nBegin, static_cast<std::size_t>(std::min<int64_t>(nLen, RENDER_BLOCK)), nAvail);
    if (!p) {
        m_nReadErrno = cursor.GetErrno();
        return false;
    }
    if (nLen <= static_cast<int64_t>(RENDER_BLOCK) && nAvail >= static_cast<std::size_t>(nLen)) {
        // Rendered straight after its blank, unless it has letters to keep.
        const CTextFormat::LOSS lossBefore = m_notices.loss;
        char* pText = nullptr;
        if (char* pEnd = m_record.WriteHeld(reinterpret_cast<const char*>(p), static_cast<std::size_t>(nLen), bBlank, pText)) {
            if (pEnd - pText <= static_cast<std::ptrdiff_t>(RENDERED_MAX))
                Remember(range, pText, pEnd, m_notices.loss - lossBefore);
            return true;
        }
    }
    // A long text: first whether it shows anything at all, then block by block.
    const auto forEachBlock = [&](auto fn) {
        for (int64_t nAt = range.nBegin; nAt < range.nEnd;) {
            const std::size_t nWant = static_cast<std::size_t>(std::min<int64_t>(range.nEnd - nAt, RENDER_BLOCK));
            const char* pIn = reinterpret_cast<const char*>(cursor.At(nAt, nWant, nAvail));
            if (!pIn) {
                m_nReadErrno = cursor.GetErrno();
                return false;
            }
            const std::size_t nTake = std::min(nWant, nAvail);
            if (nTake == 0 || !fn(pIn, nTake))
                return true;  // a file cut short ends the text here
            nAt += static_cast<int64_t>(nTake);
        }
        return true;
    };
    return m_record.WritePieces(forEachBlock, bBlank);
}
