#include "ConvertDlgFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "AboutDlg.h"
#include "GroupFrame.h"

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
        texts.push_back({pButton->text().remove('&'), ButtonRoom(pButton), 0});
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pControl)) {
        for (int i = 0; i < pCombo->count(); ++i)
            texts.push_back({pCombo->itemText(i), ComboRoom(pCombo), 0});
    } else if (auto* pLabel = qobject_cast<QLabel*>(pControl)) {
        const int nFlags = pLabel->wordWrap() ? Qt::TextWordWrap : 0;
        texts.push_back({pLabel->text(), pLabel->contentsRect().size(), nFlags});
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
    for (QWidget* pControl : dlg.GetWindow()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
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
        const QSize size = about.GetClientRect().size();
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

}  // namespace
