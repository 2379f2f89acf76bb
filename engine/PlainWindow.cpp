/*
 * Plays the converter's window without a display: traces, control states and preview rows are
 * plain members. A refresh opens the import file, hands it and the delimiter texts to the
 * converter, then loads the preview and shows the mappings. Progress and user-interface turns go
 * to optional callbacks.
 */
#include "PlainWindow.h"

#include <cerrno>

#include "ImportFile.h"
#include "PreviewFill.h"

CPlainWindow::CPlainWindow()
{
    m_pConverter = std::make_unique<CDelimitedConverter>(*this);
}

CPlainWindow::~CPlainWindow() = default;

void CPlainWindow::Refresh()
{
    if (!OpenForRefresh())
        return;
    m_pConverter->LoadPreview();
    m_pConverter->ShowMappings();
}

// Stands for a refresh at the present position followed by one at nRecord and nFirst. When
// ScanPair returns false, the two are done one after the other, the position changing between
// them.
void CPlainWindow::RefreshAndMove(int64_t nRecord, int64_t nFirst)
{
    if (!OpenForRefresh())
        return;
    m_pConverter->UpdateDelimiters();  // LoadPreview takes them again: the texts are the same
    if (!CPreviewFill::ScanPair(*m_pConverter, *this, nRecord, nFirst)) {
        m_pConverter->LoadPreview();
        m_pConverter->ShowMappings();
        m_nCurRecord = nRecord;
        m_nFirstField = nFirst;
        Refresh();
        return;
    }
    m_pConverter->ShowMappings();
}

bool CPlainWindow::OpenForRefresh()
{
    // Each refresh starts its trace anew with one empty line.
    m_traces.assign(1, "");
    // Both an empty file (0) and a failed opening (-1) end here, with the controls switched off.
    if (OpenImportFile() < 1) {
        m_traces.emplace_back("File not opened or less than 1 byte large.");
        EnableImportControls(false);
        return false;
    }
    EnableImportControls(true);
    m_pConverter->SetImportFile(m_pImportFile);
    m_pConverter->EnableFieldDelimOther(m_strFieldDelim);
    m_pConverter->EnableRecordDelimOther(m_strRecordDelim);
    return true;
}

void CPlainWindow::ReportProgress(int64_t nPos, const std::string& strText)
{
    if (m_onProgress)
        m_onProgress(nPos, strText);
}

// Without a callback the answer is false, which lets an export go on: true cancels it.
bool CPlainWindow::UserInterfaceTurn() { return m_onTurn ? m_onTurn() : false; }

long CPlainWindow::OpenImportFile()
{
    if (m_strImportPath.empty()) {
        m_traces.emplace_back("No File Name");
        // No opening is tried, so the error is set by hand.
        m_nOpenError = ENOENT;
        return -1;
    }
    return CImportFile::Open(m_strImportPath, m_pImportFile, m_nOpenError,
                             [this](const char* pszText) { m_traces.emplace_back(pszText); });
}

void CPlainWindow::EnableImportControls(bool bEnable)
{
    m_bFieldOtherEnabled = bEnable;
    m_bRecordOtherEnabled = bEnable;
    for (PREVIEW_ROW& row : m_grid.m_rows)
        row.bNameEnabled = bEnable;
    m_bImportControlsEnabled = bEnable;
}
