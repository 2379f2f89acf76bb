#include "FieldTypeDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "ConvertApp.h"
#include "FieldType.h"
#include "FieldTypeGrid.h"
#include "GridKeyboard.h"
#include "Resource.h"
#include "ResourceData.h"

namespace {

// The largest extent of the catalogue names in the default font of a plain button.
QSize MeasureNames(QWidget* pParent)
{
    QPushButton test(QStringLiteral("test"), pParent);
    const QFontMetrics fm(QApplication::font(&test));
    QSize cell(0, 0);
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p) {
        cell.setWidth(std::max(cell.width(), fm.horizontalAdvance(QString::fromLatin1(p->pszName))));
        cell.setHeight(std::max(cell.height(), fm.height()));
    }
    return cell;
}

QSize ScreenSize(QWidget* pWindow)
{
    QScreen* pScreen = pWindow->screen() ? pWindow->screen() : QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry().size() : QSize(640, 480);
}

}  // namespace

CFieldTypeDlg::CFieldTypeDlg(CDialog* pParent) : CDialog(g_dlgFieldType) { (void)pParent; }

CFieldTypeDlg::~CFieldTypeDlg()
{
    for (QPointer<QPushButton>& pButton : m_buttonList)
        delete pButton.data();
}

const EVENT_TABLE& CFieldTypeDlg::GetEventTable() const
{
    static const EVENT_TABLE s_table = {
        events::Create(&CFieldTypeDlg::OnCreate),
        events::CommandRange(IDC_FIELD_TYPE_BASE, IDC_FIELD_TYPE_BASE + 999,
                             &CFieldTypeDlg::OnFieldType),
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
    if (nNames == 0 || m_cell.width() <= 0 || m_cell.height() <= 0)
        return -1;
    const QSize screen = ScreenSize(GetWindow());
    QWidget* pArea = GetWindow();
    int nOuterWidth = 0;
    if (CFieldTypeGrid::ScreenHolds(m_cell, nNames, screen)) {
        const QSize grid = CFieldTypeGrid::Grow(m_cell, nNames);
        SetOuterSize(grid.width(), grid.height());
        const QRect client = GetClientRect();
        nOuterWidth = 2 * grid.width() - client.width();
        SetOuterSize(nOuterWidth, 2 * grid.height() - client.height());
    } else {
        const QSize grid = CFieldTypeGrid::FitScreenWidth(m_cell, nNames, screen);
        pArea = MakeGridArea(grid, screen);
        nOuterWidth = grid.width();
    }
    const QFont font = MainDialogFont();
    const std::vector<QRect> cells = CFieldTypeGrid::Place(m_cell, nNames, nOuterWidth);
    for (int i = 0; i < nNames; ++i) {
        auto* pButton = new QPushButton(QString::fromLatin1(g_fieldTypes[i].pszName), pArea);
        pButton->setGeometry(cells[static_cast<size_t>(i)]);
        pButton->setFont(font);
        // Without a mouse too: Tab and the arrow keys step through the names, Space or Enter
        // picks the one in focus (CGridKeyboard).
        pButton->setAutoDefault(false);
        pButton->setFocusPolicy(Qt::StrongFocus);
        AddDlgItem(IDC_FIELD_TYPE_BASE + g_fieldTypes[i].nId, pButton);
        m_buttonList.emplace_back(pButton);
    }
    new CGridKeyboard(GetWindow(), m_buttonList);
    GetWindow()->setAccessibleDescription(m_strField);
    FocusCurrentName();
    return 0;
}

void CFieldTypeDlg::SetField(const std::string& strField, const std::string& strCurrentName)
{
    m_strField = QString::fromLocal8Bit(strField);
    m_strCurrentName = QString::fromLatin1(strCurrentName.data(), static_cast<qsizetype>(strCurrentName.size()));
}

// The focus opens on the row's name, or on no button when the row has none (or one the
// catalogue lacks): Enter is then the window's default command and keeps the row's text.
void CFieldTypeDlg::FocusCurrentName()
{
    for (QPointer<QPushButton>& pButton : m_buttonList) {
        if (!m_strCurrentName.isEmpty() && pButton->text() == m_strCurrentName) {
            GetWindow()->setAttribute(Qt::WA_KeyboardFocusChange);  // shows where the focus is
            pButton->setFocus();
            return;
        }
    }
    GetWindow()->setFocus();
}

// The screen cannot hold the grid: the picker takes at most the screen and scrolls the grid.
QWidget* CFieldTypeDlg::MakeGridArea(QSize grid, QSize screen)
{
    m_bScrolling = true;
    auto* pScroll = new QScrollArea(GetWindow());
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
    const QSize client(std::min(grid.width() + nBar, screen.width() - frame.width()),
                       std::min(grid.height() + nBar, screen.height() - frame.height()));
    SetClientSize(client.width(), client.height());
    pScroll->setGeometry(QRect(QPoint(0, 0), client));
    return pArea;
}

void CFieldTypeDlg::OnFieldType(UINT nID)
{
    if (m_buttonList.empty())
        return;
    for (QPointer<QPushButton>& pButton : m_buttonList) {
        if (!pButton)
            break;
        pButton->hide();
        pButton->deleteLater();  // the clicked button is still delivering its signal
    }
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
        RemoveDlgItem(IDC_FIELD_TYPE_BASE + p->nId);
    m_buttonList.clear();
    EndDialog(static_cast<int>(nID));
}
