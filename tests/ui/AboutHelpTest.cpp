/*
 * Checks the About box and the help window through the running dialogs. The About tests send
 * system commands to the main dialog or run the box modally, with m_pick acting on it while it is
 * open. The help tests press the Help button and find the viewer among the application's top-level
 * windows, or build a viewer directly to check its opening size and the places where its page is
 * looked for.
 */
#include "ConvertDlgFixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include "AboutDlg.h"
#include "HelpViewer.h"
#include "QFVersion.h"

namespace {

using AboutBox = ConvertDlgFixture;

// Every system command whose bits 4 to 15 read IDM_ABOUTBOX opens the About box; others go to
// the standard handling.
TEST_F(AboutBox, OpensForTheAboutCommandWhateverItsLowFourBits)
{
    struct CASE {
        UINT nID;
        bool bAbout;
    };
    // Bits 0 to 3 and those above 15 do not count: 0x10012 & 0xFFF0 is 0x0010, the same command as
    // 0x0010 itself, while 0x0020 is another.
    const CASE cases[] = {
        {0x0010, true}, {0x0015, true}, {0x001F, true}, {0x10012, true},
        {0x0020, false}, {0x0000, false}, {SC_RESTORE, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nID);
        // Starts each case from zero, so that one box opened by an earlier command cannot pass for
        // this one.
        m_nPickerRuns = 0;
        m_pDlg->SendMessage(WM_SYSCOMMAND, c.nID);
        EXPECT_EQ(m_nPickerRuns, c.bAbout ? 1 : 0);
    }
    m_pDlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(m_pDlg->IsIconic()) << "other commands do what they do for any window";
}

TEST_F(AboutBox, ShowsNameVersionNoticeAndPurposeAndEndsInTheStandardWays)
{
    struct CASE {
        const char* pszWay;
        std::function<void(CDialog&)> close;
        int nResult;
    };
    // The button and Enter must give IDOK, Escape and the window's close box IDCANCEL, so a caller
    // can't tell the last two apart.
    const CASE cases[] = {
        {"OK", [](CDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->click(); }, IDOK},
        {"Enter", [](CDialog& d) { QTest::keyClick(d.GetWindow(), Qt::Key_Return); }, IDOK},
        {"Escape", [](CDialog& d) { QTest::keyClick(d.GetWindow(), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CDialog& d) { d.GetWindow()->close(); }, IDCANCEL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszWay);
        // What the box shows is copied into these while it is open, because its window is gone
        // once DoModal returns.
        QStringList texts;
        QString strCaption;
        bool bOwned = false;
        // Set before DoModal, which blocks until the box ends; the callback must therefore close
        // the box as its last act.
        m_pick = [&](CDialog& dlg) {
            strCaption = dlg.GetWindow()->windowTitle();
            // Labels without text are passed over, so the list compared below holds just the words
            // shown, in the order the labels are found.
            for (const QLabel* pLabel : dlg.GetWindow()->findChildren<QLabel*>())
                if (!pLabel->text().isEmpty())
                    texts << pLabel->text();
            bOwned = dlg.GetWindow()->parentWidget() == m_pDlg->GetWindow();
            c.close(dlg);
        };
        CAboutDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.nResult);
        EXPECT_FALSE(dlg.HasWindow());
        EXPECT_EQ(strCaption, "About QFConvert");
        EXPECT_EQ(texts, QStringList({"QFConvert Version 1.0 Beta 2", "Copyright (C) 2026 QFConvert",
                                      "QF Convert will take an ASCII delimited file and convert it to "
                                      "a format that Quillfern can easily import."}));
        EXPECT_TRUE(bOwned) << "owned by the main dialog";
        // The box's own text follows the build's version.
        EXPECT_EQ(texts.value(0).toStdString(), std::string("QFConvert Version ") + QF_VERSION_TEXT);
    }
}

CHelpViewer* OpenViewer()
{
    // A closed viewer can live on as a hidden window, so only a visible one counts as open; null
    // means that none is showing.
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        if (auto* pViewer = dynamic_cast<CHelpViewer*>(pWindow); pViewer && pViewer->isVisible())
            return pViewer;
    return nullptr;
}

using HelpCommand = ConvertDlgFixture;

TEST_F(HelpCommand, OpensTheHelpPageInOneViewerWindow)
{
    Button(ID_HELP)->click();
    CHelpViewer* pViewer = OpenViewer();
    ASSERT_NE(pViewer, nullptr);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(pViewer->windowTitle(), "QFConvert Help");
    EXPECT_EQ(pViewer->Browser()->documentTitle(), "QFConvert Help");
    EXPECT_TRUE(pViewer->Browser()->toPlainText().contains("qfconvert-cli convert"));
    // At its opening size the page needs no horizontal scrolling: its widest lines fit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pViewer));
    EXPECT_GE(pViewer->width(), 640);
    EXPECT_GE(pViewer->Browser()->viewport()->width(), pViewer->PageMinimumWidth());
    EXPECT_FALSE(pViewer->Browser()->horizontalScrollBar()->isVisible());

    // Closing must only hide the viewer: the pointer is compared after the second click, and a
    // newly made window would differ.
    pViewer->close();
    Button(ID_HELP)->click();
    EXPECT_EQ(OpenViewer(), pViewer) << "the same window comes back";
}

// At a large font the window opens tall enough for as many lines of the page as at the usual
// one, as far as the screen allows.
TEST(HelpPage, OpensTallEnoughForItsLinesAtALargeFont)
{
    for (const int nPixels : {12, 20, 40}) {
        SCOPED_TRACE(nPixels);
        CHelpViewer viewer;
        QFont font = viewer.font();
        // The font is set before the page is shown, since the opening size has to follow from it.
        font.setPixelSize(nPixels);
        viewer.setFont(font);
        ASSERT_TRUE(viewer.ShowPage(CHelpViewer::FindHelpPage()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        const int nScreen = viewer.screen()->availableGeometry().height();
        // This is a height in pixels, not a number of lines: the line count times the spacing of
        // the browser's own font.
        const int nLines = CHelpViewer::PAGE_LINES * viewer.Browser()->fontMetrics().lineSpacing();
        // Either the lines fit, or the window is as tall as the screen lets it be.
        EXPECT_TRUE(viewer.Browser()->viewport()->height() >= nLines || viewer.height() == nScreen)
            << viewer.Browser()->viewport()->height() << " for " << nLines << ", screen " << nScreen;
        EXPECT_LE(viewer.height(), nScreen);
        // The floor of 560 pixels gives way on a smaller screen: with 480 available, 480 is
        // enough.
        EXPECT_GE(viewer.height(), std::min(560, nScreen));
    }
}

TEST(HelpPage, IsLookedForBesideTheProgramThenUnderShare)
{
    const QStringList candidates = CHelpViewer::HelpPageCandidates("/opt/qf/bin");
    // Stops before the indexing below if there are too few entries; further candidates may follow
    // these three. Their order matters, as the page beside the program comes first, then those
    // under the share directory next to bin.
    ASSERT_GE(candidates.size(), 3);
    EXPECT_EQ(candidates[0], "/opt/qf/bin/help.html");
    EXPECT_EQ(candidates[1], "/opt/qf/share/qfconvert/help.html");
    EXPECT_EQ(candidates[2], "/opt/qf/share/doc/qfconvert/help.html");

    CHelpViewer viewer;
    // A page that can't be loaded is reported by the result, and no empty window is left on the
    // screen.
    EXPECT_FALSE(viewer.ShowPage("/no/such/help.html"));
    EXPECT_FALSE(viewer.isVisible());
}

}  // namespace
