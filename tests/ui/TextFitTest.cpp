#include "ConvertDlgFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "AboutDlg.h"
#include "GroupFrame.h"
#include "ResourceData.h"

namespace {

// What a control's text may be and the room it has, in the control's own font.
struct TEXT_ROOM {
    QString strText;
    QSize room;
    int nFlags;  // Qt::TextWordWrap when the control wraps its text
};

QSize ButtonRoom(QPushButton* pButton)
{
    QStyleOptionButton opt;
    opt.initFrom(pButton);
    opt.text = pButton->text();
    const QRect contents = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, pButton);
    const int nMargin = pButton->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, pButton);
    return {contents.width() - nMargin, contents.height()};
}

QSize ComboRoom(QComboBox* pCombo)
{
    QStyleOptionComboBox opt;
    opt.initFrom(pCombo);
    opt.editable = false;
    const QRect field = pCombo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                        QStyle::SC_ComboBoxEditField, pCombo);
    return field.size();
}

// Every text a control of the main dialog can show, with its room.
std::vector<TEXT_ROOM> TextsOf(QWidget* pControl, const std::vector<QString>& labelTexts)
{
    std::vector<TEXT_ROOM> texts;
    if (auto* pButton = qobject_cast<QPushButton*>(pControl)) {
        texts.push_back({QString(pButton->text()).remove('&'), ButtonRoom(pButton), 0});
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pControl)) {
        for (int i = 0; i < pCombo->count(); ++i)
            texts.push_back({pCombo->itemText(i), ComboRoom(pCombo), 0});
    } else if (auto* pLabel = qobject_cast<QLabel*>(pControl)) {
        const int nFlags = pLabel->wordWrap() ? Qt::TextWordWrap : 0;
        texts.push_back({pLabel->buddy() ? QString(pLabel->text()).remove('&') : pLabel->text(),
                         pLabel->contentsRect().size(), nFlags});
        for (const QString& str : labelTexts)
            texts.push_back({str, pLabel->contentsRect().size(), nFlags});
    } else if (auto* pFrame = dynamic_cast<CGroupFrame*>(pControl)) {
        const QFontMetrics fm(pFrame->font());
        texts.push_back({pFrame->Title(), {pFrame->width() - 2 * fm.averageCharWidth(), fm.height()}, 0});
    }
    return texts;
}

std::vector<QString> LabelTexts(int nId);

// The texts of a dialog's controls that do not fit their room, one line each.
std::vector<std::string> Clipped(const CDialog& dlg)
{
    std::vector<std::string> clipped;
    QWidget* pHost = dlg.GetWindow();  // or the page of a window that scrolls
    if (auto* pScroll = pHost->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
        pHost = pScroll->widget();
    for (QWidget* pControl : pHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        for (const TEXT_ROOM& t : TextsOf(pControl, LabelTexts(dlg.GetDlgCtrlID(pControl)))) {
            if (t.strText.isEmpty())
                continue;
            const QFontMetrics fm(pControl->font());
            const QRect need = fm.boundingRect(QRect(0, 0, t.room.width(), 100000), t.nFlags, t.strText);
            // A line may be a pixel or two taller than a control drawn one line high.
            if (need.width() > t.room.width() || need.height() > t.room.height() + 2)
                clipped.push_back(t.strText.toStdString() + ": needs " + std::to_string(need.width()) + " x " +
                                  std::to_string(need.height()) + ", has " + std::to_string(t.room.width()) +
                                  " x " + std::to_string(t.room.height()));
        }
    }
    return clipped;
}

// The longest texts the engine writes into a label: counts beyond 32 bits in the record label
// (up to 12 digits) and the progress text (up to 19 digits), field numbers up to 4 digits.
const std::vector<QString> RECORD_TEXTS = {"2147483648 of 2147483648", "999999999999 of 999999999999",
                                           "Counting records: 999,999,999,999",
                                           "Counting fields: 999,999,999,999"};
// The note's lines: why the import path is not used, and a cancelled run's document.
const std::vector<QString> NOTE_TEXTS = {"Import From: No such file or directory", "Import From: Permission denied",
                                         "Import From is a folder", "Import From is empty",
                                         "Cancelled: the records written before are in /tmp/out.qf",
                                         "Cancelled: '/tmp/out.qf' is unchanged"};
const std::vector<QString> PROGRESS_TEXTS = {"9223372036854775807 of 9223372036854775807"};
const std::vector<QString> NUMBER_TEXTS = {"9999"};

// The extra texts of the label nId of dlg.
std::vector<QString> LabelTexts(int nId)
{
    if (nId == IDC_RECORD_POS)
        return RECORD_TEXTS;
    if (nId == IDC_PROGRESS_TEXT)
        return PROGRESS_TEXTS;
    if (nId == IDC_NOTE)
        return NOTE_TEXTS;
    if (nId >= IDC_FIELD_NUMBER1 && nId < IDC_FIELD_NUMBER1 + PREVIEW_ROWS)
        return NUMBER_TEXTS;
    return {};
}

using TextFit = ConvertDlgFixture;

// Every window the program shows from a template, at the scale factor and font size this run
// has (ctest also runs it at scale 1.5 and 2, and at 1.25 and 1.5 times the font size).
TEST_F(TextFit, EveryTextOfEveryWindowFitsItsControl)
{
    m_pDlg->m_dlgProgress.Begin(1);
    CAboutDlg about;
    ASSERT_TRUE(about.Create(m_pDlg.get()));
    for (CDialog* pDlg : std::initializer_list<CDialog*>{m_pDlg.get(), &m_pDlg->m_dlgProgress, &about}) {
        const auto clipped = Clipped(*pDlg);
        EXPECT_TRUE(clipped.empty()) << pDlg->GetTemplate().pszCaption << " in "
                                     << pDlg->GetWindow()->font().family().toStdString() << ": "
                                     << ::testing::PrintToString(clipped);
    }
    about.DestroyWindow();
    m_pDlg->m_dlgProgress.End();
}

// The dialogs take the desktop font's size, never below the templates' 8 points, and their
// dialog units follow it, so the windows grow with the font.
TEST_F(TextFit, DialogsTakeTheDesktopFontSize)
{
    const QFont desktop = QApplication::font();
    struct CASE {
        qreal dDesktop;
        qreal dDialog;
    } const cases[] = {{6, 8}, {8, 8}, {10.5, 10.5}, {14, 14}, {20, 20}};
    QSize last;
    for (const CASE& c : cases) {
        QFont font = desktop;
        font.setPointSizeF(c.dDesktop);
        QApplication::setFont(font);
        CAboutDlg about;
        ASSERT_TRUE(about.Create(m_pDlg.get()));
        const QFont shown = about.GetWindow()->font();
        EXPECT_EQ(shown.pointSizeF(), c.dDialog) << c.dDesktop;
        const CDialogUnits units = CDialogUnits::FromFont(shown);
        // The page of controls: the window itself, unless it is too large for the screen.
        const auto* pScroll = about.GetWindow()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        const QSize size = pScroll ? pScroll->widget()->size() : about.GetClientRect().size();
        EXPECT_EQ(size, QSize(units.ToPixelsX(217), units.ToPixelsY(70))) << c.dDesktop;
        if (last.isValid() && c.dDialog > 8) {
            EXPECT_GT(size.width(), last.width()) << c.dDesktop;
            EXPECT_GT(size.height(), last.height()) << c.dDesktop;
        }
        last = size;
        about.DestroyWindow();
    }
    QApplication::setFont(desktop);
}

}  // namespace

namespace {

using OnScreen = ConvertDlgFixture;

// The main dialog opens centred on the screen with its frame on it; on a screen too small for
// it, its top left corner (and so its title bar) stays on the screen.
TEST_F(OnScreen, TheMainDialogOpensCentredWithItsTitleBarOnTheScreen)
{
    QTest::qWait(300);  // the frame is known once the window is shown; it is centred again then
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = m_pDlg->GetWindow()->frameGeometry();
    EXPECT_GE(frame.left(), area.left());
    EXPECT_GE(frame.top(), area.top());
    if (frame.width() <= area.width()) {
        EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
    }
    if (frame.height() <= area.height()) {
        EXPECT_LE(frame.bottom(), area.bottom());
    }
}

// The main dialog fits the screen's free area (1366 x 768 at scale 2 and at a 14 point font, in
// ctest's runs); when it cannot show every control at once it scrolls, and every control can be
// brought into view, by the focus where it takes the focus.
TEST_F(OnScreen, EveryControlOfTheMainDialogCanBeBroughtIntoView)
{
    Open("a,b,c,d,e,f,g,h,i,j,k,l,m\r\n");
    QWidget* pWindow = m_pDlg->GetWindow();
    pWindow->show();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(pWindow->width(), area.width());
    EXPECT_LE(pWindow->height() + pWindow->fontMetrics().height(), area.height());  // and a title bar
    auto* pScroll = pWindow->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* pView = pScroll ? pScroll->viewport() : pWindow;
    for (const DIALOG_ITEM& item : g_dlgConvert.controls) {
        QWidget* pControl = m_pDlg->GetDlgItem(item.nId);
        if (!pControl || pControl->isHidden())
            continue;
        if (pControl->isEnabled() && (pControl->focusPolicy() & Qt::TabFocus)) {
            pControl->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(QApplication::focusWidget(), pControl) << item.nId;
        } else if (pScroll) {
            CDialog::ShowWhole(pScroll, pControl);
        }
        const QRect shown(pControl->mapTo(pView, QPoint(0, 0)), pControl->size());
        if (shown.width() <= pView->width() && shown.height() <= pView->height()) {
            EXPECT_TRUE(pView->rect().contains(shown)) << item.nId;
        } else {  // larger than the view: its top left corner is shown
            EXPECT_TRUE(pView->rect().contains(shown.topLeft())) << item.nId;
        }
    }
}

// Field numbers of six digits and more show whole: the number column widens and the field texts
// give way; back at short numbers the template's layout returns.
TEST_F(OnScreen, LongFieldNumbersShowWhole)
{
    std::string strRecord;
    for (int f = 1; f < 100012; ++f)
        strRecord += "x,";
    Open(strRecord + "x\r\n");
    const QRect template1 = Edit(IDC_FIELD_DATA1)->geometry();
    Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(Text(IDC_FIELD_NUMBER1 + PREVIEW_ROWS - 1), "100012");
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        auto* pNumber = Item<QLabel>(IDC_FIELD_NUMBER1 + r);
        EXPECT_LE(pNumber->fontMetrics().horizontalAdvance(pNumber->text()), pNumber->contentsRect().width()) << r;
        EXPECT_LT(pNumber->geometry().right(), Edit(IDC_FIELD_DATA1 + r)->x()) << r;
        EXPECT_EQ(Edit(IDC_FIELD_DATA1 + r)->geometry().right(), template1.right()) << r;
    }
    Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Edit(IDC_FIELD_DATA1)->geometry(), template1);
}

}  // namespace

