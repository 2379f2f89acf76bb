#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "FieldMap.h"
#include "PreviewGrid.h"

// The window that owns a converter, as the engine sees it: the counters, the preview model and
// the mapping list as plain data, and the few services the engine asks of the window.
// The desktop dialog implements it over Qt widgets; the command line and the tests without Qt.
class CConvertWindow {
public:
    virtual ~CConvertWindow() = default;

    // Texts of the delimiter choice lists ("" when nothing is chosen) and of the "Other" edits.
    virtual std::string GetFieldDelimText() const = 0;
    virtual std::string GetFieldDelimOtherText() const = 0;
    virtual std::string GetRecordDelimText() const = 0;
    virtual std::string GetRecordDelimOtherText() const = 0;

    // The Import From and Export To path texts.
    virtual std::string GetImportPathText() const = 0;
    virtual std::string GetExportPathText() const = 0;

    // Enables or disables an "Other" edit.
    virtual void EnableFieldDelimOther(bool bEnable) = 0;
    virtual void EnableRecordDelimOther(bool bEnable) = 0;

    // The main dialog's refresh: reopen the import file, hand it over, scan, show the names.
    // Every window runs the steps of CWindowRefresh, which calls the three hooks below.
    virtual void Refresh() = 0;

    // The refresh's diagnostic texts, in order ("" starts a refresh); nothing the user sees.
    virtual void Trace(const std::string& strText) = 0;
    // Enables or disables the controls that need a file (the twelve name cells among them).
    virtual void EnableImportControls(bool bEnable) = 0;
    // A refresh opened m_pImportFile with content, before the converter takes it.
    virtual void ImportFileOpened() {}

    // Progress after a record of the export: the bar's position and the status text.
    virtual void ReportProgress(int64_t nPos, const std::string& strText) = 0;
    // Whether the progress reports are shown at all; a window that shows none may get none.
    virtual bool ShowsProgress() const { return true; }
    // Whether the preview is shown after an export; one that is not may be left as it was.
    virtual bool KeepsPreview() const { return true; }

    // Gives the user interface a turn; returns true when it met a cancel request.
    virtual bool UserInterfaceTurn() = 0;
    // Whether a cancel request waits that the next turn will meet, told without a turn (a signal
    // caught, say). A long read may then end the run at once, as that turn would end it. Only a
    // window that keeps no preview may answer true: the preview after a cancel needs the whole
    // record read.
    virtual bool CancelWaiting() { return false; }

    // A preview scan's progress, told after each read while no export runs: the record being
    // read and the fields of the current record ended so far (0 before it or after it). A
    // window may give the user interface a turn here that dispatches no user input.
    virtual void ScanProgress(int64_t nRecord, int64_t nFields)
    {
        (void)nRecord;
        (void)nFields;
    }

    // An owner-less message box with an OK button and the application's name as title.
    virtual void ShowMessage(const std::string& strText) = 0;

    // Counters, 1-based (meaning and clamps: CDelimitedConverter::LoadPreview); 64-bit, as
    // files may hold more than 2^31 records or fields.
    int64_t m_nCurRecord = 1;
    int64_t m_nRecordCount = 1;
    int64_t m_nFieldCount = 0;
    int64_t m_nFirstField = 1;

    CPreviewGrid m_grid;
    CMapList m_mapList;

    FILE* m_pImportFile = nullptr;  // copy of the last stream a refresh opened; the converter owns it
    int m_nOpenError = 0;           // errno of the last refresh's failed open (ENOENT: no path), else 0
    // Where the import begins in the file the import path names (of its decoded copy, for a file
    // with a byte-order mark or in UTF-16): the engine reads the bytes from there on. The desktop
    // always reads from 0; the command line and the library start after a heading record.
    int64_t m_nImportStart = 0;
};
