/*
 * Ends a modal run of the main dialog in four ways and checks that each returns IDCANCEL and
 * leaves no window, converter, mapping or open descriptor behind. A CModalRunner hook plays the
 * user, so it must be set before DoModal. A second test posts mouse presses and checks which of
 * them CUserInterfaceTurn::Take counts as a cancel.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <fstream>

#include "ConvertApp.h"
#include "FieldType.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "Resource.h"
#include "UserInterfaceTurn.h"

namespace {

// Two counts are compared, so descriptors the process holds anyway cancel out. QDir::System is
// needed to list entries such as sockets and pipes.
int OpenDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

// Runs the main dialog modally as the program does; inside the run the user opens a file,
// names a field and then ends the dialog in one of the ways a user can.
TEST(ConvertDlgLifeCycle, EveryWayOfClosingEndsTheRunAndFreesTheConverter)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("in.txt");
    std::ofstream(strPath.toStdString(), std::ios::binary) << "a,b\r\n";

    struct CASE {
        const char* pszWay;
        std::function<void(CConvertDlg&)> close;
    } const cases[] = {
        {"Close button", [](CConvertDlg& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDCANCEL))->click(); }},
        {"Escape, asked and answered Yes", [](CConvertDlg& d) {
             int nAsked = 0;
             // The hook holds a reference to the local nAsked, so it is cleared before this lambda
             // returns.
             CMessageBox::SetHook([&nAsked](const CMessageBox::BOX&) { return ++nAsked, IDYES; });
             QTest::keyClick(d.GetWindow(), Qt::Key_Escape);
             CMessageBox::SetHook({});
             EXPECT_EQ(nAsked, 1) << "a field has a name";
         }},
        {"system menu Close", [](CConvertDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
        {"close box", [](CConvertDlg& d) { d.GetWindow()->close(); }},
    };
    for (const CASE& c : cases) {
        // Counted before the dialog exists, so an equal count after the run means whatever the run
        // opened is closed again.
        const int nDescriptors = OpenDescriptors();
        CConvertDlg dlg;
        theApp.m_pConvertDlg = &dlg;
        theApp.m_pMainWnd = &dlg;
        bool bMappedInside = false;
        // The same hook serves both dialogs: clicking the name button below starts the picker's
        // run, which re-enters it with another address.
        CModalRunner::SetHook([&](CDialog& run) {
            if (&run != &dlg) {  // the picker: choose "Date"
                qobject_cast<QPushButton*>(run.GetDlgItem(IDC_FIELD_TYPE_BASE + 1))->click();
                return;
            }
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_IMPORT_PATH))->setText(strPath);
            qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_NAME1))->click();
            // Read before closing, since the list is empty and the converter null once DoModal
            // returns.
            bMappedInside = dlg.m_mapList.size() == 1 && dlg.m_pConverter->GetImportFile() != nullptr;
            c.close(dlg);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.pszWay;
        EXPECT_TRUE(bMappedInside) << c.pszWay;
        EXPECT_FALSE(dlg.HasWindow()) << c.pszWay;
        EXPECT_EQ(dlg.m_pConverter, nullptr) << c.pszWay;
        EXPECT_TRUE(dlg.m_mapList.empty()) << c.pszWay;
        EXPECT_EQ(OpenDescriptors(), nDescriptors) << c.pszWay << ": the import stream is closed";
        CModalRunner::SetHook({});
        // The dialog lives on this iteration's stack, so the application must not keep its
        // address.
        theApp.m_pConvertDlg = nullptr;
        theApp.m_pMainWnd = nullptr;
    }
}

TEST(UserInterfaceTurn, ALeftPressInAWindowIsTakenAsTheCancel)
{
    QWidget window;
    QPushButton* pButton = new QPushButton("Cancel", &window);
    window.show();
    int nPressed = 0;
    QObject::connect(pButton, &QPushButton::pressed, [&] { ++nPressed; });

    struct CASE {
        Qt::MouseButton button;
        bool bCancel;
    } const cases[] = {{Qt::LeftButton, true}, {Qt::RightButton, false}};
    for (const CASE& c : cases) {
        const QPointF pos(5, 5);
        // Posted, not sent, so the press waits in the queue for Take; the queue owns the event and
        // deletes it.
        QCoreApplication::postEvent(pButton, new QMouseEvent(QEvent::MouseButtonPress, pos, pButton->mapToGlobal(pos),
                                                             c.button, c.button, Qt::NoModifier));
        EXPECT_EQ(CUserInterfaceTurn::Take(), c.bCancel) << c.button;
        EXPECT_FALSE(CUserInterfaceTurn::Take()) << "a cancel is taken once";
    }
    EXPECT_EQ(nPressed, 0);
    // Outside a turn the press reaches the button.
    QTest::mousePress(pButton, Qt::LeftButton);
    EXPECT_EQ(nPressed, 1);
}

}  // namespace
