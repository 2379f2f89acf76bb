/*
 * Lets a long run process waiting events and learn of a cancel request. One event filter on the
 * application holds the shared state: CancelWatch and RunHold raise its counters, eventFilter sets
 * m_bCancel, and Take reads and clears it.
 */
#include "UserInterfaceTurn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

CUserInterfaceTurn& CUserInterfaceTurn::Instance()
{
    // The first call needs an existing QApplication, which then owns the filter.
    static CUserInterfaceTurn* s_pInstance = [] {
        auto* pTurn = new CUserInterfaceTurn;
        pTurn->setParent(qApp);
        qApp->installEventFilter(pTurn);
        return pTurn;
    }();
    return *s_pInstance;
}

void CUserInterfaceTurn::SetMinInterval(int nMilliseconds)
{
    Instance().m_nMinInterval = nMilliseconds;
}

bool CUserInterfaceTurn::Take()
{
    CUserInterfaceTurn& turn = Instance();
    // An invalid timer means no pump has happened yet. The timer restarts after the pump, so with
    // 20 ms a pump ending at 100 ms lets the next one start at 120 ms.
    if (!turn.m_sinceLastPump.isValid() || turn.m_sinceLastPump.elapsed() >= turn.m_nMinInterval) {
        // Turns the filter on for this pump even when no outer watch is alive.
        CancelWatch watch;
        QCoreApplication::processEvents();
        turn.m_sinceLastPump.start();
    }
    const bool bCancel = turn.m_bCancel;
    turn.m_bCancel = false;
    return bCancel;
}

// A count rather than a flag, so that watches can nest, as Take's does inside a RunHold.
CUserInterfaceTurn::CancelWatch::CancelWatch() { ++Instance().m_nWatching; }

CUserInterfaceTurn::CancelWatch::~CancelWatch() { --Instance().m_nWatching; }

CUserInterfaceTurn::RunHold::RunHold() { ++Instance().m_nHolding; }

CUserInterfaceTurn::RunHold::~RunHold() { --Instance().m_nHolding; }

namespace {

bool IsHeldDuringRun(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CUserInterfaceTurn::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (m_nWatching == 0 || !pWatched->isWidgetType())
        return false;
    const QEvent::Type type = pEvent->type();
    // Qt delivers the second press of a double click as MouseButtonDblClick, so both types count
    // as a cancel.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        m_bCancel = true;
        return true;
    }
    // RunHold owns a CancelWatch, so m_nWatching is above zero during a hold and the early return
    // above does not skip this test.
    return m_nHolding > 0 && IsHeldDuringRun(type);
}
