#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include <QLineEdit>
class QPushButton;
class QWidget;

// Moves the focus among a grid of buttons laid out row by row, for the keyboard: the arrow keys
// go to the neighbouring shown cell (Down to the button below, Right to the next one), and Enter
// picks the button in focus. With a filter edit, the grid has a highlighted button (shown
// checked) that Enter in the edit picks and the arrow keys in the edit move, and text typed on a
// button goes on into the edit; without one, typing the first letters of a caption goes to the
// first button whose caption starts with them (the same letter again goes on to the next such
// button). With the focus on the window and no button, an arrow key goes to the first button.
// A grid that scrolls opens at the button in focus. Owned by the window it watches.
class CGridKeyboard : public QObject {
public:
    CGridKeyboard(QWidget* pWindow, std::vector<QPointer<QPushButton>> buttons);

    // The button the arrow key nKey leads to from button nFrom (-1: none) among the shown ones;
    // -1 when there is none in that direction.
    int Neighbour(int nFrom, int nKey) const;
    // The button that the typed prefix strPrefix leads to from button nFrom; -1 when none.
    int Match(const QString& strPrefix, int nFrom) const;

    // The filter edit whose keys move the highlight (not owned).
    void SetFilter(QLineEdit* pFilter);
    // Highlights button nIndex (-1: none), scrolling the grid to it.
    void SetHighlight(int nIndex);
    int Highlight() const { return m_nHighlight; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    int IndexOf(const QObject* pObject) const;
    void FocusButton(int nIndex);
    // Scrolls the grid, where it scrolls, to show pButton.
    static void ShowButton(QWidget* pButton);
    bool TypeAhead(const QString& strText, int nFrom);
    bool FilterKey(const QKeyEvent* pKey);
    bool ButtonKey(QObject* pWatched, const QKeyEvent* pKey);

    std::vector<QPointer<QPushButton>> m_buttons;
    QPointer<QLineEdit> m_pFilter;
    int m_nHighlight = -1;
    QString m_strTyped;
    QElapsedTimer m_sinceTyped;
};
