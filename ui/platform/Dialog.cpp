/*
 * Turns a dialog template into a Qt window and passes what happens in it on as messages. Creation
 * sizes the window from its font, sends WM_CREATE, makes and connects the controls, then sends
 * WM_INITDIALOG; from then on control signals come back as WM_COMMAND. SendMessage keeps the
 * message in progress on a stack while WindowProc searches the event table, and a message without
 * a matching entry gets the standard handling, which a handler can also reach through Default. The
 * map from id to control is filled after WM_CREATE and emptied before the window is deleted.
 */
#include "Dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "AccessibleNames.h"
#include "Application.h"
#include "ControlFactory.h"
#include "DialogWindow.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "ScrollBarAdapter.h"

namespace {

// A command must carry the entry's notification code and an id within its inclusive range: id 1005
// with EN_CHANGE matches an EN_CHANGE entry for 1000 to 1009. A scroll message is matched by the
// bar's id in lParam, and other messages by their number alone.
bool Matches(const EVENT_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (entry.message != message)
        return false;
    if (message == WM_COMMAND) {
        const int nId = static_cast<int>(LOWORD(wParam));
        return HIWORD(wParam) == entry.nCode && nId >= entry.nFirstId && nId <= entry.nLastId;
    }
    if (message == WM_VSCROLL)
        return lParam == entry.nFirstId;
    return true;
}

// CustomizeWindowHint turns Qt's default title bar buttons off, so the window gets only those its
// style asks for. Pass the dialog's own style here: control styles reuse the same bits, WS_SYSMENU
// having the value of ES_READONLY.
Qt::WindowFlags FlagsOf(unsigned style, bool bOwned)
{
    Qt::WindowFlags flags = bOwned ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

// The whole control, not only an edit's caret as Qt's own ensureWidgetVisible shows; a control
// larger than the view shows its top left part.
void CDialog::ShowWhole(QScrollArea* pScroll, QWidget* pControl)
{
    const QRect rect(pControl->mapTo(pScroll->widget(), QPoint(0, 0)), pControl->size());
    const int nMargin = 2;
    // ensureVisible shows a point with a margin around it. A control 100 wide in a view of 400
    // gives a half of 52 and a point at left + 50, so left - 2 to left + 102 is shown. One 500
    // wide in a view of 300 is capped at 150, which shows left - 2 to left + 298.
    const int nHalfW = std::min(rect.width() / 2 + nMargin, pScroll->viewport()->width() / 2);
    const int nHalfH = std::min(rect.height() / 2 + nMargin, pScroll->viewport()->height() / 2);
    pScroll->ensureVisible(rect.left() + nHalfW - nMargin, rect.top() + nHalfH - nMargin, nHalfW, nHalfH);
}

// Only a reference to the template is kept, so it must outlive the dialog. The units of 1 are
// placeholders until CreateWindowFor measures the font.
CDialog::CDialog(const DIALOG_TEMPLATE& tmpl) : m_template(tmpl), m_units(1, 1) {}

// Sends no WM_DESTROY: the derived part of the object is already gone, so its handlers could not
// run. A dialog that needs that message must call DestroyWindow earlier.
CDialog::~CDialog() { DeleteWindow(); }

// The controls raise no more events once their window is going.
void CDialog::DeleteWindow()
{
    if (!HasWindow())
        return;
    for (QObject* pChild : m_pWnd->findChildren<QObject*>())
        pChild->blockSignals(true);
    // The map holds plain pointers to widgets that the delete below destroys; the QPointer to the
    // window then clears itself, which makes HasWindow false.
    m_controls.clear();
    delete m_pWnd.data();
}

const EVENT_TABLE& CDialog::GetEventTable() const
{
    static const EVENT_TABLE s_empty;
    return s_empty;
}

int CDialog::DoModal(CDialog* pOwner)
{
    if (!CreateWindowFor(pOwner))
        return -1;
    // Guarded because the parent may itself be destroyed while the modal run lasts.
    const QPointer<QWidget> pParent = m_pWnd->parentWidget();
    // A handler may already have called EndDialog during WM_CREATE or WM_INITDIALOG; the run is
    // then skipped and its result returned.
    if (!m_bEnded) {
        CModalRunner::Run(*this, GetWindow());
    }
    DestroyWindow();
    CModalRunner::ReturnFocus(pParent);
    return m_nModalResult;
}

bool CDialog::Create(CDialog* pOwner)
{
    if (!CreateWindowFor(pOwner))
        return false;
    if (m_template.style & WS_VISIBLE)
        m_pWnd->show();
    return true;
}

// Fails when a window is already open or when the WM_CREATE handler returns -1. The result and
// ended flag are reset before the first message, so an EndDialog called from a handler during
// creation is not overwritten.
bool CDialog::CreateWindowFor(CDialog* pOwner)
{
    if (HasWindow())
        return false;
    // The main window must not become its own owner. Without an owner that has a window, the
    // dialog is a top-level window and is centred on the screen below.
    if (!pOwner && CApplication::Get() && CApplication::Get()->m_pMainWnd != this)
        pOwner = CApplication::Get()->m_pMainWnd;
    QWidget* pParent = pOwner ? pOwner->GetWindow() : nullptr;
    m_pWnd = new CDialogWindow(*this, pParent);
    m_pWnd->setWindowFlags(FlagsOf(m_template.style, pParent != nullptr));
    m_pWnd->setWindowTitle(QString::fromLocal8Bit(m_template.pszCaption));
    m_pWnd->setFont(CDialogUnits::DialogFont(m_template.nPointSize));
    m_pWnd->ensurePolished();  // a style sheet's font wins over ours: the units follow it
    m_units = CDialogUnits::FromFont(m_pWnd->font());
    m_pWnd->setFixedSize(m_units.ToPixelsX(m_template.cx), m_units.ToPixelsY(m_template.cy));
    m_nModalResult = IDCANCEL;
    m_bEnded = false;
    m_systemMenu = CSystemMenu();
    // No controls exist yet at this point, so GetDlgItem finds nothing in a WM_CREATE handler;
    // work on controls belongs in WM_INITDIALOG.
    if (SendMessage(WM_CREATE) == -1) {
        delete m_pWnd.data();
        return false;
    }
    CreateControls();
    if (!pParent)
        m_pWnd->CentreOnScreen();
    SendMessage(WM_INITDIALOG);
    return true;
}

// The controls' parent: the window, or, when the window with its frame is larger than the
// screen's free area, a page of the template's size in a scroll area that the window fits, which
// scrolls to the control that takes the focus.
QWidget* CDialog::MakeControlHost()
{
    QScreen* pScreen = m_pWnd->screen() ? m_pWnd->screen() : QGuiApplication::primaryScreen();
    if (m_template.controls.size() == 0 || !pScreen)
        return m_pWnd;
    const QSize page = m_pWnd->size();
    // Before the window manager has framed the window, a title bar and borders are assumed.
    const QSize frame(8, m_pWnd->fontMetrics().height() + 16);
    const QSize room = pScreen->availableGeometry().size() - frame;
    if (page.width() <= room.width() && page.height() <= room.height())
        return m_pWnd;
    auto* pScroll = new QScrollArea(m_pWnd);
    pScroll->setFrameShape(QFrame::NoFrame);
    auto* pHost = new QWidget;
    pHost->setFixedSize(page);
    pScroll->setWidget(pHost);
    const int nBar = pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool bDown = page.height() > room.height();
    // A vertical bar takes width from the page and may so force a horizontal one. With a page of
    // 600 x 900, room for 800 x 700 and bars of 16, bDown is true, 616 still fits across, and the
    // window becomes 616 x 700.
    const bool bAcross = page.width() + (bDown ? nBar : 0) > room.width();
    const QSize shown(std::min(page.width() + (bDown ? nBar : 0), room.width()),
                      std::min(page.height() + (bAcross ? nBar : 0), room.height()));
    m_pWnd->setFixedSize(shown);
    pScroll->setGeometry(QRect(QPoint(0, 0), shown));
    // With pScroll as the context object, the connection ends with the scroll area, although the
    // application object lives on.
    QObject::connect(qApp, &QApplication::focusChanged, pScroll, [pScroll, pHost](QWidget*, QWidget* pNow) {
        if (pNow && pHost->isAncestorOf(pNow))
            ShowWhole(pScroll, pNow);
    });
    return pHost;
}

void CDialog::CreateControls()
{
    CAccessibleNames::InstallRoles();  // before any control is made, and so asked about
    std::vector<QWidget*> groups;
    CAccessibleNames::CREATED created;
    QWidget* pHost = MakeControlHost();
    for (const DIALOG_ITEM& item : m_template.controls) {
        QWidget* pControl = CControlFactory::Create(item, pHost, m_units);
        if (!pControl)
            continue;
        created.emplace_back(&item, pControl);
        if (item.kind == CONTROL_KIND::GroupBox)
            groups.push_back(pControl);
        // Controls with IDC_STATIC, and later ones repeating an id, are still made and shown, but
        // GetDlgItem cannot find them and they send no commands. The first control with an id
        // keeps it.
        if (item.nId != IDC_STATIC && !m_controls.count(item.nId)) {
            m_controls[item.nId] = pControl;
            ConnectControl(item.nId, pControl);
        }
    }
    for (QWidget* pGroup : groups)
        pGroup->lower();  // frames stay behind the controls they surround
    CAccessibleNames::NameControls(created);
}

// Needs an open window, which is the context of the connections here, so none of them fires after
// it is gone. Labels, frames and progress bars are only watched for keys and drops. An edit also
// reports text set by the program, so SetDlgItemText on it raises EN_CHANGE when the text differs.
void CDialog::ConnectControl(int nId, QWidget* pControl)
{
    m_pWnd->WatchControl(pControl);
    const UINT nUid = static_cast<UINT>(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl)) {
        QObject::connect(pEdit, &QLineEdit::textChanged, m_pWnd, [this, nUid] {
            SendMessage(WM_COMMAND, MAKEWPARAM(nUid, EN_CHANGE));
        });
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pControl)) {
        QObject::connect(pCombo, &QComboBox::currentIndexChanged, m_pWnd, [this, nUid, pCombo] {
            // A choice made in the open list is told once the list has closed, so a long
            // handler does not leave it standing over the window.
            if (pCombo->view() && pCombo->view()->isVisible())
                QTimer::singleShot(0, m_pWnd, [this, nUid] { SendMessage(WM_COMMAND, MAKEWPARAM(nUid, CBN_SELCHANGE)); });
            else
                SendMessage(WM_COMMAND, MAKEWPARAM(nUid, CBN_SELCHANGE));
        });
    } else if (auto* pButton = qobject_cast<QAbstractButton*>(pControl)) {
        QObject::connect(pButton, &QAbstractButton::clicked, m_pWnd, [this, nUid] {
            SendMessage(WM_COMMAND, MAKEWPARAM(nUid, BN_CLICKED));
        });
    } else if (auto* pBar = qobject_cast<QScrollBar*>(pControl)) {
        new CScrollBarAdapter(*this, nId, pBar);
    }
}

// Records the result and hides the window without destroying it: DoModal does that after its run,
// while a modeless dialog keeps its window until DestroyWindow or its destructor.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    if (HasWindow())
        m_pWnd->done(nResult);
}

void CDialog::DestroyWindow()
{
    if (!HasWindow())
        return;
    SendMessage(WM_DESTROY);
    DeleteWindow();
}

// Calls may nest, as when a handler changes an edit and EN_CHANGE arrives inside it; each level
// pops its own entry. A handler may destroy the window but not the dialog object, whose message
// stack is still used after it returns.
LRESULT CDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_messages.push_back({message, wParam, lParam});
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_messages.pop_back();
    return result;
}

// The first matching entry wins and its result is final, so the order of the table matters.
// Standard handling then runs only if the handler calls Default.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const EVENT_ENTRY& entry : GetEventTable())
        if (Matches(entry, message, wParam, lParam))
            return entry.handler(*this, wParam, lParam);
    return HandleStandard(message, wParam, lParam);
}

LRESULT CDialog::Default()
{
    if (m_messages.empty())
        return 0;
    // Copied, since the handling below may send further messages, and growing the vector would
    // leave a reference dangling. The parameters are the original ones, even if the handler
    // changed its own; nested messages are popped by now, so the last entry is the handler's.
    const MESSAGE msg = m_messages.back();
    return HandleStandard(msg.message, msg.wParam, msg.lParam);
}

LRESULT CDialog::HandleStandard(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        // Other notifications, such as EN_CHANGE, stop here when the event table has no entry for
        // them; only clicks reach OnOK, OnCancel or the application.
        if (HIWORD(wParam) != BN_CLICKED)
            return 0;
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            OnCancel();
        else if (CApplication::Get())
            CApplication::Get()->OnCmdMsg(LOWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so 0xF063 counts as 0xF060.
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(SW_SHOWMINIMIZED); break;
        case SC_RESTORE: ShowWindow(SW_SHOWNORMAL); break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        // Closing ends as the Cancel command, so a dialog that handles IDCANCEL or overrides
        // OnCancel also decides what the title bar's close button does. Each step is sent as a
        // message, and the event table can stop it at any of them.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        return 0;
    case WM_PAINT:
        // Default painting needs the paint event in progress; a WM_PAINT sent at another time
        // draws nothing.
        if (HasWindow() && m_pWnd->CurrentPaintEvent())
            m_pWnd->PaintDefault(m_pWnd->CurrentPaintEvent());
        return 0;
    default:
        return 0;
    }
}

BOOL CDialog::OnInitDialog()
{
    if (QWidget* pHelp = GetDlgItem(ID_HELP))
        pHelp->setVisible(CApplication::Get() && CApplication::Get()->HandlesCommand(ID_HELP));
    return TRUE;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnEscapeKey() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }

// The first default push button in template order decides. If it is disabled, Enter does nothing
// rather than falling back to IDOK, which is sent only when the template has no default button.
void CDialog::OnEnterKey()
{
    for (const DIALOG_ITEM& item : m_template.controls) {
        if (item.kind == CONTROL_KIND::PushButton && (item.style & BS_DEFPUSHBUTTON)) {
            QWidget* pDefault = GetDlgItem(item.nId);
            if (pDefault && pDefault->isEnabled())
                SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(item.nId), BN_CLICKED));
            return;
        }
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
}

QWidget* CDialog::GetDlgItem(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

QScrollBar* CDialog::GetScrollBar(int nId) const
{
    return qobject_cast<QScrollBar*>(GetDlgItem(nId));
}

int CDialog::GetDlgCtrlID(const QWidget* pControl) const
{
    for (const auto& [nId, pItem] : m_controls)
        if (pControl && pItem == pControl)
            return nId;
    return 0;
}

// Call it only while the window exists. An id already in use now leads to the new control, but the
// earlier one stays connected and still sends commands under that id.
void CDialog::AddDlgItem(int nId, QWidget* pControl)
{
    m_controls[nId] = pControl;
    ConnectControl(nId, pControl);
}

// Forgets the id without deleting or disconnecting the control. Call it when a control is
// destroyed before the window, or the map keeps a dangling pointer.
void CDialog::RemoveDlgItem(int nId) { m_controls.erase(nId); }

std::string CDialog::GetDlgItemText(int nId) const
{
    QString strText;
    QWidget* pControl = GetDlgItem(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        strText = pEdit->text();
    else if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
        strText = pCombo->currentText();
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        strText = pButton->text();
    else if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        strText = pLabel->text();
    return strText.toLocal8Bit().toStdString();
}

void CDialog::SetDlgItemText(int nId, const std::string& strText)
{
    const QString str = QString::fromLocal8Bit(strText);
    QWidget* pControl = GetDlgItem(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        pEdit->setText(str);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        pButton->setText(str);
    else if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        pLabel->setText(str);
}

void CDialog::EnableDlgItem(int nId, bool bEnable)
{
    if (QWidget* pControl = GetDlgItem(nId))
        pControl->setEnabled(bEnable);
}

void CDialog::SetFocusTo(int nId)
{
    if (QWidget* pControl = GetDlgItem(nId))
        pControl->setFocus();
}

void CDialog::SetCurSel(int nId, int nIndex)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(GetDlgItem(nId))) {
        // No CBN_SELCHANGE follows, so a caller that depends on that handler's work must do it
        // itself.
        const QSignalBlocker block(pCombo);  // a selection by the program raises no change
        pCombo->setCurrentIndex(nIndex);
    }
}

QWidget* CDialog::GetWindow() const { return m_pWnd.data(); }

void CDialog::ShowWindow(int nCmdShow)
{
    if (!HasWindow())
        return;
    if (nCmdShow == SW_SHOWMINIMIZED) {
        m_pWnd->showMinimized();
    } else {
        m_pWnd->showNormal();
        m_pWnd->raise();
        m_pWnd->activateWindow();
    }
}

bool CDialog::IsIconic() const { return HasWindow() && m_pWnd->isMinimized(); }

QRect CDialog::GetClientRect() const
{
    return HasWindow() ? QRect(QPoint(0, 0), m_pWnd->size()) : QRect();
}

QSize CDialog::GetOuterSize() const
{
    return HasWindow() ? m_pWnd->frameGeometry().size() : QSize();
}

void CDialog::SetOuterSize(int cx, int cy)
{
    if (!HasWindow())
        return;
    // The sizes asked for include the frame, while setFixedSize takes the inner one. With an outer
    // size of 408 x 330 around 400 x 300, the frame is 8 x 30, and asking for 508 x 430 gives 500
    // x 400 inside.
    const QSize frame = m_pWnd->frameGeometry().size() - m_pWnd->size();
    m_pWnd->setFixedSize(qMax(1, cx - frame.width()), qMax(1, cy - frame.height()));
}

void CDialog::SetClientSize(int cx, int cy)
{
    if (HasWindow())
        m_pWnd->setFixedSize(qMax(1, cx), qMax(1, cy));
}

int CDialog::MessageBox(const std::string& strText, const std::string& strCaption, UINT nType)
{
    return CMessageBox::Show({this, strText, strCaption, nType});
}
