#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

class CDialog;
class QScrollBar;

// One row of a dialog's event table: the message, for WM_COMMAND the notification code and the
// range of control ids, for WM_VSCROLL the scroll bar's id; and the handler to run.
struct EVENT_ENTRY {
    UINT message;
    UINT nCode;
    int nFirstId;
    int nLastId;
    std::function<LRESULT(CDialog&, WPARAM, LPARAM)> handler;
};

using EVENT_TABLE = std::vector<EVENT_ENTRY>;

// What WM_DROPFILES carries: the dropped local files (never folders, at least one), in the
// local 8-bit encoding, and the id of the control they were dropped on (0: the dialog itself).
struct DROPPED_FILES {
    std::vector<std::string> paths;
    int nControlId;
};

// Makers for the rows, one per kind of handler. T is the dialog class that owns the table.
namespace events {

template <class T>
EVENT_ENTRY Notify(UINT nCode, int nId, void (T::*pfn)())
{
    return {WM_COMMAND, nCode, nId, nId, [pfn](CDialog& d, WPARAM, LPARAM) -> LRESULT {
                (static_cast<T&>(d).*pfn)();
                return 0;
            }};
}

template <class T>
EVENT_ENTRY Clicked(int nId, void (T::*pfn)()) { return Notify(BN_CLICKED, nId, pfn); }
template <class T>
EVENT_ENTRY SelChange(int nId, void (T::*pfn)()) { return Notify(CBN_SELCHANGE, nId, pfn); }
template <class T>
EVENT_ENTRY EditChange(int nId, void (T::*pfn)()) { return Notify(EN_CHANGE, nId, pfn); }

// BN_CLICKED of any id from nFirstId to nLastId; the handler gets the id.
template <class T>
EVENT_ENTRY CommandRange(int nFirstId, int nLastId, void (T::*pfn)(UINT))
{
    return {WM_COMMAND, BN_CLICKED, nFirstId, nLastId,
            [pfn](CDialog& d, WPARAM w, LPARAM) -> LRESULT {
                (static_cast<T&>(d).*pfn)(LOWORD(w));
                return 0;
            }};
}

// WM_VSCROLL of the scroll bar nBarId: the request, the thumb position and the bar.
template <class T>
EVENT_ENTRY VScroll(int nBarId, void (T::*pfn)(UINT, UINT, QScrollBar*))
{
    return {WM_VSCROLL, 0, nBarId, nBarId, [pfn](CDialog& d, WPARAM w, LPARAM l) -> LRESULT {
                T& dlg = static_cast<T&>(d);
                (dlg.*pfn)(ScrollCode(w), ScrollPos(w), dlg.GetScrollBar(static_cast<int>(l)));
                return 0;
            }};
}

template <class T>
EVENT_ENTRY SysCommand(void (T::*pfn)(UINT, LPARAM))
{
    return {WM_SYSCOMMAND, 0, 0, 0, [pfn](CDialog& d, WPARAM w, LPARAM l) -> LRESULT {
                (static_cast<T&>(d).*pfn)(static_cast<UINT>(w), l);
                return 0;
            }};
}

// A message without arguments or result: WM_PAINT, WM_DESTROY.
template <class T>
EVENT_ENTRY Message(UINT message, void (T::*pfn)())
{
    return {message, 0, 0, 0, [pfn](CDialog& d, WPARAM, LPARAM) -> LRESULT {
                (static_cast<T&>(d).*pfn)();
                return 0;
            }};
}

// WM_DROPFILES: the handler gets the dropped files.
template <class T>
EVENT_ENTRY DropFiles(void (T::*pfn)(const DROPPED_FILES&))
{
    return {WM_DROPFILES, 0, 0, 0, [pfn](CDialog& d, WPARAM w, LPARAM) -> LRESULT {
                (static_cast<T&>(d).*pfn)(*reinterpret_cast<const DROPPED_FILES*>(w));
                return 0;
            }};
}

// WM_CREATE: the handler returns 0, or -1 to refuse the window.
template <class T>
EVENT_ENTRY Create(int (T::*pfn)())
{
    return {WM_CREATE, 0, 0, 0, [pfn](CDialog& d, WPARAM, LPARAM) -> LRESULT {
                return (static_cast<T&>(d).*pfn)();
            }};
}

// WM_QUERYDRAGICON: the result is the address of the icon the handler returns.
template <class T, class R>
EVENT_ENTRY QueryDragIcon(const R& (T::*pfn)() const)
{
    return {WM_QUERYDRAGICON, 0, 0, 0, [pfn](CDialog& d, WPARAM, LPARAM) -> LRESULT {
                return reinterpret_cast<LRESULT>(&(static_cast<T&>(d).*pfn)());
            }};
}

}  // namespace events
