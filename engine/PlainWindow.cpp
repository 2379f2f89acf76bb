#include "PlainWindow.h"

#include <sys/stat.h>

#include <cerrno>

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

void CPlainWindow::RefreshAndMove(int nRecord, int nFirst)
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
    m_traces.assign(1, "");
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

void CPlainWindow::ReportProgress(int nPos, const std::string& strText)
{
    if (m_onProgress)
        m_onProgress(nPos, strText);
}

bool CPlainWindow::UserInterfaceTurn() { return m_onTurn ? m_onTurn() : false; }

long CPlainWindow::OpenImportFile()
{
    if (m_strImportPath.empty()) {
        m_traces.emplace_back("No File Name");
        m_nOpenError = ENOENT;
        return -1;
    }
    m_pImportFile = std::fopen(m_strImportPath.c_str(), "rb");
    struct stat info {};
    if (m_pImportFile && fstat(fileno(m_pImportFile), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(m_pImportFile);  // opens on Linux, but holds no bytes to read
        m_pImportFile = nullptr;
        errno = EISDIR;
    }
    if (!m_pImportFile) {
        m_nOpenError = errno;
        m_traces.emplace_back("Import File not found");
        return -1;
    }
    m_nOpenError = 0;
    m_traces.emplace_back("File Opened For Read");
    std::fseek(m_pImportFile, 0, SEEK_END);
    const long nSize = std::ftell(m_pImportFile);
    if (nSize < 0)
        m_nOpenError = errno;  // a pipe or device: its size cannot be told
    std::fseek(m_pImportFile, 0, SEEK_SET);
    if (nSize < 1) {
        std::fclose(m_pImportFile);
        m_pImportFile = nullptr;
    }
    return nSize;
}

void CPlainWindow::EnableImportControls(bool bEnable)
{
    m_bFieldOtherEnabled = bEnable;
    m_bRecordOtherEnabled = bEnable;
    for (PREVIEW_ROW& row : m_grid.m_rows)
        row.bNameEnabled = bEnable;
    m_bImportControlsEnabled = bEnable;
}
