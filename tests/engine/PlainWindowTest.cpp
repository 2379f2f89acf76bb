/*
 * Drives CPlainWindow as a dialog would be driven: the choices and the path are set, then Refresh
 * opens the file, hands the stream to the converter and fills the preview grid. The tests read the
 * outcome from the window's public state, namely its traces, enabled flags, streams and grid. They
 * cover a refresh that finds nothing to read, the order of the hand-over, mappings kept across
 * files, and the hooks for progress and turns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlainWindow.h"
#include "engine/TempFile.h"

namespace {

using Texts = std::vector<std::string>;

// The choices and the path must be in place before Refresh, which works from them. A second call
// on the same window changes the file but leaves the current record and the first field as they
// stand.
void Open(CPlainWindow& window, const std::string& path)
{
    window.m_strFieldDelim = "Comma";
    window.m_strRecordDelim = "CR/LF";
    window.m_strImportPath = path;
    window.Refresh();
}

}  // namespace

TEST(PlainWindow, RefreshWithoutUsableFileDisablesAndKeepsThePreview)
{
    CTempFile good("a,b\r\nc");
    CTempFile empty("");
    const struct {
        const char* pszWhat;
        std::string path;
        Texts traces;
    } cases[] = {
        {"empty path", "", {"", "No File Name", "File not opened or less than 1 byte large."}},
        {"missing file", good.Path() + ".none",
         {"", "Import File not found", "File not opened or less than 1 byte large."}},
        {"directory", "/tmp", {"", "Import File not found", "File not opened or less than 1 byte large."}},
        {"empty file", empty.Path(),
         {"", "File Opened For Read", "File not opened or less than 1 byte large."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case starts from a window that already shows the good file, so there is a stream
        // and a preview that the failing refresh could lose.
        CPlainWindow window;
        Open(window, good.Path());
        ASSERT_TRUE(window.m_bImportControlsEnabled);
        FILE* pHeld = window.m_pConverter->GetImportFile();
        // This is a copy of the grid, not a reference, so the refresh below cannot change what it
        // is compared with.
        const CPreviewGrid before = window.m_grid;

        window.m_strImportPath = c.path;
        window.Refresh();
        // The successful refresh left traces too, yet only those of the second one are expected,
        // so the list must start afresh with each refresh.
        EXPECT_EQ(window.m_traces, c.traces);
        EXPECT_FALSE(window.m_bImportControlsEnabled);
        EXPECT_FALSE(window.m_bFieldOtherEnabled);
        EXPECT_EQ(window.m_pConverter->GetImportFile(), pHeld);
        EXPECT_EQ(window.m_grid.m_strRecordPos, before.m_strRecordPos);
        // The rows keep their text, but their name cells must be disabled, as no mapping can be
        // made without a file.
        for (int r = 0; r < PREVIEW_ROWS; ++r) {
            EXPECT_EQ(window.m_grid.m_rows[r].strData, before.m_rows[r].strData);
            EXPECT_FALSE(window.m_grid.m_rows[r].bNameEnabled);
        }
        if (!c.path.empty()) {
            EXPECT_EQ(window.m_pImportFile, nullptr);
        }
    }
}

TEST(PlainWindow, RefreshHandsTheStreamOverAndSetsTheOtherEdits)
{
    CTempFile file("a|b\r\nc");
    const struct {
        const char* pszField;
        const char* pszRecord;
        bool bFieldOther, bRecordOther;
    } cases[] = {{"Comma", "CR/LF", false, false}, {"Other", "CR/LF", true, false},
                 {"Tab", "Other", false, true},     {"", "", false, false}};
    // The "Other" text is "|" in every case, so it is the choice and not the text that decides
    // whether an edit is enabled. In the last case both choices are empty, and the file must still
    // be opened and the import controls enabled.
    for (const auto& c : cases) {
        CPlainWindow window;
        window.m_strFieldDelim = c.pszField;
        window.m_strRecordDelim = c.pszRecord;
        window.m_strFieldOther = "|";
        window.m_strImportPath = file.Path();
        window.Refresh();
        EXPECT_EQ(window.m_traces, (Texts{"", "File Opened For Read"}));
        EXPECT_TRUE(window.m_bImportControlsEnabled);
        EXPECT_NE(window.m_pImportFile, nullptr);
        EXPECT_EQ(window.m_pConverter->GetImportFile(), window.m_pImportFile);
        EXPECT_EQ(window.m_bFieldOtherEnabled, c.bFieldOther);
        EXPECT_EQ(window.m_bRecordOtherEnabled, c.bRecordOther);
    }
}

TEST(PlainWindow, MappingsSurviveAChangeOfFile)
{
    CTempFile first("a,b,c");
    CTempFile second("x,y,z,w");
    CPlainWindow window;
    Open(window, first.Path());
    window.m_grid.m_rows[1].strName = "Date";
    // The name typed in row 1 belongs to field 2. It has to be collected before the next file
    // refills the rows; the refresh then shows it beside that file's field 2, "y".
    window.m_pConverter->CollectMappings();
    Open(window, second.Path());
    EXPECT_EQ(window.m_grid.m_rows[1].strData, "y");
    EXPECT_EQ(window.m_grid.m_rows[1].strName, "Date");
    EXPECT_EQ(window.m_grid.m_rows[0].strName, "");
}

TEST(PlainWindow, ServicesCallTheHooksWhenSet)
{
    // Without hooks a turn answers false and a report goes nowhere. Once they are set, the turn
    // passes on the hook's answer, and only the second report is in the list.
    CPlainWindow window;
    EXPECT_FALSE(window.UserInterfaceTurn());
    window.ReportProgress(1, "1 of 2");  // no hook: nothing happens
    std::vector<std::pair<int, std::string>> reports;
    window.m_onProgress = [&](int nPos, const std::string& strText) { reports.emplace_back(nPos, strText); };
    window.m_onTurn = [] { return true; };
    window.ReportProgress(2, "2 of 2");
    EXPECT_TRUE(window.UserInterfaceTurn());
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{2, "2 of 2"}}));
}

// The refresh tells the window of a newly opened file with content before the converter takes it.
TEST(PlainWindow, ImportFileOpenedComesBeforeTheHandOverAndOnlyWithContent)
{
    struct CWatchedWindow : CPlainWindow {
        void ImportFileOpened() override
        {
            ++nCalls;
            bHeldByConverter = m_pConverter->GetImportFile() == m_pImportFile;
        }
        int nCalls = 0;
        // Starts as true, so a false afterwards can come only from the hook having run while the
        // converter did not yet hold the new stream.
        bool bHeldByConverter = true;
    };
    CTempFile good("a,b\r\n");
    CTempFile empty("");
    CWatchedWindow window;
    // The empty file is opened too, but it has no content and must not reach the hook. The same
    // window then opens the good file, which has to bring the count to exactly one.
    Open(window, empty.Path());
    EXPECT_EQ(window.nCalls, 0);
    Open(window, good.Path());
    EXPECT_EQ(window.nCalls, 1);
    EXPECT_FALSE(window.bHeldByConverter);
    EXPECT_EQ(window.m_pConverter->GetImportFile(), window.m_pImportFile);
}

TEST(PlainWindow, PreviewNoticesLeaveTheImportStreamWhereItWas)
{
    // A letter above 127 lost in ASCII: the notices look at the file's text to name the format
    // that keeps it.
    CTempFile file("caf\xe9,b\r\nc,d\r\n");
    CPlainWindow window;
    Open(window, file.Path());
    FILE* pFile = window.m_pConverter->GetImportFile();
    ASSERT_NE(pFile, nullptr);
    // Byte 7 is the LF of the first record end: four bytes of "caf\xe9", the comma, "b" and the CR
    // come before it. A position between CR and LF is one that no scan would leave by chance.
    ASSERT_EQ(std::fseek(pFile, 7, SEEK_SET), 0);
    const IMPORT_NOTICES notices = window.m_pConverter->PreviewNotices();
    EXPECT_EQ(notices.keeping, TEXT_FORMAT::WINDOWS_1252);
    // Only record 1 holds a letter that ASCII cannot keep; "c,d" loses nothing.
    EXPECT_EQ(notices.nLossRecords, 1);
    EXPECT_EQ(std::ftell(pFile), 7);
    // Reads a byte as well as asking for the position, so that the stream must also deliver what
    // stands there.
    EXPECT_EQ(std::fgetc(pFile), '\n');
}
