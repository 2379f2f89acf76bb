/*
 * Passes an export's calls on to the window and the preview trail. Along the way it notes whether
 * either cancel query has answered true, and from then on the count of whole records stands still.
 */
#include "WindowRunPort.h"

#include "ConvertWindow.h"
#include "PreviewTrail.h"
#include "RecordScanner.h"

int64_t CWindowRunPort::RecordCount() const { return m_window.m_nRecordCount; }

void CWindowRunPort::SetRecordCount(int64_t nCount)
{
    // The opening refresh left the count to the run: its record label takes the count found,
    // as a refresh that counted would have shown it.
    if (m_window.m_nRecordCount == CRecordScanner::UNCOUNTED)
        m_window.m_grid.SetRecordPos(m_window.m_nCurRecord, nCount);
    // Stored only after the test above, which needs the old value to tell an uncounted refresh.
    m_window.m_nRecordCount = nCount;
}

void CWindowRunPort::SetCurrentRecord(int64_t nRecord) { m_window.m_nCurRecord = nRecord; }

void CWindowRunPort::RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan)
{
    // When a cancel is met after record 3, a later call with k = 4 leaves the count at 3, yet the
    // trail is still told of record 4.
    if (!m_bCancelMet)
        m_nWhole = k;
    m_trail.Record(k, shape, nGroups, scan);
}

void CWindowRunPort::RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups)
{
    if (!m_bCancelMet)
        m_nWhole = k;
    m_trail.Record(k, shape, nGroups);
}

bool CWindowRunPort::ShowsProgress() const { return m_window.ShowsProgress(); }

void CWindowRunPort::ReportProgress(int64_t nPos, const std::string& strText)
{
    m_window.ReportProgress(nPos, strText);
}

bool CWindowRunPort::UserInterfaceTurn()
{
    const bool bCancel = m_window.UserInterfaceTurn();
    // Once true it stays true, even if a later turn answers false; the caller gets this turn's
    // answer alone.
    m_bCancelMet = m_bCancelMet || bCancel;
    return bCancel;
}

bool CWindowRunPort::CancelWaiting()
{
    const bool bCancel = m_window.CancelWaiting();
    m_bCancelMet = m_bCancelMet || bCancel;
    return bCancel;
}
