/*
 * Checks the ways a file or an option reaches the program from outside: command-line arguments,
 * files dropped on the window, and the delimiters read out of a newly opened file. Parsing is
 * tested directly through CCommandLine::Parse and then again by running the built program as a
 * child process with no display. The window tests put a path into Import From, by start-up, drop
 * or edit, and read the result back from the controls. In the table-driven window tests the rows
 * share one dialog and run in order, so the state left by one row is the starting point of the
 * next.
 */
#include "ConvertDlgFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include "CommandLine.h"
#include "QFVersion.h"

namespace {

// ---- the command line ----

TEST(CommandLine, TakesOneFileHelpAndVersion)
{
    using ACTION = CCommandLine::ACTION;
    // All three results are compared for every row, so an empty text is an expectation too: with
    // list.csv followed by --help the action is Help and the file must be empty again.
    struct CASE {
        std::vector<std::string> args;
        ACTION action;
        std::string strFile, strError;
    } const cases[] = {
        {{"qfconvert"}, ACTION::Run, "", ""},
        {{"qfconvert", "list.csv"}, ACTION::Run, "list.csv", ""},
        {{"qfconvert", "--", "--help"}, ACTION::Run, "--help", ""},
        {{"qfconvert", "list.csv", "--help"}, ACTION::Help, "", ""},
        {{"qfconvert", "-h"}, ACTION::Help, "", ""},
        {{"qfconvert", "--version"}, ACTION::Version, "", ""},
        {{"qfconvert", "-v", "x"}, ACTION::Version, "", ""},
        {{"qfconvert", "a.csv", "b.csv"}, ACTION::Error, "", "unexpected argument 'b.csv'; qfconvert opens one file"},
        {{"qfconvert", "--open", "a.csv"}, ACTION::Error, "", "unknown option '--open'"},
        {{"qfconvert", "-style=fusion", "-platform", "offscreen", "--reverse", "a.csv"}, ACTION::Run, "a.csv", ""},
    };
    for (const CASE& c : cases) {
        // Names the failing row by its arguments, as the rows have no title of their own.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CCommandLine line = CCommandLine::Parse(c.args);
        EXPECT_EQ(line.m_action, c.action);
        EXPECT_EQ(line.m_strFile, c.strFile);
        EXPECT_EQ(line.m_strError, c.strError);
    }
    // Before Qt has taken its own options, they are passed over and the rest is checked.
    EXPECT_EQ(CCommandLine::Parse({"qfconvert", "-platform", "xcb", "a.csv"}, true).m_action, ACTION::Run);
    // The word after -platform has to be passed over together with it. Were "xcb" taken for the
    // file, a.csv in the call above would be a second file and the result Error instead of Run.
    EXPECT_EQ(CCommandLine::Parse({"qfconvert", "-platform", "xcb", "--help"}, true).m_action, ACTION::Help);
    // Passing over Qt's options must not hide a wrong one: an option that neither side knows is
    // still an error at this early check.
    EXPECT_EQ(CCommandLine::Parse({"qfconvert", "--bogus"}, true).m_action, ACTION::Error);
}

// The program answers --help and --version, and refuses a wrong command line, without a
// display: no window system is touched.
TEST(CommandLine, TheProgramAnswersWithoutAWindow)
{
    // Built from QF_VERSION_TEXT, so a new version number needs no change here; the wording around
    // it is fixed.
    const std::string VERSION =
        std::string("qfconvert ") + QF_VERSION_TEXT + "\nMIT License; Copyright (c) The QFConvert developers\n";
    // Both streams are compared in full, so an empty text demands silence: help and version write
    // nothing to standard error, and a refused command line writes nothing to standard output.
    struct CASE {
        QStringList args;
        int nExit;
        std::string strOut, strErr;
    } const cases[] = {
        {{"--help"}, 0, CCommandLine::HelpText(), ""},
        {{"--version"}, 0, VERSION, ""},
        {{"-V"}, 0, VERSION, ""},
        {{"-v"}, 0, VERSION, ""},
        {{"--bogus"}, 2, "", "qfconvert: unknown option '--bogus'\nTry 'qfconvert --help'.\n"},
        {{"a.csv", "b.csv"}, 2, "", "qfconvert: unexpected argument 'b.csv'; qfconvert opens one file\nTry 'qfconvert --help'.\n"},
    };
    // The child gets a copy of this environment with both display variables removed. The platform
    // is set to xcb as well, because an inherited value such as offscreen would let Qt start
    // without a display and the test would prove nothing.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const CASE& c : cases) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QF_DESKTOP, c.args);
        // Also false when the program could not be started. The exit code and the output mean
        // nothing then, so the test ends here.
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.nExit) << c.args.join(' ').toStdString();
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), c.strOut);
        EXPECT_EQ(program.readAllStandardError().toStdString(), c.strErr);
    }
    // A start where no display can be reached ends with one line and status 1, not an abort.
    QProcess noDisplay;
    // The same environment, but with no arguments the program has to open its window, which it
    // cannot do here.
    noDisplay.setProcessEnvironment(env);
    noDisplay.start(QF_DESKTOP, {});
    ASSERT_TRUE(noDisplay.waitForFinished(30000));
    // Has to be checked apart from the code: a process ended by a signal reports CrashExit, and
    // its exit code is then not valid.
    EXPECT_EQ(noDisplay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(noDisplay.exitCode(), 1);
    // Only the end is compared, since Qt may print messages of its own about the platform plugin
    // first.
    EXPECT_TRUE(noDisplay.readAllStandardError().endsWith(
        "qfconvert: no window system could be reached, so no window can be shown; "
        "qfconvert-cli converts files without one\n"));
}

// "Open with": the file of the command line is in Import From at start, refreshed and shown
// from record 1 with the delimiters it uses.
class OpenWith : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        // The file and the start name are in place before the base SetUp, so the window finds them
        // whenever it looks. The space and the non-ASCII letter in the name check that the path
        // arrives unchanged.
        m_strFile = WriteFile("semi colon J\u00f6rgen.csv", "Ada;Lovelace\r\nTom;Cat\r\n");
        theApp.m_strStartFile = m_strFile;
        ConvertDlgFixture::SetUp();
    }
    void TearDown() override
    {
        // theApp outlives the test; a name left in it would still be there for the next test's
        // window.
        theApp.m_strStartFile.clear();
        ConvertDlgFixture::TearDown();
    }
    std::string m_strFile;
};

TEST_F(OpenWith, TheFileOfTheCommandLineIsOpenedAtStart)
{
    EXPECT_EQ(Text(IDC_IMPORT_PATH), "") << "opened once the window is shown";
    // The file is not yet open when SetUp returns. qWaitFor runs the event loop until the path
    // appears, and gives up after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Text(IDC_IMPORT_PATH).empty(); }, 2000));
    EXPECT_EQ(Text(IDC_IMPORT_PATH), m_strFile);
    EXPECT_EQ(m_pDlg->GetWindow()->focusWidget(), Edit(IDC_IMPORT_PATH));
    EXPECT_EQ(Edit(IDC_IMPORT_PATH)->cursorPosition(), Edit(IDC_IMPORT_PATH)->text().length());
    EXPECT_TRUE(Button(IDC_NEXT)->isEnabled());
    EXPECT_EQ(Text(IDC_FIELD_DELIM), "Semi-Colon");
    EXPECT_EQ(Text(IDC_RECORD_DELIM), "CR/LF");
    // Three rows are read for a record of two fields; the empty third shows that the semicolon
    // split it into exactly two.
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 3), (std::vector<std::string>{"Ada", "Lovelace", ""}));
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 2");
}

// ---- drops ----

// Drags pData over pTarget and drops it there, as a file manager does; returns whether the
// window took the drop.
bool DropOn(QWidget* pTarget, const QMimeData& data)
{
    const QPointF pos(3, 3);
    // The event keeps only a pointer to data, so the caller's object must live until the drop has
    // been handled.
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pTarget, &enter);
    // As in a real drag, a target that refuses the enter event never gets the drop; a refusal at
    // either step returns false.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pTarget, &drop);
    return drop.isAccepted();
}

// The caller owns the result and has to keep it until DropOn returns.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls)
{
    auto pData = std::make_unique<QMimeData>();
    pData->setUrls(urls);
    return pData;
}

using Drop = ConvertDlgFixture;

TEST_F(Drop, ALocalFileFillsImportFromOrExportToAndAnythingElseIsIgnored)
{
    const std::string strList = WriteFile("list.csv", "a,b\nc,d\n");
    const std::string strOther = WriteFile("other.tsv", "x\ty\tz\n");
    const QUrl list = QUrl::fromLocalFile(QString::fromStdString(strList));
    const QUrl other = QUrl::fromLocalFile(QString::fromStdString(strOther));
    auto text = std::make_unique<QMimeData>();
    text->setText("typed.csv");

    // The rows build on each other: strImport and strExport are what both edits hold after the
    // row, including what earlier rows put there. The drop on Export To therefore still expects
    // strOther in Import From, left by the row before it.
    struct CASE {
        const char* pszName;
        int nTargetId;  // 0: the window's background
        std::unique_ptr<QMimeData> pData;
        bool bTaken;
        std::string strImport, strExport;
        int nRefreshes;
    };
    // Dropping the same file again still counts one refresh, although the path does not change. A
    // drop on Export To counts none, and a refused drop changes neither edit. The plain text row
    // matters because a QLineEdit takes dropped text by default; here it must not.
    CASE cases[] = {
        {"on the background", 0, Urls({list}), true, strList, "", 1},
        {"the same file again", 0, Urls({list}), true, strList, "", 1},
        {"on Import From, the first of two", IDC_IMPORT_PATH, Urls({other, list}), true, strOther, "", 1},
        {"on Export To", IDC_EXPORT_PATH, Urls({list}), true, strOther, strList, 0},
        {"on a name button", IDC_FIELD_NAME1, Urls({list}), true, strList, strList, 1},
        {"a web address", 0, Urls({QUrl("https://example.org/list.csv")}), false, strList, strList, 0},
        {"a folder", IDC_IMPORT_PATH, Urls({QUrl::fromLocalFile(m_dir.path())}), false, strList, strList, 0},
        {"plain text on Import From", IDC_IMPORT_PATH, std::move(text), false, strList, strList, 0},
    };
    for (CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        QWidget* pTarget = c.nTargetId ? m_pDlg->GetDlgItem(c.nTargetId) : m_pDlg->GetWindow();
        // Refreshes() keeps counting over all rows, so each row is judged by the difference.
        const int nBefore = Refreshes();
        EXPECT_EQ(DropOn(pTarget, *c.pData), c.bTaken);
        EXPECT_EQ(Text(IDC_IMPORT_PATH), c.strImport);
        EXPECT_EQ(Text(IDC_EXPORT_PATH), c.strExport);
        EXPECT_EQ(Refreshes() - nBefore, c.nRefreshes);
    }
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "a") << "the dropped file is shown";
}

// ---- delimiters from the file ----

using Detection = ConvertDlgFixture;

// A list that shows no choice, or a choice the detection made, is set from each newly opened
// file; a choice of the user's stays, and so does everything while the same file is refreshed.
TEST_F(Detection, FillsTheListsTheUserLeftOpen)
{
    const std::string strComma = WriteFile("comma.csv", "a,b,c\nd,e,f\n");
    const std::string strSemi = WriteFile("semi.csv", "a;b\r\nc;d\r\n");
    const std::string strTab = WriteFile("tab.tsv", "a\tb\r\nc\td\r\n");
    // Each act works on what the earlier ones left, so the order of the rows is part of the test.
    // A row that changes only one list shows that the two are tracked separately: after Page Break
    // is chosen, the tab file still moves the field delimiter from Semi-Colon to Tab, while its
    // own CR/LF is not taken.
    struct CASE {
        const char* pszName;
        std::function<void()> act;
        const char* pszField;
        const char* pszRecord;
    } const cases[] = {
        {"typed, a key at a time", [&] { Type(IDC_IMPORT_PATH, strComma); }, "Comma", "LF"},
        {"another file", [&] { Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strSemi)); },
         "Semi-Colon", "CR/LF"},
        {"the user chooses a record delimiter", [&] { Choose(IDC_RECORD_DELIM, "Page Break"); },
         "Semi-Colon", "Page Break"},
        {"a third file keeps the user's choice", [&] { Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strTab)); },
         "Tab", "Page Break"},
        {"the user chooses Comma on the same file", [&] { Choose(IDC_FIELD_DELIM, "Comma"); }, "Comma", "Page Break"},
        {"refreshes of the same file change nothing", [&] { m_pDlg->OnNext(); }, "Comma", "Page Break"},
        {"back to the first file: both are the user's", [&] { Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strComma)); },
         "Comma", "Page Break"},
    };
    // In the last row Comma would be the guess as well, so it is the record delimiter that proves
    // the point: the file uses LF, yet Page Break stays.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.act();
        EXPECT_EQ(Text(IDC_FIELD_DELIM), c.pszField);
        EXPECT_EQ(Text(IDC_RECORD_DELIM), c.pszRecord);
    }
}

// A field delimiter the list does not offer is set as "Other" with its text; the next file's
// guess replaces that text, but never one the user typed.
TEST_F(Detection, ADelimiterTheListDoesNotOfferGoesIntoOther)
{
    // Three fields to a record and a bare CR at the end of each, so this one file tests both a
    // field delimiter missing from the list and the rarest record delimiter used here.
    const std::string strPipe = WriteFile("pipe.txt", "Ada|Lovelace|1815\rTom|Cat|1940\r");
    const std::string strComma = WriteFile("comma.csv", "a,b,c\nd,e,f\n");
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strPipe));
    EXPECT_EQ(Text(IDC_FIELD_DELIM), "Other");
    EXPECT_EQ(Text(IDC_FIELD_DELIM_OTHER), "|");
    EXPECT_TRUE(Edit(IDC_FIELD_DELIM_OTHER)->isEnabled());
    EXPECT_EQ(Text(IDC_RECORD_DELIM), "CR");
    // The bar from the Other edit really splits the record: three fields, then an empty fourth
    // row.
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 4), (std::vector<std::string>{"Ada", "Lovelace", "1815", ""}));
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 2");

    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strComma));
    EXPECT_EQ(Text(IDC_FIELD_DELIM), "Comma");
    // The bar was put there by the detection, so it goes when a listed delimiter is found.
    EXPECT_EQ(Text(IDC_FIELD_DELIM_OTHER), "");
    EXPECT_EQ(Text(IDC_RECORD_DELIM), "LF");

    // From here on the list and its text are the user's. Opening the bar file again would give
    // "|", but "~" has to stay; the record delimiter was never chosen by hand and still follows
    // the file, from LF back to CR.
    Choose(IDC_FIELD_DELIM, "Other");
    Type(IDC_FIELD_DELIM_OTHER, "~");
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strPipe));
    EXPECT_EQ(Text(IDC_FIELD_DELIM), "Other");
    EXPECT_EQ(Text(IDC_FIELD_DELIM_OTHER), "~");
    EXPECT_EQ(Text(IDC_RECORD_DELIM), "CR");
}

TEST_F(Detection, TheDetectedDelimitersSplitThePreview)
{
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("tab.tsv", "Ada\tLovelace\t1815\nTom\tCat\t1940\n")));
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 4), (std::vector<std::string>{"Ada", "Lovelace", "1815", ""}));
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 2");
    // Both guesses are in the lists, so neither Other edit is opened for typing, unlike with the
    // bar file above.
    EXPECT_FALSE(Edit(IDC_FIELD_DELIM_OTHER)->isEnabled());
    EXPECT_FALSE(Edit(IDC_RECORD_DELIM_OTHER)->isEnabled());
}

}  // namespace
