#include "UserInterfaceTurn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

CUserInterfaceTurn& CUserInterfaceTurn::Instance()
{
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
    if (!turn.m_sinceLastPump.isValid() || turn.m_sinceLastPump.elapsed() >= turn.m_nMinInterval) {
        CancelWatch watch;
        QCoreApplication::processEvents();
        turn.m_sinceLastPump.start();
    }
    const bool bCancel = turn.m_bCancel;
    turn.m_bCancel = false;
    return bCancel;
}

CUserInterfaceTurn::CancelWatch::CancelWatch() { ++Instance().m_nWatching; }

CUserInterfaceTurn::CancelWatch::~CancelWatch() { --Instance().m_nWatching; }

bool CUserInterfaceTurn::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (m_nWatching == 0 || !pWatched->isWidgetType())
        return false;
    if (pEvent->type() != QEvent::MouseButtonPress && pEvent->type() != QEvent::MouseButtonDblClick)
        return false;
    if (static_cast<QMouseEvent*>(pEvent)->button() != Qt::LeftButton)
        return false;
    m_bCancel = true;
    return true;
}
