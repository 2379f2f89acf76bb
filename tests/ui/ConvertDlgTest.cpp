/*
 * Drives the dialog through keys, clicks, list choices and scroll requests, then checks its
 * controls, traces and message boxes. The tests go from the freshly created dialog, through the
 * way the preview follows the import path, format and delimiters, to the field scroll bar on a
 * 20-field record. Several compare the refresh count before and after an action, so a missing or
 * extra refresh fails them even when the display is right. Scroll positions count from 0 and
 * fields from 1: bar value 6 puts field 7 in the top row.
 */
#include "ConvertDlgFixture.h"
#include "TextFormat.h"

#include <QWheelEvent>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <thread>

#include "ResourceData.h"

namespace {

// Controls that stay disabled until an import file opens. The two "Other" edits also need "Other"
// chosen in their list, so an open file alone does not enable them.
const int kImportControls[] = {IDC_FIELD_DELIM, IDC_FIELD_DELIM_OTHER, IDC_RECORD_DELIM,
                               IDC_RECORD_DELIM_OTHER, IDC_NEXT, IDC_PREVIOUS};

using ConvertDlgStart = ConvertDlgFixture;

TEST_F(ConvertDlgStart, ShowsTheTemplateStateWithNothingToImport)
{
    for (int nId : kImportControls)
        EXPECT_FALSE(m_pDlg->GetDlgItem(nId)->isEnabled()) << nId;
    // The rows are numbered from 1 even with no record to show; only their buttons and texts are
    // disabled.
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        EXPECT_FALSE(Button(IDC_FIELD_NAME1 + r)->isEnabled()) << r;
        EXPECT_FALSE(Edit(IDC_FIELD_DATA1 + r)->isEnabled()) << r;
        EXPECT_EQ(Text(IDC_FIELD_NUMBER1 + r), std::to_string(r + 1));
    }
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    EXPECT_FALSE(Bar()->isEnabled());
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 1");
    // Asks the window for its focus widget, not the application, because the application has one
    // only while a window is active, which an offscreen run need not give.
    EXPECT_EQ(m_pDlg->GetWindow()->focusWidget(), Edit(IDC_IMPORT_PATH));
    EXPECT_EQ(Text(IDC_FORMAT), "ASCII Delimited");
    EXPECT_EQ(Text(IDC_DOC_TYPE), "QF Format");
    EXPECT_EQ(Combo(IDC_FIELD_DELIM)->currentIndex(), -1);
    EXPECT_EQ(Text(IDC_RECORD_DELIM), "");
    // isVisibleTo tells whether the button would show once its window does, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(Button(ID_HELP)->isVisibleTo(m_pDlg->GetWindow()));
    EXPECT_NE(m_pDlg->m_pConverter, nullptr);
    // The refresh of the start ran before the converter existed and stopped at "no file".
    EXPECT_EQ(m_traces, (std::vector<std::string>{"", "No File Name",
                                                  "File not opened or less than 1 byte large."}));
}

TEST_F(ConvertDlgStart, SortedListsKeepCaseInsensitiveOrder)
{
    auto items = [this](int nId) {
        std::vector<std::string> texts;
        for (int i = 0; i < Combo(nId)->count(); ++i)
            texts.push_back(Combo(nId)->itemText(i).toStdString());
        return texts;
    };
    // Ignoring case puts "Comma" before "CR/LF", since o sorts before r. A plain byte comparison
    // would turn them round, because capital R (0x52) comes before small o (0x6F).
    EXPECT_EQ(items(IDC_FIELD_DELIM),
              (std::vector<std::string>{"Comma", "CR/LF", "Other", "Semi-Colon", "Tab"}));
    EXPECT_EQ(items(IDC_RECORD_DELIM), (std::vector<std::string>{"Any Line End", "CR", "CR/LF", "LF", "Other",
                                                                 "Page Break", "Semi-Colon", "Tab"}));
}

TEST_F(ConvertDlgStart, ControlsStandWhereTheTemplatePutsThemInTabOrder)
{
    const CDialogUnits& du = m_pDlg->GetDialogUnits();
    std::vector<QWidget*> tabStops;
    // Takes the template as the reference: each control with an id of its own must stand at the
    // pixel position and width its dialog units convert to. The tab stops are gathered on the way,
    // in template order, for the focus chain check below.
    for (const DIALOG_ITEM& item : g_dlgConvert.controls) {
        // Static items share this one id, so a lookup by id could not tell them apart.
        if (item.nId == IDC_STATIC)
            continue;
        QWidget* pControl = m_pDlg->GetDlgItem(item.nId);
        ASSERT_NE(pControl, nullptr) << item.nId;
        const QRect expected = du.ToPixels(item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(pControl->pos(), expected.topLeft()) << item.nId;
        EXPECT_EQ(pControl->width(), expected.width()) << item.nId;
        // The read-only field texts take the focus from a click, not from Tab.
        const bool bData = item.nId >= IDC_FIELD_DATA1 && item.nId < IDC_FIELD_DATA1 + PREVIEW_ROWS;
        // Comparing two bools checks both directions: a field text must have click focus, and no
        // other control may have it.
        EXPECT_EQ(pControl->focusPolicy() == Qt::ClickFocus, bData) << item.nId;
        if ((item.style & WS_TABSTOP) && !bData)
            tabStops.push_back(pControl);
    }
    ASSERT_EQ(tabStops.size(), 32u);  // 15 of the first 32 controls, the 12 name buttons, 5 below the preview
    // Compares neighbours only, so the loop ends one short of the last stop, whose successor is
    // checked separately.
    for (size_t i = 0; i + 1 < tabStops.size(); ++i) {
        QWidget* pNext = tabStops[i]->nextInFocusChain();
        // The focus chain also links widgets that Tab passes over, such as labels and the field
        // texts; these are skipped to find where Tab would really land.
        while (!(pNext->focusPolicy() & Qt::TabFocus))
            pNext = pNext->nextInFocusChain();
        EXPECT_EQ(pNext, tabStops[i + 1]) << "after tab stop " << i;
    }
    // The field scroll bar follows the template's last tab stop.
    EXPECT_EQ(tabStops.back()->nextInFocusChain(), Bar());
    EXPECT_NE(Bar()->focusPolicy() & Qt::TabFocus, 0);
}

// The top rows in their tab order: each path, then its list, then its chooser button.
TEST_F(ConvertDlgStart, TabGoesFromEachPathToItsListThenItsButton)
{
    std::vector<int> order;
    QWidget* pControl = Edit(IDC_IMPORT_PATH);
    // Ten stops cover the top rows. The inner loop moves on at least once, then passes widgets
    // that take no focus at all, so the same control is not recorded twice in a row.
    while (order.size() < 10) {
        order.push_back(m_pDlg->GetDlgCtrlID(pControl));
        do
            pControl = pControl->nextInFocusChain();
        while (pControl->focusPolicy() == Qt::NoFocus);
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_IMPORT_PATH, IDC_FORMAT, ID_FILE_OPEN, IDC_FIELD_DELIM,
                                       IDC_FIELD_DELIM_OTHER, IDC_RECORD_DELIM, IDC_RECORD_DELIM_OTHER,
                                       IDC_EXPORT_PATH, IDC_DOC_TYPE, ID_FILE_SAVE}));
    // Save As stands on the Doc Type row again, to its right.
    EXPECT_EQ(Button(ID_FILE_SAVE)->y(), Combo(IDC_DOC_TYPE)->y());
    EXPECT_GE(Button(ID_FILE_SAVE)->x(), Combo(IDC_DOC_TYPE)->geometry().right());
}

TEST_F(ConvertDlgStart, SystemMenuEndsWithTheAboutEntry)
{
    const auto& entries = m_pDlg->GetSystemMenu().GetEntries();
    // The About entry is the last of five, at index 4, with a separator before it at index 3.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[3].bSeparator);
    EXPECT_EQ(entries[4].nId, IDM_ABOUTBOX);
    EXPECT_EQ(entries[4].strText, "&About QFConvert...");
}

TEST_F(ConvertDlgStart, SystemCommandsReachTheirHandlers)
{
    // The low four bits of a system command are reserved, so 0x001F counts as 0x0010 and still
    // opens the About box, while 0x0020 is a different command and opens nothing. The order of the
    // rows matters at the end: SC_RESTORE has a minimised window to restore only because
    // SC_MINIMIZE ran just before it.
    struct CASE {
        UINT nCommand;
        int nModalRuns;  // the About box is the only modal run a system command starts
        bool bMinimised;
    } const cases[] = {
        {IDM_ABOUTBOX, 1, false}, {0x001F, 1, false}, {0x0020, 0, false},
        {SC_MINIMIZE, 0, true},   {SC_RESTORE, 0, false},
    };
    for (const CASE& c : cases) {
        // Counted afresh for each row. No m_pick is set, so the fixture cancels the About box as
        // soon as it runs.
        m_nPickerRuns = 0;
        m_pDlg->SendMessage(WM_SYSCOMMAND, c.nCommand);
        EXPECT_EQ(m_nPickerRuns, c.nModalRuns) << c.nCommand;
        EXPECT_EQ(m_pDlg->IsIconic(), c.bMinimised) << c.nCommand;
        EXPECT_TRUE(m_pDlg->HasWindow());
    }
}

TEST_F(ConvertDlgStart, EnterRunsConvertOnlyWhileItIsEnabled)
{
    const int nBefore = Refreshes();  // Convert starts with a refresh
    QTest::keyClick(Edit(IDC_IMPORT_PATH), Qt::Key_Return);
    EXPECT_EQ(Refreshes(), nBefore);  // Convert is disabled: Enter does nothing
    EXPECT_TRUE(m_boxes.empty());

    Open("a,b\r\n");
    // Runs inside the modal hook when the name button below is clicked: it clicks a type button in
    // the picker, which gives field 1 a type. Convert has to be enabled after that for the second
    // half of the test.
    m_pick = [](CDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDC_FIELD_TYPE_BASE))->click(); };
    Button(IDC_FIELD_NAME1)->click();
    ASSERT_TRUE(Button(IDOK)->isEnabled());
    const int nEnabled = Refreshes();
    QTest::keyClick(Edit(IDC_IMPORT_PATH), Qt::Key_Return);
    // Only a lower bound: the conversion begins with a refresh, and further ones would not be
    // wrong here.
    EXPECT_GT(Refreshes(), nEnabled);
    EXPECT_FALSE(m_boxes.empty());  // the outcome of the conversion
}

using ConvertDlgRefresh = ConvertDlgFixture;

TEST_F(ConvertDlgRefresh, TypingAPathRefreshesAtEveryKeyAndOpensTheCompletedName)
{
    const std::string strFirst = WriteFile("first.txt", "a,b\r\nc,d\r\n");
    const std::string strSecond = WriteFile("second.txt", "x,y,z\r\n");
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strFirst));
    Choose(IDC_FIELD_DELIM, "Comma");
    Choose(IDC_RECORD_DELIM, "CR/LF");
    ASSERT_EQ(Text(IDC_FIELD_DATA1), "a");

    Edit(IDC_IMPORT_PATH)->clear();
    m_traces.clear();
    // All but the last letter, so the typed text ends in "second.tx" and names no file. Each key
    // must then cost exactly one refresh, and the last of them must still find nothing to open.
    const std::string strPrefix = strSecond.substr(0, strSecond.size() - 1);
    Type(IDC_IMPORT_PATH, strPrefix);
    EXPECT_EQ(Refreshes(), static_cast<int>(strPrefix.size()));
    EXPECT_FALSE(Combo(IDC_FIELD_DELIM)->isEnabled());
    EXPECT_FALSE(Button(IDC_FIELD_NAME1)->isEnabled());
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "a");  // the last file's record stays in view
    EXPECT_EQ(m_traces.back(), "File not opened or less than 1 byte large.");

    // The final "t" completes the name, and this single key opens the file and fills the preview.
    Type(IDC_IMPORT_PATH, strSecond.substr(strSecond.size() - 1));
    EXPECT_TRUE(Combo(IDC_FIELD_DELIM)->isEnabled());
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 4), (std::vector<std::string>{"x", "y", "z", ""}));
    // The first file had two records and this one has one, so the total was counted again for the
    // new file.
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 1");
}

TEST_F(ConvertDlgRefresh, AFolderOnTheWayToAFileIsNotOpened)
{
    Type(IDC_IMPORT_PATH, m_dir.path().toStdString());
    // The last trace is the general refusal that also ends a refresh with no path; the particular
    // reason stands just before it.
    EXPECT_EQ(m_traces[m_traces.size() - 2], "Import File not found");
    EXPECT_EQ(m_pDlg->m_pImportFile, nullptr);
    EXPECT_FALSE(Combo(IDC_FIELD_DELIM)->isEnabled());
}

// A FIFO named as the import (no writer at the other end) must not hang the window in its open:
// it is no file with content. A writer is let in after a generous bound so that a hang ends.
TEST_F(ConvertDlgRefresh, AFifoIsNotWaitedForAndHoldsNothingToImport)
{
    Open("a,b\r\n");
    const std::string strFifo = m_dir.filePath("fifo.csv").toStdString();
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
    // none does.
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    std::promise<void> refreshed;
    std::atomic<bool> bHung = false;
    // Waits up to 20 seconds for the refresh to report back. If it does not, the thread notes the
    // hang and opens the FIFO for writing, which releases a blocked reader, so the test fails
    // instead of standing still.
    std::thread watchdog([&, done = refreshed.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
            return;
        bHung = true;
        ::close(::open(strFifo.c_str(), O_WRONLY));
    });
    // The change signal runs the refresh on this thread before setText returns, so reaching the
    // next line means the open did not block, or was released by the watchdog.
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strFifo));
    refreshed.set_value();
    // Joined before bHung is read, and before the locals the thread uses by reference go out of
    // scope.
    watchdog.join();

    EXPECT_FALSE(bHung) << "the refresh waited for a writer";
    EXPECT_EQ(m_pDlg->m_pImportFile, nullptr);
    EXPECT_FALSE(Button(IDC_NEXT)->isEnabled());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ConvertDlgRefresh, AnEmptyFileDisablesTheControlsAndKeepsThePreviousStream)
{
    Open("a,b\r\n");
    // Kept only to compare addresses: the converter must hold the very same stream after the empty
    // file was turned down.
    FILE* pHeld = m_pDlg->m_pConverter->GetImportFile();
    ASSERT_NE(pHeld, nullptr);
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("empty.txt", "")));
    EXPECT_EQ(m_pDlg->m_pImportFile, nullptr);
    // The dialog has no import file now, but the converter still holds the stream of in.txt. That
    // fits the preview, where "a" from that file stays in row 1.
    EXPECT_EQ(m_pDlg->m_pConverter->GetImportFile(), pHeld);
    EXPECT_FALSE(Combo(IDC_FIELD_DELIM)->isEnabled());
    EXPECT_FALSE(Button(IDC_NEXT)->isEnabled());
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "a");
    // The empty file could be opened, so that trace comes first; it is turned down afterwards for
    // having less than 1 byte.
    EXPECT_EQ(std::vector<std::string>(m_traces.end() - 3, m_traces.end()),
              (std::vector<std::string>{"", "File Opened For Read",
                                        "File not opened or less than 1 byte large."}));
}

// The note says in one line why the import path is not used, with no message box while
// typing, and clears when a file opens.
TEST_F(ConvertDlgRefresh, TheNoteSaysWhyTheImportPathIsNotUsed)
{
    const std::string strGood = WriteFile("good.csv", "a,b\r\n");
    const std::string strLocked = WriteFile("locked.csv", "a,b\r\n");
    ::chmod(strLocked.c_str(), 0);
    struct CASE {
        std::string strPath, strNote;
    } const cases[] = {
        {m_dir.filePath("missing.csv").toStdString(), "Import From: No such file or directory"},
        {m_dir.path().toStdString(), "Import From is a folder"},
        {WriteFile("empty.csv", ""), "Import From is empty"},
        {strLocked, "Import From: Permission denied"},
        {"", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.strPath);
        // Mode 0 does not keep out a process with root rights. The file would open there and leave
        // no note, so the row is passed over.
        if (c.strPath == strLocked && ::access(strLocked.c_str(), R_OK) == 0)
            continue;  // run with the rights to read anything
        // Going back to a good file before each row empties the note, so a text left by the
        // previous row cannot satisfy the checks.
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strGood));
        EXPECT_EQ(Text(IDC_NOTE), "");
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(c.strPath));
        EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(), c.strNote);
        EXPECT_EQ(Text(IDC_NOTE), c.strNote);
    }
    // Where the test may read anything, the line the unreadable file would get.
    EXPECT_EQ(CConvertDlg::ImportNote(strLocked, EACCES), "Import From: Permission denied");
    Edit(IDC_IMPORT_PATH)->clear();
    // "good.cs" lacks one letter of an existing name, so the note appears while typing and the
    // next key must clear it.
    Type(IDC_IMPORT_PATH, m_dir.filePath("good.cs").toStdString());
    EXPECT_EQ(Text(IDC_NOTE), "Import From: No such file or directory");
    Type(IDC_IMPORT_PATH, "v");
    EXPECT_EQ(Text(IDC_NOTE), "");
    EXPECT_TRUE(m_boxes.empty());
    // The note fits the window, beside the other controls.
    const QRect note = m_pDlg->GetDlgItem(IDC_NOTE)->geometry();
    EXPECT_TRUE(m_pDlg->GetClientRect().contains(note));
    for (const int nId : {IDC_NEXT, IDC_PREVIOUS, IDC_RECORD_POS, IDC_RECORD_DELIM_OTHER, IDC_FIELD_SCROLL})
        EXPECT_FALSE(note.intersects(m_pDlg->GetDlgItem(nId)->geometry())) << nId;
}

TEST_F(ConvertDlgRefresh, OtherEditsFollowTheirChoiceAndSplitAsTyped)
{
    // One record serves several splits: at commas it has two fields, with an empty "Other" one,
    // and with "||" three, the last of which keeps its comma.
    Open("a||b||c,d\r\n");
    EXPECT_FALSE(Edit(IDC_FIELD_DELIM_OTHER)->isEnabled());
    Choose(IDC_FIELD_DELIM, "Other");
    EXPECT_TRUE(Edit(IDC_FIELD_DELIM_OTHER)->isEnabled());
    EXPECT_FALSE(Edit(IDC_RECORD_DELIM_OTHER)->isEnabled());
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "a||b||c,d");  // an empty "Other": one field

    Type(IDC_FIELD_DELIM_OTHER, "||");
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 3), (std::vector<std::string>{"a", "b", "c,d"}));

    // The edit already holds "||" and takes four characters in all, so "a" and "b" fit and "cdef"
    // is dropped.
    Type(IDC_FIELD_DELIM_OTHER, "abcdef");  // no more than a delimiter holds
    EXPECT_EQ(Text(IDC_FIELD_DELIM_OTHER), "||ab");
    Edit(IDC_FIELD_DELIM_OTHER)->clear();
    // The whole insertion is refused, not just the NUL: the "|" in front of it does not get in
    // either.
    Edit(IDC_FIELD_DELIM_OTHER)->insert(QString("|") + QChar(0));  // as a paste: no NUL gets in
    EXPECT_EQ(Text(IDC_FIELD_DELIM_OTHER), "");

    Choose(IDC_RECORD_DELIM, "Other");
    EXPECT_TRUE(Edit(IDC_RECORD_DELIM_OTHER)->isEnabled());
    Choose(IDC_FIELD_DELIM, "Comma");
    EXPECT_FALSE(Edit(IDC_FIELD_DELIM_OTHER)->isEnabled());
}

TEST_F(ConvertDlgRefresh, DelimiterChangesSendTheFieldsBackToTheTop)
{
    // Builds "1,2,...,20", so the text of a field is also its number and shows directly how far
    // the rows are scrolled.
    std::string strRecord;
    for (int f = 1; f <= 20; ++f)
        strRecord += (f > 1 ? "," : "") + std::to_string(f);
    // Two equal records let the test stand on record 2. The file has two records whether CR/LF or
    // LF ends them, so record 2 exists under each change below.
    Open(strRecord + "\r\n" + strRecord + "\r\n");
    m_pDlg->OnNext();
    m_pDlg->SendMessage(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 6), IDC_FIELD_SCROLL);
    ASSERT_EQ(Text(IDC_FIELD_DATA1), "7");

    const std::function<void()> changes[] = {
        [this] { Choose(IDC_FIELD_DELIM, "Semi-Colon"); },
        [this] { Choose(IDC_FIELD_DELIM, "Comma"); },
        [this] { Choose(IDC_RECORD_DELIM, "LF"); },
        [this] { Choose(IDC_FIELD_DELIM, "Other"); },
        [this] { Type(IDC_FIELD_DELIM_OTHER, ","); },
    };
    // Scrolls before each change, then expects the first field back at 1 and the bar at 0, while
    // the current record stays 2: a new delimiter resets the position within the record, not the
    // record.
    for (const auto& change : changes) {
        m_pDlg->SendMessage(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 6), IDC_FIELD_SCROLL);
        change();
        EXPECT_EQ(m_pDlg->m_nFirstField, 1);
        EXPECT_EQ(Bar()->value(), 0);
        EXPECT_EQ(m_pDlg->m_nCurRecord, 2);
    }
}

TEST_F(ConvertDlgRefresh, NextAndPreviousStopAtBothEnds)
{
    Open("r1\r\nr2\r\nr3\r\n");
    // Starts with Previous on record 1 and asks for Next once more on record 3, so both ends are
    // met; the last step shows that an earlier record can still be reached from the end.
    struct STEP {
        void (CConvertDlg::*pfn)();
        const char* pszPos;
        const char* pszData;
    } const steps[] = {
        {&CConvertDlg::OnPrevious, "1 of 3", "r1"}, {&CConvertDlg::OnNext, "2 of 3", "r2"},
        {&CConvertDlg::OnNext, "3 of 3", "r3"},     {&CConvertDlg::OnNext, "3 of 3", "r3"},
        {&CConvertDlg::OnPrevious, "2 of 3", "r2"},
    };
    for (const STEP& step : steps) {
        const int nBefore = Refreshes();
        (m_pDlg.get()->*step.pfn)();
        // Exactly one refresh per step, also when the position is at an end and cannot move.
        EXPECT_EQ(Refreshes(), nBefore + 1);
        EXPECT_EQ(Text(IDC_RECORD_POS), step.pszPos);
        EXPECT_EQ(Text(IDC_FIELD_DATA1), step.pszData);
    }
    Button(IDC_NEXT)->click();  // the buttons reach the same handlers
    EXPECT_EQ(Text(IDC_RECORD_POS), "3 of 3");
    // Next stays enabled on the last record: the handler holds the position, not a disabled
    // button.
    EXPECT_TRUE(Button(IDC_NEXT)->isEnabled());
}

TEST_F(ConvertDlgRefresh, TheControlsShowTheGridAfterEveryStep)
{
    // The first record has 14 fields, two more than the rows, so there is something to scroll. The
    // second is shorter and has characters that change on their way to the preview: "&" is shown
    // as "&amp;".
    Open("1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\nx,&,\xe9\r\n");
    // Compares every row, the record position and the bar with the dialog's grid. Run after each
    // step, it catches a control that was left behind when the grid changed.
    auto expectMirrored = [this] {
        const CPreviewGrid& grid = m_pDlg->m_grid;
        for (int r = 0; r < PREVIEW_ROWS; ++r) {
            const PREVIEW_ROW& row = grid.m_rows[r];
            EXPECT_EQ(Text(IDC_FIELD_NUMBER1 + r), row.strNumber);
            // Reads the grid's bytes as Latin-1, one character per byte.
            EXPECT_EQ(Edit(IDC_FIELD_DATA1 + r)->text(), QString::fromLatin1(row.strData));
            EXPECT_EQ(Edit(IDC_FIELD_DATA1 + r)->isEnabled(), row.bDataEnabled);
            EXPECT_EQ(Text(IDC_FIELD_NAME1 + r), row.strName);
            EXPECT_EQ(Button(IDC_FIELD_NAME1 + r)->isEnabled(), row.bNameEnabled);
        }
        EXPECT_EQ(Text(IDC_RECORD_POS), grid.m_strRecordPos);
        EXPECT_EQ(Bar()->isEnabled(), grid.m_bScrollEnabled);
        EXPECT_EQ(Bar()->maximum(), grid.m_nScrollMax);
        EXPECT_EQ(Bar()->value(), grid.m_nScrollPos);
    };
    expectMirrored();
    // 14 fields less 12 rows leave positions 0 to 2, so the maximum puts field 3 in the top row.
    EXPECT_EQ(Bar()->maximum(), 2);
    Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    expectMirrored();
    EXPECT_EQ(Text(IDC_FIELD_NUMBER1), "3");
    m_pDlg->OnNext();
    expectMirrored();
    // Back to position 0, so rows 1 to 3 show fields 1 to 3 for the last check.
    Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    expectMirrored();
    // The file's byte 233 is no UTF-8: the Format list was set to Windows-1252, which keeps it.
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 3), (std::vector<std::string>{"x", "&amp;", CTextFormat::Available() ? "e" : ""}));
}

// While the user has not picked a Format, each newly opened file sets it from its letters; a
// file of ASCII alone keeps "ASCII Delimited". A Format the user picked stays.
TEST_F(ConvertDlgRefresh, TheFormatFollowsNewFilesUntilTheUserPicksOne)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU: the list holds ASCII alone";
    // The umlaut is stored as two bytes in UTF-8 and as one in Windows-1252, yet both show as a
    // plain "o". The UTF-16 row gives its length because the text has NUL bytes that would
    // otherwise end it: 2 bytes of mark and 7 characters of 2 bytes make 16.
    const struct {
        const char* pszName;
        std::string strBytes;
        const char* pszFormat;
        const char* pszField1;
    } files[] = {
        {"u8.txt", "J\xc3\xb6rgen,x\r\n", "UTF-8 Delimited", "Jorgen"},
        {"w.txt", "J\xf6rgen,x\r\n", "Windows-1252 Delimited", "Jorgen"},
        // Read past the mark where the file stands: its text alone tells format and delimiters.
        {"m8.txt", "\xef\xbb\xbfJ\xc3\xb6rgen,x\r\n", "UTF-8 Delimited", "Jorgen"},
        {"ma.txt", "\xef\xbb\xbfJorgen;x\nAda;y\n", "ASCII Delimited", "Jorgen"},
        {"a.txt", "Jorgen,x\r\n", "ASCII Delimited", "Jorgen"},
        {"u16.txt", std::string("\xff\xfeJ\0\xf6\0r\0,\0x\0\r\0\n\0", 16), "UTF-8 Delimited", "Jor"},
    };
    Open("a,b\r\n");
    // All files go through the same dialog, so a detected format has to replace the one left by
    // the file before, as when Windows-1252 follows UTF-8.
    for (const auto& f : files) {
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile(f.pszName, f.strBytes)));
        EXPECT_EQ(Text(IDC_FORMAT), f.pszFormat) << f.pszName;
        EXPECT_EQ(Text(IDC_FIELD_DATA1), f.pszField1) << f.pszName;
    }
    // The last file left the list on "UTF-8 Delimited", so this is a real change. Setting the
    // index a list already has raises no event, and the choice would not count as the user's.
    Choose(IDC_FORMAT, "ASCII Delimited");
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("u8b.txt", "J\xc3\xb6rgen,x\r\n")));
    EXPECT_EQ(Text(IDC_FORMAT), "ASCII Delimited");
    // Read as ASCII, the two bytes of the umlaut are dropped instead of becoming an "o".
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "Jrgen");
}

// Field scroll bar on a record of 20 fields: range 0 to 8.
class ConvertDlgScroll : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        // The base creates the dialog that Open needs.
        ConvertDlgFixture::SetUp();
        std::string strRecord;
        for (int f = 1; f <= 20; ++f)
            strRecord += (f > 1 ? "," : "") + std::to_string(f);
        Open(strRecord + "\r\n");
        // 20 fields less 12 rows leave 8 as the last position, which the tables below take as the
        // bottom.
        ASSERT_EQ(Bar()->maximum(), 8);
        ASSERT_TRUE(Bar()->isEnabled());
    }
    // Sets the starting position with a thumb track request, which carries its position in the
    // message. This refreshes too, so callers take their refresh count afterwards. A failed
    // assertion here leaves only this helper, not the test.
    void Goto(int nPos)
    {
        m_pDlg->SendMessage(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, nPos), IDC_FIELD_SCROLL);
        ASSERT_EQ(Bar()->value(), nPos);
    }
};

TEST_F(ConvertDlgScroll, EveryRequestSetsTheFirstFieldAndRefreshes)
{
    // Steps and pages are cut off at 0 and 8: a page down from 5 ends at 8. Only SB_THUMBTRACK
    // takes the position passed in; SB_THUMBPOSITION with 6 stays at 3. SB_ENDSCROLL and the
    // unknown code 9 move nothing either, but still refresh once.
    struct CASE {
        int nFrom;
        UINT nCode;
        UINT nPos;
        int nTo;
    } const cases[] = {
        {5, SB_PAGEDOWN, 0, 8}, {5, SB_PAGEUP, 0, 0},      {0, SB_LINEUP, 0, 0},
        {8, SB_LINEDOWN, 0, 8}, {3, SB_LINEDOWN, 0, 4},    {3, SB_BOTTOM, 0, 8},
        {3, SB_TOP, 0, 0},      {3, SB_THUMBTRACK, 6, 6},  {3, SB_THUMBPOSITION, 6, 3},
        {3, SB_ENDSCROLL, 0, 3}, {3, 9, 0, 3},
    };
    for (const CASE& c : cases) {
        Goto(c.nFrom);
        const int nBefore = Refreshes();
        m_pDlg->OnVScroll(c.nCode, c.nPos, Bar());
        EXPECT_EQ(Bar()->value(), c.nTo) << "code " << c.nCode << " from " << c.nFrom;
        EXPECT_EQ(m_pDlg->m_nFirstField, c.nTo + 1);
        EXPECT_EQ(Text(IDC_FIELD_NUMBER1), std::to_string(c.nTo + 1));
        EXPECT_EQ(Refreshes(), nBefore + 1);
    }
}

TEST_F(ConvertDlgScroll, ScrollBarActionsArriveAsRequestsFollowedByEndScroll)
{
    struct CASE {
        QAbstractSlider::SliderAction action;
        int nFrom;
        int nTo;
    } const cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, 2, 3}, {QAbstractSlider::SliderSingleStepSub, 0, 0},
        {QAbstractSlider::SliderPageStepAdd, 5, 8},   {QAbstractSlider::SliderPageStepSub, 5, 0},
        {QAbstractSlider::SliderToMaximum, 1, 8},     {QAbstractSlider::SliderToMinimum, 7, 0},
    };
    // Here the bar itself turns Qt actions into scroll requests. A single step up at 0 moves
    // nothing and still gives both refreshes, so the end of a scroll is reported whether or not
    // the value changed.
    for (const CASE& c : cases) {
        Goto(c.nFrom);
        const int nBefore = Refreshes();
        Bar()->triggerAction(c.action);
        EXPECT_EQ(Bar()->value(), c.nTo) << c.action;
        EXPECT_EQ(Text(IDC_FIELD_NUMBER1), std::to_string(c.nTo + 1));
        EXPECT_EQ(Refreshes(), nBefore + 2) << "the request and SB_ENDSCROLL";
    }
}

// With no mouse, Shift+Tab from the import path reaches the scroll bar, whose keys scroll the
// fields past the twelfth into view.
TEST_F(ConvertDlgScroll, TheKeyboardReachesTheScrollBarAndScrollsTheFields)
{
    QWidget* pWindow = m_pDlg->GetWindow();
    Edit(IDC_IMPORT_PATH)->setFocus();
    // The import path is the first tab stop and the bar the last, so going backwards wraps round
    // to the bar.
    QTest::keyClick(Edit(IDC_IMPORT_PATH), Qt::Key_Backtab);
    ASSERT_EQ(pWindow->focusWidget(), Bar());
    struct CASE {
        Qt::Key key;
        int nFrom;
        int nTo;
    } const cases[] = {
        {Qt::Key_Down, 2, 3}, {Qt::Key_PageDown, 0, 8}, {Qt::Key_PageUp, 5, 0},
        {Qt::Key_End, 1, 8},  {Qt::Key_Home, 7, 0},
    };
    for (const CASE& c : cases) {
        Goto(c.nFrom);
        // A page is larger than the range, so Page Down from 0 goes straight to 8 and Page Up from
        // 5 to 0.
        QTest::keyClick(Bar(), c.key);
        EXPECT_EQ(Bar()->value(), c.nTo) << c.key;
        EXPECT_EQ(Text(IDC_FIELD_NUMBER1), std::to_string(c.nTo + 1)) << c.key;
    }
}

QRect PartOf(QScrollBar* pBar, QStyle::SubControl part)
{
    // Filled by hand because the bar's own initStyleOption is protected. Range, value and page
    // step decide where the style puts the thumb, so they must match the bar's present state. The
    // result is in the bar's own coordinates, ready for mouse events, and the tests need no fixed
    // pixel positions.
    QStyleOptionSlider opt;
    opt.initFrom(pBar);
    opt.orientation = Qt::Vertical;
    opt.minimum = pBar->minimum();
    opt.maximum = pBar->maximum();
    opt.sliderPosition = opt.sliderValue = pBar->value();
    opt.pageStep = pBar->pageStep();
    opt.singleStep = pBar->singleStep();
    opt.subControls = QStyle::SC_All;
    return pBar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, pBar);
}

TEST_F(ConvertDlgScroll, AnArrowClickEndsTheScrollWhenTheButtonIsLetGo)
{
    const QPoint arrow = PartOf(Bar(), QStyle::SC_ScrollBarAddLine).center();
    const int nBefore = Refreshes();
    // The press alone scrolls by one line and refreshes once; the end of the scroll has to wait
    // for the release.
    QTest::mousePress(Bar(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(Bar()->value(), 1);
    EXPECT_EQ(Refreshes(), nBefore + 1);
    QTest::mouseRelease(Bar(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(Refreshes(), nBefore + 2);
    EXPECT_EQ(Text(IDC_FIELD_NUMBER1), "2");

    // An angle of -120 is one wheel notch towards the user.
    QWheelEvent wheel(QPointF(2, 2), Bar()->mapToGlobal(QPointF(2, 2)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Bar(), &wheel);  // a notch down is a line step
    EXPECT_EQ(Bar()->value(), 2);
    // Two refreshes came from the arrow click; the wheel step adds a request and its end.
    EXPECT_EQ(Refreshes(), nBefore + 4);
}

TEST_F(ConvertDlgScroll, AThumbDragTracksThenEndsAtTheReleasedPosition)
{
    QScrollBar* pBar = Bar();
    // Measured before the press, while the thumb is still at position 0.
    const QRect thumb = PartOf(pBar, QStyle::SC_ScrollBarSlider);
    const QRect groove = PartOf(pBar, QStyle::SC_ScrollBarGroove);
    const int nBefore = Refreshes();
    QTest::mousePress(pBar, Qt::LeftButton, {}, thumb.center());
    // Moves 20 pixels past the end of the groove, so the value must stop at 8. The x stays on the
    // thumb because some styles put the thumb back when the pointer strays too far sideways.
    QTest::mouseMove(pBar, QPoint(thumb.center().x(), groove.bottom() + 20));
    EXPECT_EQ(pBar->value(), 8);
    EXPECT_EQ(Text(IDC_FIELD_NUMBER1), "9");
    // Released at the same point, so the thumb position that follows must not shift the value.
    QTest::mouseRelease(pBar, Qt::LeftButton, {}, QPoint(thumb.center().x(), groove.bottom() + 20));
    EXPECT_EQ(pBar->value(), 8);
    EXPECT_EQ(m_pDlg->m_nFirstField, 9);
    // A lower bound, since the number of tracked positions depends on the mouse events delivered;
    // one of them, the thumb position and the end already make 3.
    EXPECT_GE(Refreshes(), nBefore + 3);  // tracked positions, the thumb position, the end
}

}  // namespace
