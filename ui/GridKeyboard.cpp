#include "GridKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>

CGridKeyboard::CGridKeyboard(QWidget* pWindow, std::vector<QPointer<QPushButton>> buttons)
    : QObject(pWindow), m_buttons(std::move(buttons))
{
    if (!m_buttons.empty() && m_buttons.front()) {
        const int nTop = m_buttons.front()->geometry().top();
        m_nColumns = 0;
        for (const QPointer<QPushButton>& pButton : m_buttons)
            if (pButton && pButton->geometry().top() == nTop)
                ++m_nColumns;
    }
    pWindow->installEventFilter(this);
    for (const QPointer<QPushButton>& pButton : m_buttons)
        if (pButton)
            pButton->installEventFilter(this);
}

int CGridKeyboard::Neighbour(int nFrom, int nKey) const
{
    const int nCount = static_cast<int>(m_buttons.size());
    if (nCount == 0)
        return -1;
    if (nFrom < 0)
        return 0;
    int nTo = -1;
    switch (nKey) {
    case Qt::Key_Left: nTo = nFrom - 1; break;
    case Qt::Key_Right: nTo = nFrom + 1; break;
    case Qt::Key_Up: nTo = nFrom - m_nColumns; break;
    case Qt::Key_Down: nTo = nFrom + m_nColumns; break;
    default: break;
    }
    return nTo >= 0 && nTo < nCount ? nTo : -1;
}

int CGridKeyboard::Match(const QString& strPrefix, int nFrom) const
{
    const int nCount = static_cast<int>(m_buttons.size());
    // One letter typed again moves on to the next caption that starts with it.
    const bool bRepeat = strPrefix.size() > 1 && strPrefix.count(strPrefix[0]) == strPrefix.size();
    const QString strFind = bRepeat ? strPrefix.left(1) : strPrefix;
    const int nStart = nFrom < 0 ? 0 : (bRepeat || strPrefix.size() == 1 ? nFrom + 1 : nFrom);
    for (int i = 0; i < nCount; ++i) {
        const int n = (nStart + i) % nCount;
        if (m_buttons[n] && m_buttons[n]->text().startsWith(strFind, Qt::CaseInsensitive))
            return n;
    }
    return -1;
}

int CGridKeyboard::IndexOf(const QObject* pObject) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == pObject)
            return static_cast<int>(i);
    return -1;
}

void CGridKeyboard::FocusButton(int nIndex)
{
    QPushButton* pButton = m_buttons[static_cast<size_t>(nIndex)];
    if (!pButton)
        return;
    pButton->window()->setAttribute(Qt::WA_KeyboardFocusChange);  // the style draws the focus
    pButton->setFocus(Qt::OtherFocusReason);
    ShowButton(pButton);
}

void CGridKeyboard::ShowButton(QWidget* pButton)
{
    for (QWidget* p = pButton->parentWidget(); p; p = p->parentWidget())
        if (auto* pScroll = qobject_cast<QScrollArea*>(p)) {
            pScroll->ensureWidgetVisible(pButton, 0, 0);
            break;
        }
}

bool CGridKeyboard::TypeAhead(const QString& strText, int nFrom)
{
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_strTyped.clear();
    m_sinceTyped.start();
    m_strTyped += strText;
    const int nTo = Match(m_strTyped, nFrom);
    if (nTo >= 0)
        FocusButton(nTo);
    return true;
}

bool CGridKeyboard::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The window opens scrolled to the button in focus, once its scroll area is laid out.
    if (pEvent->type() == QEvent::Show && pWatched == parent()) {
        if (const int nFocus = IndexOf(static_cast<QWidget*>(parent())->focusWidget()); nFocus >= 0)
            ShowButton(m_buttons[static_cast<size_t>(nFocus)]);
        return false;
    }
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const int nFrom = IndexOf(pWatched);
    if (nFrom < 0 && pWatched != parent())
        return false;
    if (pKey->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    switch (pKey->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const int nTo = Neighbour(nFrom, pKey->key()); nTo >= 0)
            FocusButton(nTo);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (nFrom < 0)
            return false;  // the window's default command
        m_buttons[static_cast<size_t>(nFrom)]->click();
        return true;
    default:
        break;
    }
    const QString strText = pKey->text();
    if (strText.isEmpty() || !strText[0].isPrint() || strText[0].isSpace())
        return false;
    return TypeAhead(strText, nFrom);
}
