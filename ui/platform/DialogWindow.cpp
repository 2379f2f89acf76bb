#include "DialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "DialogLink.h"
#include "EventTable.h"  // DROPPED_FILES

namespace {

bool IsSystemMenuKey(const QKeyEvent* pEvent)
{
    return pEvent->key() == Qt::Key_Space && (pEvent->modifiers() & Qt::AltModifier);
}

// Alt with a letter that is no control's mnemonic: shortcuts have had their turn, so it would
// only type the letter into an edit or search a list.
bool IsUnusedMnemonic(const QKeyEvent* pEvent)
{
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    const QString strText = pEvent->text();
    return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
           !strText.isEmpty() && strText[0].isPrint() && !strText[0].isSpace();
}

// The local files (not folders) among the dragged data, in the local 8-bit encoding.
std::vector<std::string> LocalFiles(const QMimeData* pData)
{
    std::vector<std::string> paths;
    if (!pData || !pData->hasUrls())
        return paths;
    for (const QUrl& url : pData->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString strPath = url.toLocalFile();
        if (QFileInfo(strPath).isFile())
            paths.push_back(strPath.toLocal8Bit().toStdString());
    }
    return paths;
}

}  // namespace

CDialogWindow::CDialogWindow(CDialogLink& dlg, QWidget* pParent) : QDialog(pParent), m_dlg(dlg)
{
    setAcceptDrops(AcceptsFiles());
}

bool CDialogWindow::AcceptsFiles() const { return m_dlg.GetTemplate().style & WS_EX_ACCEPTFILES; }

bool CDialogWindow::HandleDrag(QWidget* pTarget, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    DROPPED_FILES dropped{LocalFiles(pDrop->mimeData()), 0};
    if (dropped.paths.empty()) {
        pDrop->ignore();
        return true;
    }
    pDrop->acceptProposedAction();
    if (type == QEvent::Drop) {
        QWidget* pControl = pTarget == this ? childAt(pDrop->position().toPoint()) : pTarget;
        while (pControl && pControl != this && m_dlg.GetDlgCtrlID(pControl) == 0)
            pControl = pControl->parentWidget();
        dropped.nControlId = m_dlg.GetDlgCtrlID(pControl);
        m_dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped));
    }
    return true;
}

void CDialogWindow::CentreOnScreen()
{
    QScreen* pScreen = QGuiApplication::screenAt(QCursor::pos());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    const QRect area = pScreen->availableGeometry();
    // Before the window manager has framed the window, a title bar as tall as the text is assumed.
    QSize outer = frameGeometry().size();
    if (outer == size())
        outer += QSize(0, fontMetrics().height() + 8);
    const int x = area.x() + std::max(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - outer.height()) / 2);
    move(x, y);  // a window's position is its frame's
    m_bCentre = !isVisible();
}

void CDialogWindow::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!m_bCentre)
        return;
    m_bCentre = false;
    // The frame's size is known once the window manager has reparented the window.
    QTimer::singleShot(100, this, [this] {
        if (frameGeometry().size() != size())
            CentreOnScreen();
    });
}

void CDialogWindow::dragEnterEvent(QDragEnterEvent* pEvent) { HandleDrag(this, pEvent); }

void CDialogWindow::dragMoveEvent(QDragMoveEvent* pEvent) { HandleDrag(this, pEvent); }

void CDialogWindow::dropEvent(QDropEvent* pEvent) { HandleDrag(this, pEvent); }

void CDialogWindow::WatchControl(QWidget* pControl) { pControl->installEventFilter(this); }

bool CDialogWindow::ShowSystemMenu()
{
    if (!(m_dlg.GetTemplate().style & WS_SYSMENU))
        return false;
    m_dlg.ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
    return true;
}

bool CDialogWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Alt+Space belongs to the window even when a control that takes Space has the focus.
    if (pEvent->type() == QEvent::KeyPress && IsSystemMenuKey(static_cast<QKeyEvent*>(pEvent)))
        return ShowSystemMenu();
    if (pEvent->type() == QEvent::KeyPress && IsUnusedMnemonic(static_cast<QKeyEvent*>(pEvent))) {
        QApplication::beep();
        return true;
    }
    // A control that takes drops of its own (an edit) would insert the file's address as text.
    if (AcceptsFiles() && pWatched->isWidgetType() && HandleDrag(static_cast<QWidget*>(pWatched), pEvent))
        return true;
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
        m_dlg.OnEscapeKey();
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
        m_dlg.ShowSystemMenu(pEvent->globalPos());
}
