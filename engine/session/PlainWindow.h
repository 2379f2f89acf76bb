#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConvertWindow.h"
#include "DelimitedConverter.h"

// The main dialog without a screen: its choice and path texts as plain strings, and its
// refresh as the desktop dialog does it. The command-line program and the tests use it.
class CPlainWindow : public CConvertWindow {
public:
    CPlainWindow();   // counters and grid as a fresh main dialog; the converter is created
    ~CPlainWindow() override;

    std::string GetFieldDelimText() const override { return m_strFieldDelim; }
    std::string GetFieldDelimOtherText() const override { return m_strFieldOther; }
    std::string GetRecordDelimText() const override { return m_strRecordDelim; }
    std::string GetRecordDelimOtherText() const override { return m_strRecordOther; }
    std::string GetImportPathText() const override { return m_strImportPath; }
    std::string GetExportPathText() const override { return m_strExportPath; }
    void EnableFieldDelimOther(bool bEnable) override { m_bFieldOtherEnabled = bEnable; }
    void EnableRecordDelimOther(bool bEnable) override { m_bRecordOtherEnabled = bEnable; }
    void Refresh() override;
    // Keeps the texts of the last refresh only.
    void Trace(const std::string& strText) override;
    void EnableImportControls(bool bEnable) override;
    void ReportProgress(int64_t nPos, const std::string& strText) override;
    bool ShowsProgress() const override { return static_cast<bool>(m_onProgress); }
    bool KeepsPreview() const override { return m_bKeepsPreview; }
    bool UserInterfaceTurn() override;
    bool CancelWaiting() override { return !m_bKeepsPreview && m_onCancelWaiting && m_onCancelWaiting(); }
    void ShowMessage(const std::string& strText) override { m_messages.push_back(strText); }

    // A refresh, then m_nCurRecord = nRecord and m_nFirstField = nFirst and a second refresh,
    // as a freshly opened dialog does them. When the window is fresh, the second record lies
    // past the first and record bounds do not depend on the record split, both scans share one
    // pass over the file; the result is the same either way. m_nFirstRecordFields then holds
    // the first refresh's field count.
    void RefreshAndMove(int64_t nRecord, int64_t nFirst);

    std::string m_strImportPath, m_strExportPath;
    std::string m_strFieldDelim, m_strFieldOther, m_strRecordDelim, m_strRecordOther;
    bool m_bFieldOtherEnabled = false;
    bool m_bRecordOtherEnabled = false;
    bool m_bImportControlsEnabled = false;
    bool m_bKeepsPreview = true;  // false: an export leaves the preview as it was
    int64_t m_nFirstRecordFields = 0;  // fields of record 1, as RefreshAndMove counted them

    std::function<void(int64_t, const std::string&)> m_onProgress;  // optional
    std::function<bool()> m_onTurn;                              // optional; true = cancel
    std::function<bool()> m_onCancelWaiting;  // optional; true = a cancel waits (only without a preview)
    std::vector<std::string> m_messages;                         // message boxes shown
    std::vector<std::string> m_traces;  // diagnostic texts of the last refresh, in order

    std::unique_ptr<CDelimitedConverter> m_pConverter;
};
