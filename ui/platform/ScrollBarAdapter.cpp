/*
 * Translates a scroll bar's signals and mouse events into WM_VSCROLL messages for the dialog.
 * OnAction handles the slider actions, while the event filter tracks the mouse button and replaces
 * the wheel. They share m_bMouseDown and m_bEndPending, which decide when SB_ENDSCROLL is sent.
 */
#include "ScrollBarAdapter.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "DialogLink.h"

CScrollBarAdapter::CScrollBarAdapter(CDialogLink& dlg, int nId, QScrollBar* pBar)
    : QObject(pBar), m_dlg(dlg), m_nId(nId), m_pBar(pBar)
{
    connect(pBar, &QAbstractSlider::actionTriggered, this, &CScrollBarAdapter::OnAction);
    connect(pBar, &QAbstractSlider::sliderReleased, this, &CScrollBarAdapter::OnSliderReleased);
    pBar->installEventFilter(this);
}

void CScrollBarAdapter::Send(unsigned nCode, int nPos)
{
    m_dlg.SendMessage(WM_VSCROLL, MakeScrollWParam(nCode, static_cast<UINT>(nPos)), m_nId);
}

void CScrollBarAdapter::OnAction(int nAction)
{
    // Qt has already moved the slider position when this signal arrives, but not yet the value.
    // The position must be read before the reset below: dragging from value 10 to 14 sends 14,
    // while the bar stays at 10 unless the handler moves it.
    const int nTracked = m_pBar->sliderPosition();
    m_pBar->setSliderPosition(m_pBar->value());  // undo Qt's own move
    unsigned nCode = SB_ENDSCROLL;
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub: nCode = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: nCode = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: nCode = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: nCode = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: nCode = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: nCode = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
        if (m_pBar->isSliderDown()) {
            Send(SB_THUMBTRACK, nTracked);
            return;
        }
        return;  // moves not made by the thumb (the wheel) arrive as line steps instead
    default:
        return;
    }
    Send(nCode);
    // An arrow held down with the mouse repeats its request, so the one SB_ENDSCROLL waits for the
    // release seen in eventFilter.
    if (m_bMouseDown)
        m_bEndPending = true;
    else
        Send(SB_ENDSCROLL);
}

void CScrollBarAdapter::OnSliderReleased()
{
    Send(SB_THUMBPOSITION, m_pBar->sliderPosition());
    Send(SB_ENDSCROLL);
}

bool CScrollBarAdapter::eventFilter(QObject*, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
        m_bMouseDown = true;
        break;
    case QEvent::MouseButtonRelease:
        m_bMouseDown = false;
        if (m_bEndPending) {
            m_bEndPending = false;
            Send(SB_ENDSCROLL);
        }
        break;
    case QEvent::Wheel: {
        const int nDelta = static_cast<QWheelEvent*>(pEvent)->angleDelta().y();
        if (nDelta != 0 && m_pBar->isEnabled()) {
            Send(nDelta > 0 ? SB_LINEUP : SB_LINEDOWN);
            Send(SB_ENDSCROLL);
        }
        // The wheel event is swallowed even when nothing was sent, so the bar does not scroll by
        // itself.
        return true;
    }
    default:
        break;
    }
    return false;
}
