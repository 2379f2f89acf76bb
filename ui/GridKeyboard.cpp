/*
 * Watches a window, its grid buttons and optionally a filter edit through one event filter, and
 * turns key presses into focus moves, highlight moves or clicks. eventFilter sends keys from the
 * edit to FilterKey and keys from a button or the window to ButtonKey. Both find the target with
 * Neighbour, but the edit moves only the highlight while a button moves the focus, which in turn
 * sets the highlight. Indices refer to the full button list, hidden ones included, and a destroyed
 * button reads as null.
 */
#include "GridKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

namespace {

bool IsArrow(int nKey)
{
    return nKey == Qt::Key_Left || nKey == Qt::Key_Right || nKey == Qt::Key_Up || nKey == Qt::Key_Down;
}

bool IsEnter(int nKey) { return nKey == Qt::Key_Return || nKey == Qt::Key_Enter; }

}  // namespace

CGridKeyboard::CGridKeyboard(QWidget* pWindow, std::vector<QPointer<QPushButton>> buttons)
    : QObject(pWindow), m_buttons(std::move(buttons))
{
    // The window is watched for its Show event and for keys that no child has taken.
    pWindow->installEventFilter(this);
    for (const QPointer<QPushButton>& pButton : m_buttons)
        if (pButton)
            pButton->installEventFilter(this);
}

void CGridKeyboard::SetFilter(QLineEdit* pFilter)
{
    m_pFilter = pFilter;
    pFilter->installEventFilter(this);
    // Checkable only with a filter, since the checked state is how the highlight is drawn.
    for (const QPointer<QPushButton>& pButton : m_buttons)
        if (pButton)
            pButton->setCheckable(true);
}

void CGridKeyboard::SetHighlight(int nIndex)
{
    // nIndex must be -1 or a valid index into m_buttons. The keyboard focus is left alone, so
    // typing in the edit can go on.
    m_nHighlight = nIndex;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i])
            m_buttons[i]->setChecked(static_cast<int>(i) == nIndex);
    if (nIndex >= 0 && m_buttons[static_cast<size_t>(nIndex)])
        ShowButton(m_buttons[static_cast<size_t>(nIndex)]);
}

int CGridKeyboard::Neighbour(int nFrom, int nKey) const
{
    std::vector<int> shown;  // the shown buttons, in grid order
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && !m_buttons[i]->isHidden())
            shown.push_back(static_cast<int>(i));
    const int nCount = static_cast<int>(shown.size());
    if (nCount == 0)
        return -1;
    const auto it = std::find(shown.begin(), shown.end(), nFrom);
    // Covers -1 as well as a button the filter has just hidden: either way the arrow enters the
    // grid at its first shown button.
    if (it == shown.end())
        return shown.front();
    // The column count is read from the layout, as the number of shown buttons level with the
    // first one, so it stays right after the filter has re-placed them.
    int nColumns = 0;
    const int nTop = m_buttons[static_cast<size_t>(shown.front())]->geometry().top();
    for (int n : shown)
        nColumns += m_buttons[static_cast<size_t>(n)]->geometry().top() == nTop;
    const int nAt = static_cast<int>(it - shown.begin());
    int nTo = -1;
    switch (nKey) {
    case Qt::Key_Left: nTo = nAt - 1; break;
    case Qt::Key_Right: nTo = nAt + 1; break;
    // Steps count shown buttons, not list indices. With 4 columns and 10 shown, Down from position
    // 5 leads to 9, while from 7 it would be 11, so the answer is -1. Left from position 4 goes to
    // 3, the end of the row above.
    case Qt::Key_Up: nTo = nAt - nColumns; break;
    case Qt::Key_Down: nTo = nAt + nColumns; break;
    default: break;
    }
    return nTo >= 0 && nTo < nCount ? shown[static_cast<size_t>(nTo)] : -1;
}

int CGridKeyboard::Match(const QString& strPrefix, int nFrom) const
{
    const int nCount = static_cast<int>(m_buttons.size());
    // One letter typed again moves on to the next caption that starts with it.
    const bool bRepeat = strPrefix.size() > 1 && strPrefix.count(strPrefix[0]) == strPrefix.size();
    const QString strFind = bRepeat ? strPrefix.left(1) : strPrefix;
    // A single letter looks past the current button, a longer prefix starts at it: "a" may lead to
    // button 3, and "ad" then tests button 3 first, so it stays there if it still fits.
    const int nStart = nFrom < 0 ? 0 : (bRepeat || strPrefix.size() == 1 ? nFrom + 1 : nFrom);
    for (int i = 0; i < nCount; ++i) {
        // Wraps round, so the buttons before the start are tried too. With no buttons the loop
        // does not run, and nothing is divided by zero.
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
    // Walks up to the nearest scroll area; in a grid that does not scroll there is none and
    // nothing happens.
    for (QWidget* p = pButton->parentWidget(); p; p = p->parentWidget())
        if (auto* pScroll = qobject_cast<QScrollArea*>(p)) {
            pScroll->ensureWidgetVisible(pButton, 0, 0);
            break;
        }
}

bool CGridKeyboard::TypeAhead(const QString& strText, int nFrom)
{
    // A pause longer than the system's typing interval starts a new prefix.
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_strTyped.clear();
    m_sinceTyped.start();
    m_strTyped += strText;
    const int nTo = Match(m_strTyped, nFrom);
    if (nTo >= 0)
        FocusButton(nTo);
    // The key counts as used even when nothing matches, and its letter stays in the prefix until
    // the next pause.
    return true;
}

// In the filter edit: the arrows move the highlight and Enter picks it; the rest is typing.
bool CGridKeyboard::FilterKey(const QKeyEvent* pKey)
{
    if (IsArrow(pKey->key())) {
        if (const int nTo = Neighbour(m_nHighlight, pKey->key()); nTo >= 0)
            SetHighlight(nTo);
        // Taken even at the grid's edge, so the arrows do not move the text cursor in the edit.
        return true;
    }
    if (IsEnter(pKey->key()) && m_nHighlight >= 0 && m_buttons[static_cast<size_t>(m_nHighlight)]) {
        // click() takes the same path as the mouse, so the button's owner needs no separate
        // handling for Enter.
        m_buttons[static_cast<size_t>(m_nHighlight)]->click();
        return true;
    }
    return false;  // Enter with nothing highlighted is the window's default command
}

bool CGridKeyboard::ButtonKey(QObject* pWatched, const QKeyEvent* pKey)
{
    // -1 when the key came to the window itself; Neighbour then leads an arrow to the first shown
    // button.
    const int nFrom = IndexOf(pWatched);
    if (IsArrow(pKey->key())) {
        if (const int nTo = Neighbour(nFrom, pKey->key()); nTo >= 0)
            FocusButton(nTo);
        return true;
    }
    if (IsEnter(pKey->key())) {
        if (nFrom < 0)
            return false;  // the window's default command
        m_buttons[static_cast<size_t>(nFrom)]->click();
        return true;
    }
    const QString strText = pKey->text();
    // Space is left out because it presses the button in focus.
    const bool bTyping = pKey->key() == Qt::Key_Backspace ||
                         (!strText.isEmpty() && strText[0].isPrint() && !strText[0].isSpace());
    // Only from a button: a key the edit ignores travels up to the window, and sending it on from
    // there would return it to the edit.
    if (m_pFilter && nFrom >= 0 && bTyping) {
        m_pFilter->setFocus(Qt::OtherFocusReason);  // typing on a button goes on in the filter
        // A new event is sent because the original belongs to the button's delivery; this one
        // passes through eventFilter again, where FilterKey lets plain typing through to the edit.
        QKeyEvent copy(pKey->type(), pKey->key(), pKey->modifiers(), strText);
        QApplication::sendEvent(m_pFilter, &copy);
        return true;
    }
    if (m_pFilter || strText.isEmpty() || !strText[0].isPrint() || strText[0].isSpace())
        return false;
    return TypeAhead(strText, nFrom);
}

bool CGridKeyboard::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The window opens scrolled to the button in focus, once its scroll area is laid out.
    if (pEvent->type() == QEvent::Show && pWatched == parent()) {
        if (const int nFocus = IndexOf(static_cast<QWidget*>(parent())->focusWidget()); nFocus >= 0)
            ShowButton(m_buttons[static_cast<size_t>(nFocus)]);
        else if (m_nHighlight >= 0 && m_buttons[static_cast<size_t>(m_nHighlight)])
            ShowButton(m_buttons[static_cast<size_t>(m_nHighlight)]);
        return false;
    }
    // A button reached by Tab or the arrows becomes the highlight too.
    if (pEvent->type() == QEvent::FocusIn && m_pFilter && IndexOf(pWatched) >= 0) {
        // Returns false afterwards, so the button still handles gaining the focus itself.
        SetHighlight(IndexOf(pWatched));
        return false;
    }
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // Combinations with Ctrl, Alt or Meta stay with the window's shortcuts. Shift is needed for
    // capitals, and keypad keys carry a modifier of their own.
    if (pKey->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    if (pWatched == m_pFilter)
        return FilterKey(pKey);
    if (IndexOf(pWatched) < 0 && pWatched != parent())
        return false;
    return ButtonKey(pWatched, pKey);
}
