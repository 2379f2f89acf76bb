#include "ConvertDlgFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QProgressBar>
#include <chrono>
#include <map>
#include <thread>

#include "AccessibleNames.h"
#include "FieldType.h"
#include "ResourceData.h"

namespace {

// The main dialog shown and active, so that Tab and the mnemonics reach it as a user's keys do.
class Keyboard : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        ConvertDlgFixture::SetUp();
        m_pDlg->GetWindow()->show();
        m_pDlg->GetWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDlg->GetWindow()));
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Press(int nKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(Focus() ? Focus() : m_pDlg->GetWindow(), static_cast<Qt::Key>(nKey), mods);
    }
    void Pick(int nRow, const char* pszName)
    {
        m_pick = [pszName](CDialog& dlg) {
            for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
                if (std::string(p->pszName) == pszName)
                    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_TYPE_BASE + p->nId))->click();
        };
        Button(IDC_FIELD_NAME1 + nRow)->click();
        m_pick = nullptr;
    }
};

// Tab goes from Previous to the name buttons in field order, passing the read-only field texts
// (a click still focuses them); a screen reader meets the buttons in the same order.
TEST_F(Keyboard, TabReachesTheNamesInFieldOrderPastTheFieldTexts)
{
    Open("1,2,3,4,5,6,7,8,9,10,11,12,13\r\n");
    m_pDlg->SetFocusTo(IDC_PREVIOUS);
    std::vector<int> order;
    for (int i = 0; i < PREVIEW_ROWS + 1; ++i) {
        Press(Qt::Key_Tab);
        order.push_back(m_pDlg->GetDlgCtrlID(Focus()));
    }
    std::vector<int> expected;
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        expected.push_back(IDC_FIELD_NAME1 + r);
    expected.push_back(IDC_HEADINGS);  // the controls below the preview come next
    EXPECT_EQ(order, expected);

    QTest::mouseClick(Edit(IDC_FIELD_DATA1 + 4), Qt::LeftButton);
    EXPECT_EQ(Focus(), Edit(IDC_FIELD_DATA1 + 4));
    EXPECT_EQ(Button(IDC_FIELD_NAME1 + 4)->accessibleDescription(), "5");

    QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(m_pDlg->GetWindow());
    int nLast = -1;
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const int nIndex = pWindow->indexOfChild(QAccessible::queryAccessibleInterface(Button(IDC_FIELD_NAME1 + r)));
        EXPECT_GT(nIndex, nLast) << "name button " << r + 1;
        nLast = nIndex;
    }
}

// Every labelled control and every button has its own mnemonic; Alt with a letter that is none
// types nothing and leaves the focus where it was.
TEST_F(Keyboard, EveryLabelledControlAndButtonHasItsOwnMnemonic)
{
    Open("a,b,c\r\nd,e,f\r\n");
    const std::map<QChar, int> expected = {
        {'I', IDC_IMPORT_PATH}, {'F', IDC_FORMAT},    {'B', ID_FILE_OPEN},       {'L', IDC_FIELD_DELIM},
        {'R', IDC_RECORD_DELIM}, {'E', IDC_EXPORT_PATH}, {'D', IDC_DOC_TYPE},    {'S', ID_FILE_SAVE},
        {'C', IDOK},            {'O', IDCANCEL},     {'H', ID_HELP},            {'N', IDC_NEXT},
        {'P', IDC_PREVIOUS},    {'Q', IDC_FIELD_NAME1},  {'G', IDC_HEADINGS},       {'K', IDC_SKIP},
        {'M', IDC_OPEN_MAPPING}, {'V', IDC_SAVE_MAPPING}, {'A', IDC_CLEAR_MAPPING},
    };
    std::map<QChar, int> found;
    for (QWidget* pControl : m_pDlg->GetWindow()->findChildren<QWidget*>()) {
        QString strText;
        QWidget* pTarget = pControl;
        if (auto* pLabel = qobject_cast<QLabel*>(pControl); pLabel && pLabel->buddy() &&
                                                             pLabel->buddy()->focusPolicy() != Qt::NoFocus) {
            strText = pLabel->text();
            pTarget = pLabel->buddy();
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pControl)) {
            strText = pButton->text();
        }
        const int nOwnId = m_pDlg->GetDlgCtrlID(pControl);
        if (strText.isEmpty() || (nOwnId >= IDC_FIELD_NUMBER1 && nOwnId < IDC_FIELD_NAME1 + PREVIEW_ROWS))
            continue;  // the rows' numbers and names show the file's fields
        const int nId = m_pDlg->GetDlgCtrlID(pTarget);
        const QKeySequence key = QKeySequence::mnemonic(strText);
        if (key.isEmpty()) {
            ADD_FAILURE() << "no mnemonic: " << strText.toStdString() << " (" << nId << ")";
            continue;
        }
        const QChar letter = QChar(key[0].key());
        EXPECT_EQ(found.count(letter), 0u) << "twice: " << QString(letter).toStdString();
        found[letter] = nId;
    }
    EXPECT_EQ(found, expected);

    // A mnemonic moves the focus to a list or edit; on Next it presses the button.
    for (const auto& [letter, nId] : std::map<QChar, int>{{'I', IDC_IMPORT_PATH}, {'Q', IDC_FIELD_NAME1},
                                                           {'L', IDC_FIELD_DELIM}, {'E', IDC_EXPORT_PATH}}) {
        Press(letter.unicode(), Qt::AltModifier);
        EXPECT_EQ(m_pDlg->GetDlgCtrlID(Focus()), nId) << QString(letter).toStdString();
    }
    QTest::qWait(300);
    EXPECT_EQ(m_nPickerRuns, 0) << "the names' mnemonic focuses the first, it does not press it";
    Press('N', Qt::AltModifier);
    for (int i = 0; i < 50 && Text(IDC_FIELD_DATA1) != "d"; ++i)
        QTest::qWait(20);  // a mnemonic presses its button as a click that is seen going down
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "d");

    m_pDlg->SetFocusTo(IDC_EXPORT_PATH);
    for (char c : {'x', 'z', 'j', '1'})
        QTest::keyClick(Focus(), c, Qt::AltModifier);
    EXPECT_EQ(Text(IDC_EXPORT_PATH), "");
    EXPECT_EQ(Focus(), Edit(IDC_EXPORT_PATH));
}

// Escape closes the window at once while no field has a name; once one has, it asks, and No (the
// default) keeps the window and its names, also right after the picker was closed with Escape.
TEST_F(Keyboard, EscapeAsksBeforeTheFieldNamesAreLost)
{
    struct CASE {
        const char* pszCase;
        bool bNamed;
        bool bPickerFirst;
        int nAnswer;
        bool bClosed;
    } const cases[] = {
        {"nothing named", false, false, IDNO, true},
        {"named, No", true, false, IDNO, false},
        {"named, Escape in the picker then in the window, No", true, true, IDNO, false},
        {"named, Yes", true, false, IDYES, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszCase);
        TearDown();
        SetUp();
        Open("a,b,c\r\n");
        if (c.bNamed)
            Pick(1, "To:Name");
        std::vector<UINT> asked;
        CMessageBox::SetHook([&](const CMessageBox::BOX& box) {
            asked.push_back(box.nType);
            EXPECT_EQ(box.strText, "Close QFConvert? The field names you gave are lost.");
            return c.nAnswer;
        });
        if (c.bPickerFirst) {
            m_pick = [](CDialog& dlg) { QTest::keyClick(dlg.GetWindow(), Qt::Key_Escape); };
            Button(IDC_FIELD_NAME1)->click();
        }
        m_pDlg->SetFocusTo(IDC_IMPORT_PATH);
        QTest::keyClick(Edit(IDC_IMPORT_PATH), Qt::Key_Escape);
        EXPECT_EQ(asked, c.bNamed ? std::vector<UINT>{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2} : std::vector<UINT>{});
        EXPECT_EQ(m_pDlg->GetWindow()->isVisible(), !c.bClosed);
        if (!c.bClosed) {
            EXPECT_EQ(Text(IDC_FIELD_NAME1 + 1), "To:Name");
        }
    }
}

// The bar's accessible name is its text with the digits grouped, renamed at most twice a second
// (and at the end), so a screen reader is not flooded.
TEST(ProgressName, ChangesAFewTimesASecondWithGroupedDigits)
{
    struct {
        const char* pszText;
        const char* pszGrouped;
    } const groups[] = {{"1 of 999", "1 of 999"}, {"1000 of 100000", "1,000 of 100,000"},
                        {"9223372036854775807", "9,223,372,036,854,775,807"}, {"", ""}, {"a12345b", "a12,345b"}};
    for (const auto& g : groups)
        EXPECT_EQ(CProgressDlg::Grouped(g.pszText), g.pszGrouped) << g.pszText;

    CProgressDlg dlg(g_dlgProgress);
    dlg.Begin(100000);
    ASSERT_TRUE(dlg.HasWindow());
    int nNames = 0;
    QString strLast = dlg.GetBar()->accessibleName();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 100000; ++i) {
        dlg.Report(i, std::to_string(i) + " of 100000");
        if (i % 1000 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (dlg.GetBar()->accessibleName() != strLast) {
            ++nNames;
            strLast = dlg.GetBar()->accessibleName();
        }
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(nNames, 2 * dSeconds + 2);
    EXPECT_EQ(strLast, "100,000 of 100,000");
    EXPECT_EQ(dlg.GetText()->text(), "100000 of 100000");
    dlg.End();
}

}  // namespace
