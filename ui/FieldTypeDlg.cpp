/*
 * Builds and runs a window of name buttons under a filter edit. OnCreate measures one cell for the
 * whole catalogue, sizes the window around the grid or puts the grid in a scroll area, then makes
 * the buttons and hands them to the keyboard helper. Both sides refer to a button by its index in
 * m_buttonList, so the two lists must keep the same order. Each filter change hides, re-places and
 * re-highlights the buttons, and a click removes them and ends the dialog. SetField and
 * SetRowToKeepInView must be called before the window is created, because OnCreate reads what they
 * store.
 */
#include "FieldTypeDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "ConvertApp.h"
#include "FieldType.h"
#include "FieldTypeGrid.h"
#include "GridKeyboard.h"
#include "NameFilter.h"
#include "Resource.h"
#include "ResourceData.h"

namespace {

// The largest extent of the catalogue names in the default font of a plain button.
QSize MeasureNames(QWidget* pParent)
{
    QPushButton test(QStringLiteral("test"), pParent);
    const QFontMetrics fm(QApplication::font(&test));
    QSize cell(0, 0);
    // The catalogue ends at an entry whose pszName is null.
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p) {
        cell.setWidth(std::max(cell.width(), fm.horizontalAdvance(QString::fromLatin1(p->pszName))));
        cell.setHeight(std::max(cell.height(), fm.height()));
    }
    return cell;
}

QSize ScreenSize(QWidget* pWindow)
{
    // A window without a screen falls back to the primary one, and with no screen at all to 640 x
    // 480, so the grid arithmetic still has an area to work with.
    QScreen* pScreen = pWindow->screen() ? pWindow->screen() : QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry().size() : QSize(640, 480);
}

}  // namespace

CFieldTypeDlg::CFieldTypeDlg(CDialog* pParent) : CDialog(g_dlgFieldType) { (void)pParent; }

CFieldTypeDlg::~CFieldTypeDlg()
{
    // Buttons the window has already destroyed read as null here, and deleting null does nothing;
    // after a choice the list is empty.
    for (QPointer<QPushButton>& pButton : m_buttonList)
        delete pButton.data();
}

const EVENT_TABLE& CFieldTypeDlg::GetEventTable() const
{
    // Built once and shared by all pickers. The range takes 1000 ids, so a catalogue id must lie
    // in 0 to 999 for its button's click to arrive.
    static const EVENT_TABLE s_table = {
        events::Create(&CFieldTypeDlg::OnCreate),
        events::CommandRange(IDC_FIELD_TYPE_BASE, IDC_FIELD_TYPE_BASE + 999,
                             &CFieldTypeDlg::OnFieldType),
        events::EditChange(IDC_FIELD_TYPE_FILTER, &CFieldTypeDlg::OnFilterChanged),
    };
    return s_table;
}

QFont CFieldTypeDlg::MainDialogFont() const
{
    CConvertDlg* pMain = theApp.m_pConvertDlg;
    if (pMain && pMain->GetWindow())
        return pMain->GetWindow()->font();
    return QApplication::font();
}

int CFieldTypeDlg::OnCreate()
{
    if (Default() == -1)
        return -1;
    const int nNames = static_cast<int>(FIELDTYPE::Count());
    m_cell = MeasureNames(GetWindow());
    // A zero cell size must stop here, since the grid arithmetic divides by the cell's width and
    // height.
    if (nNames == 0 || m_cell.width() <= 0 || m_cell.height() <= 0)
        return -1;
    if (!m_strTitle.isEmpty())
        GetWindow()->setWindowTitle(m_strTitle);
    const int nTop = MakeFilterRow();
    // The filter row's height comes off first, so what is left is the room for the grid alone.
    const QSize screen = ScreenSize(GetWindow()) - QSize(0, nTop);
    QWidget* pArea = nullptr;
    if (CFieldTypeGrid::ScreenHolds(m_cell, nNames, screen)) {
        const QSize grid = CFieldTypeGrid::Grow(m_cell, nNames);
        // Setting the outer size to the grid's shows how much the frame takes: outer minus client.
        // Twice the grid minus the client is then the outer size whose client area is the grid.
        // With a grid 400 wide and a client of 384, the frame takes 16 and the outer width becomes
        // 416.
        SetOuterSize(grid.width(), grid.height());
        const QRect client = GetClientRect();
        m_nOuterWidth = 2 * grid.width() - client.width();
        SetOuterSize(m_nOuterWidth, 2 * grid.height() - client.height());
        // The client area now equals the grid, so the filter row's height is added on top of it.
        SetClientSize(GetClientRect().width(), GetClientRect().height() + nTop);
        pArea = new QWidget(GetWindow());
        pArea->setGeometry(QRect(QPoint(0, nTop), grid));
    } else {
        const QSize grid = CFieldTypeGrid::FitScreenWidth(m_cell, nNames, screen);
        pArea = MakeGridArea(grid, screen, nTop);
        // The wrap width is the grid's own width here, so Place gets the column count that
        // FitScreenWidth chose.
        m_nOuterWidth = grid.width();
    }
    // Waits until either branch has fixed the client width.
    FitFilterRow(GetClientRect().width());
    const QFont font = MainDialogFont();
    const std::vector<QRect> cells = CFieldTypeGrid::Place(m_cell, nNames, m_nOuterWidth);
    for (int i = 0; i < nNames; ++i) {
        auto* pButton = new QPushButton(QString::fromLatin1(g_fieldTypes[i].pszName), pArea);
        pButton->setGeometry(cells[static_cast<size_t>(i)]);
        pButton->setFont(font);
        // Without a mouse too: Tab and the arrow keys step through the names, Space or Enter
        // picks the one in focus (CGridKeyboard).
        pButton->setAutoDefault(false);
        pButton->setFocusPolicy(Qt::StrongFocus);
        // The id comes from the entry's nId, not from its index i, so the result of the dialog
        // does not depend on the catalogue's order.
        AddDlgItem(IDC_FIELD_TYPE_BASE + g_fieldTypes[i].nId, pButton);
        m_buttonList.emplace_back(pButton);
    }
    // The helper gets its own copy of the list, so it must be made after the last button is added.
    m_pKeys = new CGridKeyboard(GetWindow(), m_buttonList);
    // Must come before HighlightCurrentName: SetFilter makes the buttons checkable, and a button
    // that is not checkable ignores setChecked.
    m_pKeys->SetFilter(m_pFilter);
    GetWindow()->setAccessibleDescription(m_strTitle);
    HighlightCurrentName();
    m_pFilter->setFocus();
    // Last, because it needs the window's final size.
    PlaceBesideRow();
    return 0;
}

// "Find:" and the filter edit, across the top of the window; their width is set once the
// window's is known.
int CFieldTypeDlg::MakeFilterRow()
{
    auto* pLabel = new QLabel(QStringLiteral("&Find:"), GetWindow());
    m_pFilter = new QLineEdit(GetWindow());
    pLabel->setBuddy(m_pFilter);
    m_pFilter->setAccessibleName(QStringLiteral("Find"));
    m_pFilterLabel = pLabel;
    AddDlgItem(IDC_FIELD_TYPE_FILTER, m_pFilter);
    // A quarter of the text height, at least 2 pixels. With text 16 high and an edit 22 high the
    // margin is 4 and the row 30. FitFilterRow must use the same margin, or the row overlaps the
    // grid.
    const int nMargin = std::max(2, pLabel->fontMetrics().height() / 4);
    return m_pFilter->sizeHint().height() + 2 * nMargin;
}

void CFieldTypeDlg::FitFilterRow(int nWidth)
{
    const int nHeight = m_pFilter->sizeHint().height();
    const int nMargin = std::max(2, m_pFilterLabel->fontMetrics().height() / 4);
    // Measured without the "&", which marks the shortcut and takes no width.
    const int nLabel = m_pFilterLabel->fontMetrics().horizontalAdvance(QStringLiteral("Find:")) + nMargin;
    m_pFilterLabel->setGeometry(nMargin, nMargin, nLabel, nHeight);
    // Three margins are used: before the label, between label and edit, and after the edit. For a
    // width of 400, a margin of 4 and a label of 30, the edit starts at 38, is 358 wide and ends
    // at 396. In a very narrow window it keeps at least the label's width.
    m_pFilter->setGeometry(2 * nMargin + nLabel, nMargin, std::max(nLabel, nWidth - 3 * nMargin - nLabel), nHeight);
}

void CFieldTypeDlg::SetField(const std::string& strTitle, const std::string& strCurrentName)
{
    // Latin-1, like the button captions, so that the comparison in HighlightCurrentName matches
    // byte for byte.
    m_strTitle = QString::fromLatin1(strTitle.data(), static_cast<qsizetype>(strTitle.size()));
    m_strCurrentName = QString::fromLatin1(strCurrentName.data(), static_cast<qsizetype>(strCurrentName.size()));
}

// The row's name (when the catalogue has it) opens highlighted, so that Enter keeps it; with
// none, Enter is the window's default command and the row keeps its text.
void CFieldTypeDlg::HighlightCurrentName()
{
    // Stays -1 for an empty or unknown name, which clears any earlier highlight.
    int nCurrent = -1;
    for (size_t i = 0; i < m_buttonList.size(); ++i)
        if (!m_strCurrentName.isEmpty() && m_buttonList[i] && m_buttonList[i]->text() == m_strCurrentName)
            nCurrent = static_cast<int>(i);
    m_pKeys->SetHighlight(nCurrent);
    m_pFilter->setAccessibleDescription(nCurrent >= 0 ? QStringLiteral("Enter picks ") + m_strCurrentName : QString());
}

void CFieldTypeDlg::OnFilterChanged()
{
    // The edit is registered before m_pKeys exists, so a change reported in between is ignored.
    if (!m_pKeys || !m_pFilter)
        return;
    const QString strFilter = m_pFilter->text();
    // shown and shownNames run in parallel: entry n of both is the same button, shown giving its
    // index in m_buttonList.
    QStringList shownNames;
    std::vector<int> shown;
    for (size_t i = 0; i < m_buttonList.size(); ++i) {
        QPushButton* pButton = m_buttonList[i];
        if (!pButton)
            continue;
        const bool bKeep = CNameFilter::Keeps(strFilter, pButton->text());
        pButton->setHidden(!bKeep);
        if (bKeep) {
            shown.push_back(static_cast<int>(i));
            shownNames << pButton->text();
        }
    }
    // The kept buttons close up from the top left corner, with the same cell size and wrap width
    // as the full grid; the window keeps its size.
    const std::vector<QRect> cells = CFieldTypeGrid::Place(m_cell, static_cast<int>(shown.size()), m_nOuterWidth);
    for (size_t n = 0; n < shown.size(); ++n)
        m_buttonList[static_cast<size_t>(shown[n])]->setGeometry(cells[n]);
    // A filter whose key is empty has no best match, so the highlight returns to the row's own
    // name.
    if (CNameFilter::Key(strFilter).isEmpty()) {
        HighlightCurrentName();
        return;
    }
    const int nBest = CNameFilter::Best(strFilter, shownNames);
    // Best answers with a position among the kept names, which shown turns back into a button
    // index: with shown = {3, 7, 12} and nBest = 1, button 7 is highlighted.
    m_pKeys->SetHighlight(nBest >= 0 ? shown[static_cast<size_t>(nBest)] : -1);
    // What a screen reader hears with the filter: how many names are left and what Enter picks.
    m_pFilter->setAccessibleDescription(
        nBest >= 0 ? QStringLiteral("%1 names, Enter picks %2").arg(shown.size()).arg(shownNames[nBest])
                   : QStringLiteral("no name"));
}

QString CFieldTypeDlg::GetHighlighted() const
{
    const int n = m_pKeys ? m_pKeys->Highlight() : -1;
    return n >= 0 && m_buttonList[static_cast<size_t>(n)] ? m_buttonList[static_cast<size_t>(n)]->text() : QString();
}

// Beside the row being mapped, on the screen that shows it, with room for a title bar.
void CFieldTypeDlg::PlaceBesideRow()
{
    // A row that was never set is an invalid rectangle, and the window then stays where it is.
    if (!m_row.isValid())
        return;
    QScreen* pScreen = QGuiApplication::screenAt(m_row.center());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    QSize outer = GetOuterSize();
    // Equal outer and client sizes mean the frame is not known yet, so one text line plus 8 pixels
    // stands for the title bar.
    if (outer == GetClientRect().size())
        outer += QSize(0, GetWindow()->fontMetrics().height() + 8);  // not framed yet
    GetWindow()->move(CFieldTypeGrid::PlaceBeside(outer, m_row, pScreen->availableGeometry()));
}

// The screen cannot hold the grid: the picker takes at most the screen and scrolls the grid.
QWidget* CFieldTypeDlg::MakeGridArea(QSize grid, QSize screen, int nTop)
{
    m_bScrolling = true;
    auto* pScroll = new QScrollArea(GetWindow());
    // Made without a parent because setWidget hands it to the scroll area, which then owns it and
    // the buttons in it.
    auto* pArea = new QWidget;
    pArea->setFixedSize(grid);
    pScroll->setWidget(pArea);
    pScroll->setFrameShape(QFrame::NoFrame);
    const int nBar = pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize frame = GetOuterSize() - GetClientRect().size();
    if (frame.isNull()) {  // not shown yet: allow for a title bar and borders
        const int nBorder = pScroll->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QSize(2 * nBorder, pScroll->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * nBorder);
    }
    // Room for the grid and a scroll bar, cut to the screen less the frame, but never lower than
    // one cell. A 600 x 2000 grid with a 16 pixel bar, an 800 x 700 screen and an 8 x 30 frame
    // gives 616 x 670. The caller already took nTop off the screen height, so adding it below
    // still fits.
    const QSize client(std::min(grid.width() + nBar, screen.width() - frame.width()),
                       std::max(m_cell.height(), std::min(grid.height() + nBar, screen.height() - frame.height())));
    SetClientSize(client.width(), client.height() + nTop);
    pScroll->setGeometry(QRect(QPoint(0, nTop), client));
    return pArea;
}

void CFieldTypeDlg::OnFieldType(UINT nID)
{
    // An empty list means a choice was already made, so a second click does nothing.
    if (m_buttonList.empty())
        return;
    for (QPointer<QPushButton>& pButton : m_buttonList) {
        if (!pButton)
            break;
        pButton->hide();
        pButton->deleteLater();  // the clicked button is still delivering its signal
    }
    // The ids are unregistered now, so the dialog no longer refers to buttons that are waiting to
    // be deleted.
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
        RemoveDlgItem(IDC_FIELD_TYPE_BASE + p->nId);
    // With the list empty, the destructor leaves the buttons to deleteLater instead of deleting
    // them at once.
    m_buttonList.clear();
    EndDialog(static_cast<int>(nID));
}
