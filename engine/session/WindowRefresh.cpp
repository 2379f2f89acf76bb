/*
 * Reopens the window's import file and redraws the preview from it. Run scans only after Open has
 * handed the converter a stream with content and both delimiter texts.
 */
#include "WindowRefresh.h"

#include <cerrno>

#include "ImportFile.h"

bool CWindowRefresh::Run(CConvertWindow& window, CDelimitedConverter* pConverter)
{
    if (!Open(window, pConverter))
        return false;
    pConverter->LoadPreview();
    pConverter->ShowMappings();
    return true;
}

bool CWindowRefresh::Open(CConvertWindow& window, CDelimitedConverter* pConverter)
{
    window.Trace("");
    // An empty file and a failed open both end here, before pConverter is first used, so it may be
    // null while no path is set.
    if (OpenImportFile(window) < 1) {
        window.Trace("File not opened or less than 1 byte large.");
        window.EnableImportControls(false);
        return false;
    }
    window.EnableImportControls(true);
    window.ImportFileOpened();
    pConverter->SetImportFile(window.m_pImportFile);
    pConverter->EnableFieldDelimOther(window.GetFieldDelimText());
    pConverter->EnableRecordDelimOther(window.GetRecordDelimText());
    return true;
}

long CWindowRefresh::OpenImportFile(CConvertWindow& window)
{
    const std::string strPath = window.GetImportPathText();
    if (strPath.empty()) {
        window.Trace("No File Name");
        // CImportFile::Open is not reached without a path, so m_nOpenError would otherwise keep
        // its earlier value.
        window.m_nOpenError = ENOENT;
        return -1;
    }
    return CImportFile::Open(strPath, window.m_pImportFile, window.m_nOpenError,
                             [&window](const char* pszText) { window.Trace(pszText); }, window.m_nImportStart);
}
