/*
 * Models the window's labels, name cells, scroll bar and counters as plain values during an
 * export, working out scans and refreshes from record shapes. Record takes the records in order,
 * Close notes that the run passed the last one, and Apply writes the state before the final step
 * into the window and performs that step for real. Repetition is cut short by a run counter for
 * identical neighbours and by a small table of remembered transitions. The plan and the window's
 * map list are held by reference and must outlive the trail.
 */
#include "PreviewTrail.h"

#include <algorithm>
#include <cstdlib>

#include "ConvertWindow.h"
#include "ExportPlan.h"

CPreviewTrail::CPreviewTrail(const CConvertWindow& window, const CExportPlan& plan)
    : m_plan(plan), m_list(window.m_mapList), m_bFollows(window.KeepsPreview()),
      m_nRecordCount(window.m_nRecordCount)
{
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        // The number serves arithmetic only: bLabelSet stays false, so ApplyState leaves the label
        // text alone until a scan has set the row.
        m_state.rows[r].nLabel = std::strtoll(window.m_grid.m_rows[r].strNumber.c_str(), nullptr, 10);
        m_state.rows[r].bNameEnabled = window.m_grid.m_rows[r].bNameEnabled;
    }
    m_state.nFieldCount = window.m_nFieldCount;
    m_state.bScrollEnabled = window.m_grid.m_bScrollEnabled;
    m_state.nScrollMax = window.m_grid.m_nScrollMax;
    m_state.nScrollPos = window.m_grid.m_nScrollPos;
}

void CPreviewTrail::Record(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan)
{
    if (!m_bFollows)
        return;
    // Only plain scans of the next record with an unchanged count repeat themselves.
    const bool bWhole = nGroups == m_plan.m_groups.size() && !scan.bRescan &&
                        scan.nScanCur == scan.nCur && scan.nCountBefore == scan.nCountAfter;
    // If records 2 to 9 share a shape that record 1 lacks, then 2, 3 and 4 bring the run length to
    // 3, and 5 to 9 return here. The kept m_recordStart still suits a replay, because the same
    // steps from it lead to the same state.
    if (k > 1 && bWhole && shape == m_runShape && m_nRunLength >= 3) {
        m_last.nCur = scan.nCur;
        m_nLastRecord = k;
        m_lastScan = scan;
        return;
    }
    // Saved before the steps change m_state, since Apply replays this record from here.
    m_recordStart = m_state;
    m_nLastRecord = k;
    m_lastShape = shape;
    m_lastScan = scan;
    m_nLastGroups = nGroups;
    if (k > 1 && bWhole)
        StepsRemembered(shape, scan);
    else
        Steps(k, shape, nGroups, scan);
    if (k > 1 && bWhole && shape == m_runShape) {
        ++m_nRunLength;
    } else {
        m_runShape = shape;
        // Record 1 and partly written records count 0, since their steps differ from those of a
        // whole later record.
        m_nRunLength = k > 1 && bWhole ? 1 : 0;
    }
}

void CPreviewTrail::StepsRemembered(const SHAPE& shape, const SCAN& scan)
{
    // A whole record's steps depend on the state before, the shape and the count only; the
    // record's own number goes into the last step alone.
    const int64_t nCount = scan.nCountAfter;
    for (const MEMO& memo : m_memos) {
        if (memo.nFrom == m_nStateId && memo.nFrom >= 0 && memo.shape == shape && memo.nCount == nCount) {
            m_state = memo.to;
            m_last = memo.last;
            m_last.nCur = scan.nCur;
            m_nStateId = memo.nTo;
            return;
        }
    }
    const int nFrom = m_nStateId;
    Steps(m_nLastRecord, shape, m_plan.m_groups.size(), scan);
    // The state reached is named as the same state reached before, or anew.
    m_nStateId = -1;
    // Only states reached with the same shape and count are compared. An equal state reached
    // otherwise gets a second name, which costs a lookup hit but not correctness.
    for (const MEMO& memo : m_memos)
        if (memo.shape == shape && memo.nCount == nCount && memo.to == m_state)
            m_nStateId = memo.nTo;
    if (m_nStateId < 0)
        m_nStateId = m_nNextStateId++;
    // A transition from an unnamed state could never be looked up. Once the table is full, new
    // transitions are followed step by step each time.
    if (nFrom >= 0 && m_memos.size() < MEMO_LIMIT)
        m_memos.push_back({nFrom, shape, nCount, m_nStateId, m_state, m_last});
}

void CPreviewTrail::Steps(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan)
{
    m_nStateId = -1;  // a state no longer named, unless StepsRemembered names it
    // Record 1 was scanned by the run's opening refresh, with the first field at 1.
    int64_t nFirst = k > 1 ? Step(OP::SCAN, scan.nScanCur, 1, shape, scan.nCountBefore, scan.bRescan) : 1;
    std::size_t nFetches = 0;
    for (std::size_t g = 0; g < nGroups; ++g)
        nFetches += m_plan.m_groups[g].fields.size();
    // Fetches follow group order, so the first nFetches of the plan's fetch list are done.
    for (std::size_t f = 0; f < nFetches; ++f) {
        const int64_t n = m_plan.m_fetches[f];
        // A field outside the twelve shown forces a refresh that starts at it. With nFirst 1,
        // field 12 is still in view (12 - 11 = 1), while field 13 gives 2 and moves the view.
        if (n < nFirst || n - (PREVIEW_ROWS - 1) > nFirst)
            nFirst = Step(OP::REFRESH, scan.nCur, n, shape, scan.nCountAfter);
    }
}

void CPreviewTrail::Close(int64_t nCount, int64_t nLastStart)
{
    m_bClosed = true;
    m_nLastStart = nLastStart;
    if (nCount > 0)
        m_lastScan.nCountAfter = nCount;
}

int64_t CPreviewTrail::Step(OP op, int64_t nCur, int64_t nFirst, const SHAPE& shape, int64_t nCount,
                            bool bRescan)
{
    if (m_bTrackBefore)
        m_before = m_state;
    m_last = {op, nCur, nFirst, nCount};
    // Scan leaves the name flag alone for a last field ended by its record, so a refresh must
    // switch the cells on beforehand.
    if (op == OP::REFRESH)
        for (ROW& row : m_state.rows)
            row.bNameEnabled = true;
    // The limit is the count left by the previous scan, not that of the record about to be
    // scanned: after 8 fields, a first field of 10 becomes 8. A count of 0 would give 0, hence the
    // raise to 1.
    int64_t nClamped = nFirst > m_state.nFieldCount ? m_state.nFieldCount : nFirst;
    if (nClamped == 0)
        nClamped = 1;
    if (bRescan) {
        // The first pass never reached its record: no field, every row cleared.
        Scan(nClamped, SHAPE{});
        nClamped = nClamped > 0 ? 1 : nClamped;  // the rescan clamps against no field
    }
    Scan(nClamped, shape);
    if (op == OP::REFRESH)
        ShowMappings();
    return nClamped;
}

void CPreviewTrail::Scan(int64_t nFirst, const SHAPE& shape)
{
    // From first field 5, a record of 8 fields fills four rows, 5 to 8, and one of 20 fills
    // twelve, 5 to 16. A first field beyond the count gives no rows.
    const int64_t nLo = std::max<int64_t>(nFirst, 1);
    const int64_t nHi = std::min<int64_t>(nFirst + PREVIEW_ROWS - 1, shape.nFields);
    const int64_t nFilled = std::max<int64_t>(0, nHi - nLo + 1);
    int r = 0;
    for (; r < nFilled; ++r) {
        ROW& row = m_state.rows[r];
        row.nLabel = nLo + r;
        row.bLabelSet = true;
        if (!(row.nLabel == shape.nFields && shape.bRecordEnded))
            row.bNameEnabled = true;
    }
    // The text before the end of the file takes the next free row, numbered one past the counted
    // fields. When twelve rows are filled it is not shown.
    if (r < PREVIEW_ROWS && shape.bLast) {
        ROW& row = m_state.rows[r++];
        row.nLabel = shape.nFields + 1;
        row.bLabelSet = true;
        row.bNameEnabled = true;
    }
    for (; r < PREVIEW_ROWS; ++r) {
        m_state.rows[r].name = NAME::EMPTY;
        m_state.rows[r].bNameEnabled = false;
    }
    m_state.nFieldCount = shape.nFields;
    m_state.bScrollEnabled = shape.nFields > PREVIEW_ROWS;
    // With twelve fields or fewer the old range and position stay, as CPreviewFill::Finish leaves
    // them.
    if (m_state.bScrollEnabled) {
        m_state.nScrollMax = shape.nFields - PREVIEW_ROWS;
        m_state.nScrollPos = std::clamp<int64_t>(m_state.nScrollPos, 0, m_state.nScrollMax);
    }
}

void CPreviewTrail::ShowMappings()
{
    for (ROW& row : m_state.rows)
        row.name = NAME::EMPTY;
    const int64_t nStart = m_state.rows[0].nLabel;
    for (const auto& pMap : m_list) {
        // Rows go by distance from the top label: with 13 on top, field 15 lands in row 2. The
        // subtraction is unsigned so that it cannot overflow. If two entries map one field, the
        // later one wins.
        const uint64_t nRow = static_cast<uint64_t>(pMap->m_nField) - static_cast<uint64_t>(nStart);
        if (pMap->m_nField >= nStart && nRow < PREVIEW_ROWS) {
            m_state.rows[nRow].name = NAME::MAPPED;
            m_state.rows[nRow].pName = &pMap->m_strName;
        }
    }
}

void CPreviewTrail::Apply(CConvertWindow& window, const RESCAN& rescan) const
{
    if (!m_bFollows)
        return;
    STATE before = m_state;
    // For a closed run the last step is the scan after the last record: with record 50 written, 51
    // is scanned from field 1, and m_state is already the state before it.
    STEP last = {OP::SCAN, m_lastScan.nCur + 1, 1, m_lastScan.nCountAfter};
    if (!m_bClosed) {
        // A copy replays the last record, since Apply is const, and its m_before ends as the state
        // before the final step. A record that took no step leaves OP::NONE, and the window stays
        // untouched.
        CPreviewTrail replay(*this);
        replay.m_state = m_recordStart;
        replay.m_bTrackBefore = true;
        replay.m_last = {};
        replay.Steps(m_nLastRecord, m_lastShape, m_nLastGroups, m_lastScan);
        before = replay.m_before;
        last = replay.m_last;
    }
    ApplyState(window, before, last);
    if (last.op == OP::SCAN && m_bClosed && m_nLastStart >= 0)
        rescan(m_nLastStart, m_lastScan.nCur);  // the records before are known
    else if (last.op == OP::SCAN)
        rescan(0, 1);
    else if (last.op == OP::REFRESH)
        window.Refresh();
}

void CPreviewTrail::ApplyState(CConvertWindow& window, const STATE& before, const STEP& last) const
{
    if (last.op == OP::NONE)
        return;
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const ROW& from = before.rows[r];
        PREVIEW_ROW& row = window.m_grid.m_rows[r];
        if (from.bLabelSet)
            row.strNumber = std::to_string(from.nLabel);
        row.bNameEnabled = from.bNameEnabled;
        // A name still ORIGINAL keeps the text the window already holds.
        if (from.name == NAME::EMPTY)
            row.strName.clear();
        else if (from.name == NAME::MAPPED)
            row.strName = *from.pName;
    }
    window.m_grid.m_bScrollEnabled = before.bScrollEnabled;
    window.m_grid.m_nScrollMax = before.nScrollMax;
    window.m_grid.m_nScrollPos = before.nScrollPos;
    window.m_nFieldCount = before.nFieldCount;
    window.m_nRecordCount = last.nCount;
    window.m_nCurRecord = last.nCur;
    window.m_nFirstField = last.nFirst;
}
