/*
 * Runs the window's refreshes without a screen through the converter the window owns, and passes
 * progress and turn calls to optional callbacks. RefreshAndMove first tries one scan shared by
 * both records and otherwise does the two refreshes in sequence. Both ways work on the window's
 * own counters and grid.
 */
#include "PlainWindow.h"

#include "WindowRefresh.h"

CPlainWindow::CPlainWindow()
{
    m_pConverter = std::make_unique<CDelimitedConverter>(*this);
}

CPlainWindow::~CPlainWindow() = default;

void CPlainWindow::Refresh() { CWindowRefresh::Run(*this, m_pConverter.get()); }

void CPlainWindow::RefreshAndMove(int64_t nRecord, int64_t nFirst)
{
    if (!CWindowRefresh::Open(*this, m_pConverter.get()))
        return;
    m_pConverter->UpdateDelimiters();  // LoadPreview takes them again: the texts are the same
    if (!m_pConverter->LoadPreviewPair(nRecord, nFirst, &m_nFirstRecordFields)) {
        m_pConverter->LoadPreview();
        // Taken before the second refresh below, which counts the fields of record nRecord
        // instead.
        m_nFirstRecordFields = m_nFieldCount;
        m_pConverter->ShowMappings();
        m_nCurRecord = nRecord;
        m_nFirstField = nFirst;
        Refresh();
        return;
    }
    m_pConverter->ShowMappings();
}

void CPlainWindow::ReportProgress(int64_t nPos, const std::string& strText)
{
    if (m_onProgress)
        m_onProgress(nPos, strText);
}

// Without a callback the answer is false, so nothing asks for a cancel.
bool CPlainWindow::UserInterfaceTurn() { return m_onTurn ? m_onTurn() : false; }

void CPlainWindow::Trace(const std::string& strText)
{
    if (strText.empty())
        m_traces.clear();
    m_traces.push_back(strText);
}

void CPlainWindow::EnableImportControls(bool bEnable)
{
    m_bFieldOtherEnabled = bEnable;
    m_bRecordOtherEnabled = bEnable;
    for (PREVIEW_ROW& row : m_grid.m_rows)
        row.bNameEnabled = bEnable;
    m_bImportControlsEnabled = bEnable;
}
