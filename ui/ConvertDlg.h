#pragma once

#include <QIcon>
#include <QPoint>
#include <QSize>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BusyRefresh.h"
#include "ConvertWindow.h"
#include "DelimitedConverter.h"
#include "Dialog.h"
#include "GridMirror.h"
#include "HeadingChoice.h"
#include "HeadingColumn.h"
#include "ImportDetection.h"
#include "MappingFile.h"
#include "ProgressDlg.h"

class QScrollBar;

// The main dialog. It holds the state of a run (the converter, the counters, the preview model
// and the mapping list of CConvertWindow) and shows the preview model in its controls after
// every engine call. The converter lives from OnInitDialog to OnDestroy; it owns every import
// stream the refresh hands to it.
class CConvertDlg : public CDialog, public CConvertWindow {
public:
    explicit CConvertDlg(CDialog* pParent = nullptr);
    ~CConvertDlg() override;

    // The engine's view of the dialog.
    std::string GetFieldDelimText() const override;
    std::string GetFieldDelimOtherText() const override;
    std::string GetRecordDelimText() const override;
    std::string GetRecordDelimOtherText() const override;
    std::string GetImportPathText() const override;
    std::string GetExportPathText() const override;
    void EnableFieldDelimOther(bool bEnable) override;
    void EnableRecordDelimOther(bool bEnable) override;
    void Refresh() override;
    void Trace(const std::string& strText) override;
    void EnableImportControls(bool bEnable) override;
    void ImportFileOpened() override;  // detects a new file's delimiters, sets the Format
    void ReportProgress(int64_t nPos, const std::string& strText) override;
    void ScanProgress(int64_t nRecord, int64_t nFields) override;  // busy cursor, label, turn
    bool UserInterfaceTurn() override;
    void ShowMessage(const std::string& strText) override;

    // The dialog's framework operations.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;  // FALSE: the focus is on the import path
    void OnOK() override;          // the Convert command
    void OnEscapeKey() override;   // asks before field names given are lost
    const EVENT_TABLE& GetEventTable() const override;

    // Runs the picker for the name button nID, beside its row, and writes the chosen name into it.
    void PickFieldType(UINT nID);
    // The picker's title for a row: "Field 5: E-mail Address" (the row's text, its first line,
    // cut at 40 characters), or "Field 5" when the row shows no text.
    static std::string PickerTitle(const PREVIEW_ROW& row);

    // Event handlers.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    const QIcon& OnQueryDragIcon() const { return m_hIcon; }
    void OnDestroy();
    void OnImportChanged();
    void OnFormatChanged();  // the user picked a Format: detection no longer sets it
    void OnDelimiterChanged();
    // A field delimiter the user chose from the list: the "Other" text the guess put there goes.
    void OnFieldDelimChanged();
    void OnNext();
    void OnPrevious();
    // The heading record's check box and the skip field: the import starts elsewhere.
    void OnHeadingsChanged();
    // The mapping files: saved, opened (the list becomes the file's) and the list cleared.
    void OnSaveMapping();
    void OnOpenMapping();
    void OnClearMapping();
    // The heading texts of the file shown (empty without headings), field 1 first.
    const std::vector<std::string>& Headings() const { return m_headingChoice.Headings(); }
    // Replaces the mapping list with entries (FIELD a number or a heading); false, with the list
    // unchanged and the reason in strError, when one names no single field or no catalogue name.
    bool ApplyMapping(const std::vector<CMappingFile::ENTRY>& entries, std::string& strError);
    // The mapping list as a mapping file's text.
    std::string MappingText() const;
    void OnVScroll(UINT nSBCode, UINT nPos, QScrollBar* pScrollBar);
    // A file dropped on Export To names the document; anywhere else it is the import file.
    void OnDropFiles(const DROPPED_FILES& dropped);

    // Puts a path that came from outside the dialog (command line, drop) into the edit nEditId
    // as a chooser would; the import path is refreshed even when it was already there.
    void TakePath(int nEditId, const std::string& strPath);

    // The note's line for a refresh that found no file with content: why the import path is
    // not used ("Import From: No such file or directory", "Import From is empty", ...); "" for
    // an empty path.
    static std::string ImportNote(const std::string& strPath, int nOpenError);

    // Where the icon is drawn in a minimised window: the client area's centre, rounding as
    // (client - icon + 1) / 2 in signed arithmetic.
    static QPoint IconOrigin(QSize client, QSize icon);

    CProgressDlg m_dlgProgress;
    QWidget* m_pProgressBar = nullptr;
    std::unique_ptr<CDelimitedConverter> m_pConverter;
    QIcon m_hIcon;

    // Receives every Trace text when set; Trace shows nothing to the user.
    std::function<void(const std::string&)> m_onTrace;

private:
    void MirrorGrid();
    void FitNumberColumn();
    void BlankPreview();
    void OpenStartFile(int nTries);
    void RefreshOnce();
    // Shows strText in the note, a path too long for a line by its file name, and the whole
    // text as the note's tooltip.
    void SetNote(const std::string& strText);
    void MakeScrollBarTabStop();
    void LeadTabToTheNames();
    void NameOtherEdits();
    // Whether the last refresh found a readable import file with content (Convert's check).
    bool ImportFileReady() const;
    void SetScrollPos(QScrollBar* pScrollBar, int nPos);

    // A file with headings and nothing mapped: the mapping remembered for its headings, else the
    // names its headings match, are put in the list for the user to check.
    void ProposeMappings();
    void SetMapping(const std::vector<std::pair<int64_t, std::string>>& mappings);

    CGridMirror m_mirror;
    CHeadingChoice m_headingChoice;
    CHeadingColumn m_headingColumn;
    std::vector<std::string> m_proposedFor;  // the headings mappings were last proposed for
    std::string m_strHeadingNote;            // what the last proposal said, until the import changes
    CImportDetection m_detection;
    CBusyRefresh m_busy;
    bool m_bRefreshAgain = false;  // a refresh was asked for during a long refresh's turn
    std::string m_strRunNote;      // what the last run left to say, until the import changes
    bool m_bNewImport = false;     // the import path changed: the next file opened is blanked
};
