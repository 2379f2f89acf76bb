#pragma once

#include <QObject>

class CDialogLink;
class QScrollBar;

// Turns a QScrollBar's user actions into the dialog's WM_VSCROLL requests and keeps Qt from
// moving the bar itself: its position is only what the request's handler sets.
// Arrow and page clicks and Home/End send their request and, when the mouse button is let
// go (at once for the keyboard), SB_ENDSCROLL; a thumb drag sends SB_THUMBTRACK for every
// position, then SB_THUMBPOSITION and SB_ENDSCROLL on release; a wheel notch is a line step.
class CScrollBarAdapter : public QObject {
public:
    CScrollBarAdapter(CDialogLink& dlg, int nId, QScrollBar* pBar);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnAction(int nAction);
    void OnSliderReleased();
    void Send(unsigned nCode, int nPos = 0);

    CDialogLink& m_dlg;
    int m_nId;
    QScrollBar* m_pBar;
    bool m_bMouseDown = false;
    bool m_bEndPending = false;
};
