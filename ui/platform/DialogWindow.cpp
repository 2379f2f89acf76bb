#include "DialogWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "Dialog.h"

namespace {

bool IsSystemMenuKey(const QKeyEvent* pEvent)
{
    return pEvent->key() == Qt::Key_Space && (pEvent->modifiers() & Qt::AltModifier);
}

}  // namespace

CDialogWindow::CDialogWindow(CDialog& dlg, QWidget* pParent) : QDialog(pParent), m_dlg(dlg) {}

void CDialogWindow::WatchControl(QWidget* pControl) { pControl->installEventFilter(this); }

bool CDialogWindow::ShowSystemMenu()
{
    if (!(m_dlg.GetTemplate().style & WS_SYSMENU))
        return false;
    m_dlg.GetSystemMenu().Show(m_dlg, mapToGlobal(QPoint(0, 0)));
    return true;
}

bool CDialogWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Alt+Space belongs to the window even when a control that takes Space has the focus.
    if (pEvent->type() == QEvent::KeyPress && IsSystemMenuKey(static_cast<QKeyEvent*>(pEvent)))
        return ShowSystemMenu();
    return QDialog::eventFilter(pWatched, pEvent);
}

void CDialogWindow::reject() { m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }

void CDialogWindow::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    m_dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CDialogWindow::keyPressEvent(QKeyEvent* pEvent)
{
    if (IsSystemMenuKey(pEvent) && ShowSystemMenu())
        return;
    if (pEvent->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(pEvent);
        return;
    }
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_dlg.OnEnterKey();
        break;
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

void CDialogWindow::paintEvent(QPaintEvent* pEvent)
{
    QPaintEvent* pOuter = m_pPaintEvent;
    m_pPaintEvent = pEvent;
    m_dlg.SendMessage(WM_PAINT);
    m_pPaintEvent = pOuter;
}

void CDialogWindow::contextMenuEvent(QContextMenuEvent* pEvent)
{
    if (childAt(pEvent->pos()) == nullptr && (m_dlg.GetTemplate().style & WS_SYSMENU))
        m_dlg.GetSystemMenu().Show(m_dlg, pEvent->globalPos());
}
