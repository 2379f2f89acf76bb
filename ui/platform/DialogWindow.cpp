#include "DialogWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "Dialog.h"

CDialogWindow::CDialogWindow(CDialog& dlg, QWidget* pParent) : QDialog(pParent), m_dlg(dlg)
{
    if (dlg.GetTemplate().style & WS_SYSMENU) {
        auto* pShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
        connect(pShortcut, &QShortcut::activated, this, [this] {
            m_dlg.GetSystemMenu().Show(m_dlg, mapToGlobal(QPoint(0, 0)));
        });
    }
}

void CDialogWindow::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    m_dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CDialogWindow::keyPressEvent(QKeyEvent* pEvent)
{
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
