#pragma once

#include <QElapsedTimer>
#include <QObject>

// The user-interface turn of a long run on the one thread: Take() dispatches the waiting
// events and reports whether the user asked to cancel. While a turn is under way, or while a
// CancelWatch is alive (for the length of an export), a left-button press in the client area
// of any of the program's windows is not delivered: it is recorded as the cancel request.
// Presses on a window's title bar belong to the window manager and never count.
class CUserInterfaceTurn : public QObject {
public:
    // Pumps the events, at most once per minimum interval; true when a cancel was taken since
    // the last call. The request is consumed by the call that returns it.
    static bool Take();
    // The shortest time between two pumps (0: pump on every call). 20 ms by default.
    static void SetMinInterval(int nMilliseconds);

    // Watches for the cancel press for as long as it lives.
    class CancelWatch {
    public:
        CancelWatch();
        ~CancelWatch();
        CancelWatch(const CancelWatch&) = delete;
        CancelWatch& operator=(const CancelWatch&) = delete;
    };

    // For the length of a run: watches for the cancel press as CancelWatch does, and holds back
    // every other pointer input to the program's windows (other buttons, releases, moves, the
    // wheel, context menus and so the system menu, drags and drops, touch and tablet), so no
    // handler of a window runs in the middle of the run. Keys are left to the progress window,
    // which holds back those meant for the other windows.
    class RunHold {
    public:
        RunHold();
        ~RunHold();
        RunHold(const RunHold&) = delete;
        RunHold& operator=(const RunHold&) = delete;

    private:
        CancelWatch m_watch;
    };

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    static CUserInterfaceTurn& Instance();

    int m_nWatching = 0;
    int m_nHolding = 0;
    bool m_bCancel = false;
    int m_nMinInterval = 20;
    QElapsedTimer m_sinceLastPump;
};
