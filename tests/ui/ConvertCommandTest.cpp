#include "ConvertDlgFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "FieldType.h"
#include "ResourceData.h"
#include "UserInterfaceTurn.h"

namespace {

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string HEADER = "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n";
const std::string TRAILER = "</HTML>\r\n";

std::string Group(int nMapId, const std::string& strText)
{
    return "\r\n<META TYPE=\"single\" MAP=\"" + std::to_string(nMapId) + "\">\r\n" + strText + "<BR>\r\n";
}

// A message box as the user met it: its texts and style, and whether the main dialog was
// minimised and the progress window open at that moment.
struct SEEN_BOX {
    std::string strText, strCaption;
    UINT nType;
    bool bMainIconic, bProgressOpen;
};

class ConvertCommand : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        ConvertDlgFixture::SetUp();
        CMessageBox::SetHook([this](const CMessageBox::BOX& box) {
            m_seen.push_back({box.strText, box.strCaption, box.nType, m_pDlg->IsIconic(),
                              m_pDlg->m_dlgProgress.HasWindow()});
            return IDOK;
        });
    }

    // Clicks row nRow's name button and, in the picker, the button of catalogue name pszName.
    void PickName(int nRow, const char* pszName)
    {
        m_pick = [pszName](CDialog& dlg) {
            for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
                if (std::string(p->pszName) == pszName)
                    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_TYPE_BASE + p->nId))->click();
        };
        Button(IDC_FIELD_NAME1 + nRow - 1)->click();
        m_pick = nullptr;
    }

    std::string Path(const char* pszName) const { return m_dir.filePath(pszName).toStdString(); }

    // Opens strBytes as a comma and LF file and maps field 1 and 2 to "To:Name", field 3 to
    // "To:AddressLn1", picking in the order 1, 3, 2.
    void OpenAndMap(const std::string& strBytes)
    {
        m_strImport = WriteFile("people.csv", strBytes);
        Type(IDC_IMPORT_PATH, m_strImport);
        Choose(IDC_FIELD_DELIM, "Comma");
        Choose(IDC_RECORD_DELIM, "LF");
        PickName(1, "To:Name");
        PickName(3, "To:AddressLn1");
        PickName(2, "To:Name");
    }

    // Runs fnDuring at every turn of the user interface during the next Convert; its argument
    // counts the turns from 1.
    void OnEveryTurn(std::function<void(int)> fnDuring)
    {
        m_pTurnTimer = std::make_unique<QTimer>();
        m_pTurnTimer->setInterval(0);
        QObject::connect(m_pTurnTimer.get(), &QTimer::timeout, [this, fnDuring] { fnDuring(++m_nTurns); });
        m_pTurnTimer->start();
    }

    void Convert()
    {
        Button(IDOK)->click();
        if (m_pTurnTimer)
            m_pTurnTimer->stop();
    }

    // After any Convert: the progress window is gone and the main dialog is back, showing
    // record 1 from field 1 of the file as a fresh refresh reads it.
    void ExpectBackAtRecordOne(const std::string& strRecordPos, const std::string& strField1)
    {
        EXPECT_FALSE(m_pDlg->m_dlgProgress.HasWindow());
        EXPECT_FALSE(m_pDlg->IsIconic());
        EXPECT_TRUE(m_pDlg->GetWindow()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_pDlg->GetWindow()->isActiveWindow(); }, 1000))
            << "the main dialog is the active window again";
        EXPECT_EQ(m_pDlg->m_nCurRecord, 1);
        EXPECT_EQ(m_pDlg->m_nFirstField, 1);
        EXPECT_EQ(Text(IDC_RECORD_POS), strRecordPos);
        EXPECT_EQ(Text(IDC_FIELD_DATA1), strField1);
    }

    std::string m_strImport;
    std::vector<SEEN_BOX> m_seen;
    std::unique_ptr<QTimer> m_pTurnTimer;
    int m_nTurns = 0;
};

const std::string PEOPLE =
    "Ada,Lovelace,\"12 St James's Square, Mayfair\",10.12.1815\n"
    "Tom & Jerry,Cat,1 Cartoon Way,01.01.1940\n"
    "Grace,Hopper,,09.12.1906\n";

const std::string PEOPLE_DOCUMENT =
    HEADER +
    "<BODY>" + Group(5, "Ada Lovelace") + Group(8, "12 St James's Square, Mayfair") + "</BODY>" +
    "<BODY>" + Group(5, "Tom &amp; Jerry Cat") + Group(8, "1 Cartoon Way") + "</BODY>" +
    "<BODY>" + Group(5, "Grace Hopper") + Group(8, "") + "</BODY>" + TRAILER;

TEST_F(ConvertCommand, AWholeSessionWritesTheDocumentTheCommandLineWrites)
{
    OpenAndMap(PEOPLE);
    const std::string strOut = Path("people.qf");
    Type(IDC_EXPORT_PATH, strOut);
    Button(IDC_NEXT)->click();  // the run and its end go back to record 1
    ASSERT_TRUE(Button(IDOK)->isEnabled());

    OnEveryTurn([this](int nTurn) {
        if (nTurn != 1)
            return;
        // The first turn comes before the first record: the bar at 0 of 0..3, no text yet,
        // the main dialog minimised.
        auto* pBar = qobject_cast<QProgressBar*>(m_pDlg->m_pProgressBar);
        ASSERT_NE(pBar, nullptr);
        EXPECT_EQ(pBar->minimum(), 0);
        EXPECT_EQ(pBar->maximum(), 3);
        EXPECT_EQ(pBar->value(), 0);
        EXPECT_EQ(m_pDlg->m_dlgProgress.GetDlgItemText(IDC_PROGRESS_TEXT), "");
        EXPECT_TRUE(m_pDlg->m_dlgProgress.GetWindow()->isVisible());
        EXPECT_TRUE(m_pDlg->IsIconic());
    });
    Convert();

    EXPECT_GT(m_nTurns, 0);
    EXPECT_EQ(ReadFile(strOut), PEOPLE_DOCUMENT);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText, "Complete\n" + strOut) << "the document's full path below";
    EXPECT_EQ(m_seen[0].strCaption, "Conversion Complete");
    EXPECT_EQ(m_seen[0].nType, MB_OK);
    EXPECT_FALSE(m_seen[0].bMainIconic) << "the box shows over the restored dialog";
    ExpectBackAtRecordOne("1 of 3", "Ada");

    const std::string strCliOut = Path("cli.qf");
    QProcess cli;
    cli.start(QF_CLI, {"convert", QString::fromStdString(m_strImport), "--field-delim", "Comma",
                       "--record-delim", "LF", "--map", "1=To:Name", "--map", "3=To:AddressLn1",
                       "--map", "2=To:Name", "--output", QString::fromStdString(strCliOut), "--quiet"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFile(strCliOut), ReadFile(strOut));
}

TEST_F(ConvertCommand, AProgressReportFollowsEveryRecordUpToAFullBar)
{
    std::string strRecords;
    for (int i = 1; i <= 70000; ++i)
        strRecords += "r" + std::to_string(i) + ",x\n";
    OpenAndMap(strRecords);
    std::vector<int> positions;
    OnEveryTurn([&](int) {
        if (auto* pBar = qobject_cast<QProgressBar*>(m_pDlg->m_pProgressBar)) {
            EXPECT_EQ(pBar->maximum(), 70000) << "no 16-bit limit";
            positions.push_back(pBar->value());
        }
    });
    Convert();

    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText, "Complete\n" + Path("people.qf")) << "derived from the import's name";
}

// Stands in for the default action of a signal raised again after a run: it records the signal.
volatile std::sig_atomic_t g_nRaisedAgain = 0;
void RecordSignal(int nSignal) { g_nRaisedAgain = nSignal; }

// A cancel, however the user asks for it, ends the run at once with no message: the document
// keeps the header, the whole records and the start of the record under way, with no trailer;
// the dialog comes back at record 1 on a fresh stream, and converts again in full. A signal to
// end the program cancels alike and is raised again once the run is over, to end the program.
TEST_F(ConvertCommand, ACancelDuringARunLeavesAPartialDocumentAndAFreshDialog)
{
    struct CASE {
        const char* pszName;
        std::function<void(CConvertDlg&)> ask;
        int nSignal = 0;
    };
    auto press = [](QWidget* pTarget) {
        QCoreApplication::postEvent(pTarget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3),
                                                             pTarget->mapToGlobal(QPointF(3, 3)),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    auto key = [](QWidget* pTarget, int nKey) {
        QCoreApplication::postEvent(pTarget, new QKeyEvent(QEvent::KeyPress, nKey, Qt::NoModifier));
        QCoreApplication::postEvent(pTarget, new QKeyEvent(QEvent::KeyRelease, nKey, Qt::NoModifier));
    };
    const CASE cases[] = {
        {"left press on Cancel", [&](CConvertDlg& d) { press(d.m_dlgProgress.GetDlgItem(IDCANCEL)); }},
        {"left press on the bar", [&](CConvertDlg& d) { press(d.m_dlgProgress.GetDlgItem(IDC_PROGRESS_BAR)); }},
        {"left press on the main dialog", [&](CConvertDlg& d) { press(d.GetDlgItem(IDC_NEXT)); }},
        {"Space on Cancel", [&](CConvertDlg& d) { key(d.m_dlgProgress.GetDlgItem(IDCANCEL), Qt::Key_Space); }},
        {"Enter on Cancel", [&](CConvertDlg& d) { key(d.m_dlgProgress.GetDlgItem(IDCANCEL), Qt::Key_Return); }},
        {"Escape", [&](CConvertDlg& d) { key(d.m_dlgProgress.GetDlgItem(IDCANCEL), Qt::Key_Escape); }},
        {"Escape in the main dialog", [&](CConvertDlg& d) { key(d.GetDlgItem(IDC_IMPORT_PATH), Qt::Key_Escape); }},
        {"closing the main dialog",
         [](CConvertDlg& d) { QCoreApplication::postEvent(d.GetWindow(), new QCloseEvent); }},
        {"TERM", [](CConvertDlg&) { std::raise(SIGTERM); }, SIGTERM},
        {"HUP", [](CConvertDlg&) { std::raise(SIGHUP); }, SIGHUP},
        {"INT", [](CConvertDlg&) { std::raise(SIGINT); }, SIGINT},
    };
    for (const int nSignal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(nSignal, &RecordSignal);
    constexpr int RECORDS = 20000;
    std::string strRecords, strWhole = HEADER;
    for (int i = 1; i <= RECORDS; ++i) {
        const std::string strName = "n" + std::to_string(i);
        strRecords += strName + ",s,a" + std::to_string(i) + "\n";
        strWhole += "<BODY>" + Group(5, strName + " s") + Group(8, "a" + std::to_string(i)) + "</BODY>";
    }
    strWhole += TRAILER;
    OpenAndMap(strRecords);

    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strOut = Path("cancelled.qf");
        std::remove(strOut.c_str());  // a new name each time: a cancel keeps its records
        m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
        m_seen.clear();
        m_nTurns = 0;
        g_nRaisedAgain = 0;
        OnEveryTurn([&](int nTurn) {
            if (nTurn == 300)
                c.ask(*m_pDlg);
        });
        Convert();
        EXPECT_EQ(g_nRaisedAgain, c.nSignal);

        const std::string strDoc = ReadFile(strOut);
        EXPECT_EQ(strWhole.compare(0, strDoc.size(), strDoc), 0) << "a prefix of the whole document";
        const auto count = [&](const std::string& str) {
            size_t n = 0;
            for (size_t i = strDoc.find(str); i != std::string::npos; i = strDoc.find(str, i + 1))
                ++n;
            return n;
        };
        EXPECT_GE(count("</BODY>"), 1u);
        EXPECT_LT(count("</BODY>"), static_cast<size_t>(RECORDS));
        EXPECT_EQ(count("<BODY>"), count("</BODY>") + 1) << "the record under way has begun";
        EXPECT_TRUE(strDoc.ends_with("<BODY>") || strDoc.ends_with("<BR>\r\n"));
        EXPECT_EQ(count("</HTML>"), 0u);
        EXPECT_TRUE(m_seen.empty());
        ExpectBackAtRecordOne("1 of 20000", "n1");
        EXPECT_NE(m_pDlg->m_pConverter->GetImportFile(), nullptr) << "the refresh opened the file afresh";
        EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(),
                  "Cancelled: the records written before are in " + strOut);
    }

    for (const int nSignal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(nSignal, SIG_DFL);

    // Over an existing file a cancel leaves it byte for byte, and the note says so.
    const std::string strKept = WriteFile("kept.qf", "an older document");
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strKept);
    m_nTurns = 0;
    OnEveryTurn([&](int nTurn) {
        if (nTurn == 300)
            press(m_pDlg->m_dlgProgress.GetDlgItem(IDCANCEL));
    });
    Convert();
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(ReadFile(strKept), "an older document");
    EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(), "Cancelled: '" + strKept + "' is unchanged");
    OnEveryTurn([](int) {});

    m_pDlg->OnNext();
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "n2");
    const std::string strOut = Path("again.qf");
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
    EXPECT_NE(Text(IDC_NOTE), "") << "the note stays while the import is the same";
    Convert();
    EXPECT_EQ(ReadFile(strOut), strWhole);
    EXPECT_EQ(Text(IDC_NOTE), "");
}

// Counts the pointer input that reaches a widget past the application's filters.
class CInputCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            ++m_nEvents;
            break;
        default:
            break;
        }
        return false;
    }
    int m_nEvents = 0;
};

// Wheel notches over the field scroll bar and every list, right clicks and the context menu on
// the dialog's background and a file dropped on it, all during a long run: none reaches a
// handler, and the document is the one the command line writes, byte for byte. (Were the
// right click delivered, the system menu's own loop would open inside the run.)
TEST_F(ConvertCommand, InputDuringARunReachesNoHandlerAndChangesNothing)
{
    const struct {
        const char* pszWhat;
        int nRecords;
        const char* pszFieldOther;  // null: Comma, the one-pass path
    } cases[] = {{"one pass", 20000, nullptr}, {"record by record", 300, ",\""}};
    const std::string strOther = WriteFile("other.csv", "x,y\n");
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(strOther))});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::string strRecords;
        for (int i = 1; i <= c.nRecords; ++i) {
            strRecords += "n" + std::to_string(i);
            for (int f = 2; f <= 20; ++f)
                strRecords += ",f" + std::to_string(f) + "r" + std::to_string(i);
            strRecords += "\n";
        }
        Edit(IDC_IMPORT_PATH)->clear();
        OpenAndMap(strRecords);
        if (c.pszFieldOther) {
            Choose(IDC_FIELD_DELIM, "Other");
            Edit(IDC_FIELD_DELIM_OTHER)->setText(c.pszFieldOther);
        }
        const std::string strOut = Path("during.qf");
        m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
        const int nLists[] = {IDC_FIELD_DELIM, IDC_RECORD_DELIM, IDC_FORMAT, IDC_DOC_TYPE};
        std::vector<QWidget*> targets = {Bar(), m_pDlg->GetWindow()};
        for (int nId : nLists)
            targets.push_back(Combo(nId));
        std::vector<QString> listsBefore;
        for (int nId : nLists)
            listsBefore.push_back(Combo(nId)->currentText());
        CInputCount counter;
        for (QWidget* pTarget : targets)
            pTarget->installEventFilter(&counter);

        QWidget* pWindow = m_pDlg->GetWindow();
        QPoint background(2, 2);
        while (pWindow->childAt(background) && background.y() < pWindow->height())
            background += QPoint(0, 3);
        ASSERT_EQ(pWindow->childAt(background), nullptr);
        const auto post = [](QWidget* pTarget, QEvent* pEvent) { QCoreApplication::postEvent(pTarget, pEvent); };
        int nBatches = 0;
        m_nTurns = 0;
        m_seen.clear();
        OnEveryTurn([&](int nTurn) {
            if (nTurn < 5 || nTurn >= 10 || !m_pDlg->m_dlgProgress.HasWindow())
                return;
            ++nBatches;
            for (QWidget* pTarget : targets) {
                const QPointF at(4, 4);
                post(pTarget, new QWheelEvent(at, pTarget->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
            }
            const QPointF at(background);
            const QPointF global = pWindow->mapToGlobal(at);
            post(pWindow, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::RightButton,
                                          Qt::RightButton, Qt::NoModifier));
            post(pWindow, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::RightButton,
                                          Qt::NoButton, Qt::NoModifier));
            post(pWindow, new QContextMenuEvent(QContextMenuEvent::Mouse, background, global.toPoint()));
            post(pWindow, new QDragEnterEvent(background, Qt::CopyAction, &dropped, Qt::NoButton, Qt::NoModifier));
            post(pWindow, new QDropEvent(at, Qt::CopyAction, &dropped, Qt::NoButton, Qt::NoModifier));
        });
        Convert();

        EXPECT_EQ(nBatches, 5) << "all input came while the run was under way";
        EXPECT_EQ(counter.m_nEvents, 0) << "input reached a window during the run";
        for (QWidget* pTarget : targets)
            pTarget->removeEventFilter(&counter);
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].strCaption, "Conversion Complete");
        EXPECT_EQ(Text(IDC_IMPORT_PATH), m_strImport);
        for (std::size_t i = 0; i < std::size(nLists); ++i)
            EXPECT_EQ(Combo(nLists[i])->currentText(), listsBefore[i]);

        const std::string strCliOut = Path("cli.qf");
        QStringList args = {"convert", QString::fromStdString(m_strImport), "--record-delim", "LF",
                            "--map", "1=To:Name", "--map", "3=To:AddressLn1", "--map", "2=To:Name",
                            "--output", QString::fromStdString(strCliOut), "--quiet"};
        args << "--field-delim" << (c.pszFieldOther ? "Other" : "Comma");
        if (c.pszFieldOther)
            args << "--field-other" << c.pszFieldOther;
        QProcess cli;
        cli.start(QF_CLI, args);
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const std::string strDoc = ReadFile(strOut);
        EXPECT_EQ(std::count(strDoc.begin(), strDoc.end(), '/'), c.nRecords + 1) << "every body";
        EXPECT_TRUE(ReadFile(strCliOut) == strDoc) << "the document differs from the command line's";
    }
}

TEST_F(ConvertCommand, AnOutputThatCannotBeOpenedShowsTheErrorThenRestoresTheDialog)
{
    OpenAndMap(PEOPLE);
    const std::string strOut = Path("missing/out.qf");
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
    Button(IDC_NEXT)->click();  // the run and its end go back to record 1
    Convert();

    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText,
              "An Error Occured During Export\ncannot open output '" + strOut + "': No such file or directory");
    EXPECT_EQ(m_seen[0].strCaption, "Error!");
    EXPECT_EQ(m_seen[0].nType, MB_ICONERROR);
    EXPECT_TRUE(m_seen[0].bMainIconic) << "the error shows before the dialog is restored";
    EXPECT_FALSE(m_seen[0].bProgressOpen);
    ExpectBackAtRecordOne("1 of 3", "Ada");
}

// A typed Export To naming a FIFO: with a program reading it the document goes there whole; with
// nothing reading it the run fails at once instead of hanging the window in the open; a reader
// that goes away during the run makes a write error, not a program killed by the broken pipe. (A
// reader drains the FIFO after a generous bound so that a hang ends.)
TEST_F(ConvertCommand, AnExportToFifoIsWrittenWhileReadAndFailsWithoutAReader)
{
    enum class READER { Stays, Goes, None };
    struct CASE {
        const char* pszName;
        READER reader;
        std::string strBox;
    };
    OpenAndMap(PEOPLE);
    const std::string strFifo = Path("out.fifo");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strFifo);
    const CASE cases[] = {
        {"a reader", READER::Stays, "Complete\n" + strFifo},
        {"a reader that goes", READER::Goes,
         "An Error Occured During Export\nwrite error on '" + strFifo + "': Broken pipe"},
        {"no reader", READER::None,
         "An Error Occured During Export\noutput '" + strFifo + "' is a pipe that nothing reads"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_seen.clear();
        // The whole document fits the pipe's buffer, so the run never waits for the reader.
        int fdRead = c.reader == READER::None ? -1 : ::open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (c.reader == READER::Goes)
            OnEveryTurn([&](int) { fdRead = fdRead >= 0 ? ::close(fdRead), -1 : -1; });
        std::promise<void> converted;
        std::atomic<bool> bHung = false;
        std::thread watchdog([&, done = converted.get_future()] {
            if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
                return;
            bHung = true;
            const int fd = ::open(strFifo.c_str(), O_RDONLY);
            for (char buffer[4096]; ::read(fd, buffer, sizeof buffer) > 0;) {
            }
            ::close(fd);
        });
        Convert();
        m_pTurnTimer.reset();
        converted.set_value();
        watchdog.join();

        EXPECT_FALSE(bHung) << "the open waited for a reader";
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].strText, c.strBox);
        if (c.reader == READER::Stays) {
            std::string strDoc(PEOPLE_DOCUMENT.size() + 1, '\0');
            strDoc.resize(std::max<ssize_t>(0, ::read(fdRead, strDoc.data(), strDoc.size())));
            ::close(fdRead);
            EXPECT_EQ(strDoc, PEOPLE_DOCUMENT);
        }
        ExpectBackAtRecordOne("1 of 3", "Ada");
    }
}

// Two conversions onto one typed name at once (a second window, the command line) would mix
// their documents: while another run writes the file, Convert fails and leaves it whole.
TEST_F(ConvertCommand, AnExportToThatAnotherRunWritesIsLeftToIt)
{
    OpenAndMap(PEOPLE);
    const std::string strOut = WriteFile("shared.qf", "the other run's document");
    const int fdOther = ::open(strOut.c_str(), O_WRONLY);
    ASSERT_EQ(::flock(fdOther, LOCK_EX), 0);
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
    Convert();

    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText,
              "An Error Occured During Export\noutput '" + strOut + "' is being written by another conversion");
    EXPECT_EQ(ReadFile(strOut), "the other run's document");
    ExpectBackAtRecordOne("1 of 3", "Ada");

    ::close(fdOther);
    m_seen.clear();
    Convert();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strCaption, "Conversion Complete");
    EXPECT_EQ(ReadFile(strOut), PEOPLE_DOCUMENT);
}

// A document removed or replaced under its name during the run is not there when the run ends:
// no "Complete" for it, and whatever holds the name now is left alone.
TEST_F(ConvertCommand, ADocumentRemovedOrReplacedDuringTheRunIsNotReportedComplete)
{
    std::string strRecords;
    for (int i = 1; i <= 20000; ++i)
        strRecords += "n" + std::to_string(i) + ",s,a\n";
    OpenAndMap(strRecords);
    const std::string strOut = Path("moved.qf");
    const std::string strOther = WriteFile("other.txt", "another file");
    // The document is written beside its name until the run ends: removing that file removes
    // the document; a file that takes the name meanwhile keeps it.
    const auto removeBeside = [&] {
        const QDir dir(m_dir.path());
        for (const QString& strName : dir.entryList({".moved.qf.*"}, QDir::Hidden | QDir::Files))
            std::remove(dir.filePath(strName).toStdString().c_str());
    };
    const struct {
        const char* pszName;
        std::function<void()> change;
        bool bOtherThere;
        const char* pszWhat;
    } cases[] = {
        {"removed", removeBeside, false, "' was removed or replaced during the conversion"},
        {"replaced", [&] { std::rename(strOther.c_str(), strOut.c_str()); }, true,
         "' was created by another program during the conversion"},
    };
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_seen.clear();
        m_nTurns = 0;
        OnEveryTurn([&](int nTurn) {
            if (nTurn == 50)
                c.change();
        });
        Convert();

        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].strText, "An Error Occured During Export\noutput '" + strOut + c.pszWhat);
        EXPECT_EQ(ReadFile(strOut), c.bOtherThere ? "another file" : "");
        ExpectBackAtRecordOne("1 of 20000", "n1");
    }
}

// An Export To that names an existing file through a link: a run that fails part-way leaves the
// file as it was; a complete run replaces the file the link leads to, keeping the link and the
// file's mode.
TEST_F(ConvertCommand, AnExistingExportToIsReplacedOnlyByARunThatSucceeds)
{
    std::string strRecords;
    for (int i = 1; i <= 60000; ++i)  // more than the run reads at once: the cut lies ahead
        strRecords += "n" + std::to_string(i) + "," + std::string(50, 's') + ",a\n";
    OpenAndMap(strRecords);
    const std::string strOut = WriteFile("kept.qf", "an older document\n");
    ASSERT_EQ(::chmod(strOut.c_str(), 0640), 0);
    const std::string strLink = Path("link.qf");
    ASSERT_EQ(::symlink(strOut.c_str(), strLink.c_str()), 0);
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strLink);
    OnEveryTurn([&](int nTurn) {
        if (nTurn == 50)
            ::truncate(m_strImport.c_str(), 1000);
    });
    Convert();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText,
              "An Error Occured During Export\nimport file '" + m_strImport + "' changed during the conversion");
    EXPECT_TRUE(ReadFile(strOut) == "an older document\n");

    WriteFile("people.csv", strRecords);
    m_pTurnTimer.reset();
    m_seen.clear();
    Convert();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strCaption, "Conversion Complete");
    const std::string strDoc = ReadFile(strOut);
    EXPECT_EQ(strDoc.rfind(HEADER + "<BODY>", 0), 0u);
    EXPECT_EQ(strDoc.substr(strDoc.size() - TRAILER.size()), TRAILER);
    struct stat st {};
    ASSERT_EQ(::lstat(strLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(strOut.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A typed Export To naming a file that cannot be written gets Save As's refusal before anything
// is opened (also for root, who could write it): the file and the dialog stay as they were.
TEST_F(ConvertCommand, AReadOnlyExportToIsRefusedAsSaveAsRefusesIt)
{
    OpenAndMap(PEOPLE);
    const std::string strOut = WriteFile("kept.qf", "keep");
    QFile::setPermissions(QString::fromStdString(strOut), QFile::ReadOwner | QFile::ReadUser);
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
    Convert();

    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].strText, "An Error Occured During Export\nThe file is read-only: " + strOut);
    EXPECT_EQ(m_seen[0].strCaption, "Error!");
    EXPECT_FALSE(m_seen[0].bMainIconic);
    EXPECT_FALSE(m_seen[0].bProgressOpen);
    EXPECT_EQ(ReadFile(strOut), "keep");
    QFile::setPermissions(QString::fromStdString(strOut), QFile::ReadOwner | QFile::WriteOwner);
}

// After Convert the preview shows field 1 and the field scroll bar stands at its top, so the
// next arrow click moves on from field 1.
TEST_F(ConvertCommand, TheScrollBarFollowsTheFirstFieldShown)
{
    std::string strWide;
    for (int nField = 1; nField <= 20; ++nField)
        strWide += (nField > 1 ? "," : "") + std::string("f") + std::to_string(nField);
    OpenAndMap(strWide + "\n" + strWide + "\nshort,record\n");
    m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, Path("wide.qf"));
    m_pDlg->OnVScroll(SB_BOTTOM, 0, Bar());
    ASSERT_EQ(Bar()->value(), 8);
    ASSERT_EQ(Text(IDC_FIELD_DATA1), "f9");

    Convert();
    EXPECT_EQ(m_pDlg->m_nFirstField, 1);
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "f1");
    EXPECT_EQ(Bar()->value(), 0);
    m_pDlg->OnVScroll(SB_LINEDOWN, 0, Bar());
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "f2");

    // A record with fewer fields clamps the first field: the bar follows it there too.
    m_pDlg->OnVScroll(SB_BOTTOM, 0, Bar());
    m_pDlg->OnNext();
    m_pDlg->OnNext();
    m_pDlg->OnNext();
    EXPECT_EQ(m_pDlg->m_nFirstField, 2);
    EXPECT_EQ(Bar()->value(), 1);
}

// The import path changed after the mapping and names no file with content: the converter
// still holds the earlier file's stream, which must not be converted under the new name.
TEST_F(ConvertCommand, AStaleImportPathConvertsNothing)
{
    OpenAndMap(PEOPLE);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    struct CASE {
        std::string strPath, strReason;
    };
    const std::string strMissing = m_strImport + "x";
    const std::string strEmpty = WriteFile("empty.csv", "");
    const CASE cases[] = {
        {strMissing, "cannot open import file '" + strMissing + "': No such file or directory"},
        {strEmpty, "import file '" + strEmpty + "' is empty"},
        {m_dir.path().toStdString(), "cannot open import file '" + m_dir.path().toStdString() + "': Is a directory"},
        {"", "no import file is given"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.strPath);
        m_seen.clear();
        m_pDlg->SetDlgItemText(IDC_IMPORT_PATH, c.strPath);
        Convert();
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].strText, "An Error Occured During Export\n" + c.strReason);
        EXPECT_EQ(m_seen[0].strCaption, "Error!");
        EXPECT_EQ(m_seen[0].nType, MB_ICONERROR);
        EXPECT_FALSE(m_seen[0].bMainIconic);
        EXPECT_FALSE(m_seen[0].bProgressOpen);
    }
    QStringList after = QDir(m_dir.path()).entryList(QDir::Files);
    after.removeAll("empty.csv");
    EXPECT_EQ(after, before) << "no document was written";
}

// In the program the main dialog runs modally while the export runs inside it; a press on the
// progress window or on the main dialog must still reach the user-interface turn.
TEST_F(ConvertCommand, APressCancelsWhileTheMainDialogRunsModally)
{
    QWidget* pMain = m_pDlg->GetWindow();
    pMain->hide();
    pMain->setWindowModality(Qt::ApplicationModal);
    pMain->show();
    for (QWidget* (*target)(CConvertDlg&) : {
             +[](CConvertDlg& d) { return d.m_dlgProgress.GetDlgItem(IDCANCEL); },
             +[](CConvertDlg& d) { return d.GetDlgItem(IDC_NEXT); },
         }) {
        m_pDlg->m_dlgProgress.Begin(10);
        m_pDlg->m_dlgProgress.ShowWindow(SW_SHOWNORMAL);
        {
            CUserInterfaceTurn::CancelWatch watch;
            QWidget* pTarget = target(*m_pDlg);
            // Through the window, as the window system delivers it (and modality filters it).
            QTest::mousePress(pTarget->window()->windowHandle(), Qt::LeftButton, {},
                              pTarget->mapTo(pTarget->window(), QPoint(3, 3)));
        }
        EXPECT_TRUE(m_pDlg->UserInterfaceTurn());
        m_pDlg->m_dlgProgress.End();
    }
    pMain->hide();
    pMain->setWindowModality(Qt::NonModal);
}

TEST(ProgressDlg, ShowsARangeOfAnySizeAndPutsTheLastReportOnScreen)
{
    CProgressDlg dlg(g_dlgProgress);
    dlg.Begin(100000);
    ASSERT_TRUE(dlg.HasWindow());
    QWidget* pWindow = dlg.GetWindow();
    EXPECT_FALSE(pWindow->isVisible()) << "created hidden";
    EXPECT_EQ(pWindow->parentWidget(), nullptr) << "stays up while the main dialog is minimised";
    EXPECT_FALSE(pWindow->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(pWindow->windowTitle(), "Converting File ...");
    EXPECT_EQ(dlg.GetBar()->maximum(), 100000);
    EXPECT_EQ(dlg.GetBar()->value(), 0);

    for (int i = 1; i <= 100000; ++i)
        dlg.Report(i, std::to_string(i) + " of 100000");
    EXPECT_EQ(dlg.GetBar()->value(), 100000);
    EXPECT_EQ(dlg.GetText()->text(), "100000 of 100000");
    EXPECT_FALSE(dlg.TakeCancelRequest());

    dlg.End();
    EXPECT_FALSE(dlg.HasWindow());
    dlg.Report(1, "1 of 1");  // no window: nothing to show, nothing breaks
}

TEST(ProgressDlg, ScalesACountBeyondTheBarsIntRange)
{
    const int64_t nCount = int64_t{6} << 31;  // 12,884,901,888 records
    CProgressDlg dlg(g_dlgProgress);
    dlg.Begin(nCount);
    ASSERT_TRUE(dlg.HasWindow());
    const int nMax = dlg.GetBar()->maximum();
    EXPECT_GT(nMax, 1 << 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // past the repaint interval
    dlg.Report(nCount / 2, "6442450944 of 12884901888");
    EXPECT_NEAR(dlg.GetBar()->value(), nMax / 2, 2);
    dlg.Report(nCount, "12884901888 of 12884901888");
    EXPECT_EQ(dlg.GetBar()->value(), nMax);
    EXPECT_EQ(dlg.GetText()->text(), "12884901888 of 12884901888");
    dlg.End();
}

// Each entry of the Format list reads the file as --format does: the preview shows what
// `qfconvert-cli preview --format` shows, the document is the command line's byte for byte, and
// the "Complete" box lists, below the path, the notices the command line writes, one a line,
// with the Format entry named where the command line names its option.
TEST_F(ConvertCommand, EachFormatPreviewsAndConvertsAsTheCommandLineAndListsItsNotices)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without a decoder";
    const std::string strBytes = std::string("J\xc3\xb6rgen,Stra\xc3\x9f" "e,caf\xe9\n") +
                                 "\xe6\x97\xa5,x" + std::string(1, '\0') + "y,\"open\n";
    const struct {
        const char* pszEntry;
        const char* pszFormat;
        const char* pszField1;
    } cases[] = {
        {"ASCII Delimited", "ascii", "Jrgen"},
        {"UTF-8 Delimited", "utf-8", "Jorgen"},
        {"Windows-1252 Delimited", "windows-1252", "JArgen"},
    };
    OpenAndMap(strBytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszEntry);
        Choose(IDC_FORMAT, c.pszEntry);
        const QStringList importArgs = {QString::fromStdString(m_strImport), "--field-delim", "Comma",
                                        "--record-delim", "LF", "--format", c.pszFormat};

        QProcess preview;
        preview.start(QF_CLI, QStringList{"preview"} + importArgs + QStringList{"--json"});
        ASSERT_TRUE(preview.waitForFinished(30000));
        const QJsonArray rows = QJsonDocument::fromJson(preview.readAllStandardOutput()).object()["rows"].toArray();
        ASSERT_EQ(rows.size(), PREVIEW_ROWS);
        std::vector<std::string> cliColumn;
        for (const QJsonValue& row : rows)
            cliColumn.push_back(row.toObject()["data"].toString().toLatin1().toStdString());
        EXPECT_EQ(Text(IDC_FIELD_DATA1), c.pszField1);
        EXPECT_EQ(Column(IDC_FIELD_DATA1), cliColumn);

        const std::string strOut = Path((std::string(c.pszFormat) + ".qf").c_str());
        m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, strOut);
        m_seen.clear();
        Convert();
        EXPECT_EQ(Text(IDC_FORMAT), c.pszEntry) << "the choice stays after the run";

        const std::string strCliOut = Path("cli.qf");
        QProcess cli;
        cli.start(QF_CLI, QStringList{"convert"} + importArgs +
                              QStringList{"--map", "1=To:Name", "--map", "3=To:AddressLn1", "--map",
                                          "2=To:Name", "--output", QString::fromStdString(strCliOut)});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 0);
        EXPECT_TRUE(ReadFile(strCliOut) == ReadFile(strOut)) << "the document differs from the command line's";

        std::string strExpected = "Complete\n" + strOut;
        std::istringstream notes(cli.readAllStandardError().toStdString());
        for (std::string strLine; std::getline(notes, strLine);) {
            strLine = strLine.substr(std::string("qfconvert-cli: ").size());
            for (const auto& [strOption, strEntry] : {std::pair<std::string, std::string>{"--format utf-8", "UTF-8"},
                                                       {"--format windows-1252", "Windows-1252"}})
                if (const auto nAt = strLine.find(strOption); nAt != std::string::npos)
                    strLine.replace(nAt, strOption.size(), "the Format \"" + strEntry + " Delimited\"");
            strExpected += "\n" + strLine;
        }
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].strText, strExpected);
        EXPECT_NE(m_seen[0].strText.find("never closed"), std::string::npos) << "a notice is listed";
    }
}

}  // namespace
