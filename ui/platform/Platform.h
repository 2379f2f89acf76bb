#pragma once

#include <cstdint>

// The small vocabulary of the desktop layer: plain integer types, message and notification
// codes, scroll requests, system commands and the standard command identifiers. The values
// are our own except where a caller sees them (command ids, scroll request codes).

using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Messages that reach a dialog's window procedure.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;      // wParam: id in the low half, code in the high
inline constexpr UINT WM_SYSCOMMAND = 0x0112;   // wParam: the system command
inline constexpr UINT WM_VSCROLL = 0x0115;      // wParam: MakeScrollWParam; lParam: bar's id
inline constexpr UINT WM_DROPFILES = 0x0233;    // wParam: the DROPPED_FILES, valid for the call

// Notification codes carried by WM_COMMAND.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT EN_CHANGE = 0x0300;

// Scroll requests of WM_VSCROLL.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// System commands of WM_SYSCOMMAND; the low four bits belong to the system.
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// Standard command identifiers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_HELP = 57670;

// ShowWindow requests.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;

// Message box styles.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;

constexpr WPARAM MAKEWPARAM(UINT nLow, UINT nHigh)
{
    return static_cast<WPARAM>((nLow & 0xFFFFu) | ((nHigh & 0xFFFFu) << 16));
}
constexpr UINT LOWORD(WPARAM w) { return static_cast<UINT>(w & 0xFFFFu); }
constexpr UINT HIWORD(WPARAM w) { return static_cast<UINT>((w >> 16) & 0xFFFFu); }

// WM_VSCROLL keeps the whole thumb position above the request, so positions past 65535 survive.
constexpr WPARAM MakeScrollWParam(UINT nCode, UINT nPos)
{
    return static_cast<WPARAM>((nCode & 0xFFFFu) | (static_cast<std::uint64_t>(nPos) << 16));
}
constexpr UINT ScrollCode(WPARAM w) { return LOWORD(w); }
constexpr UINT ScrollPos(WPARAM w) { return static_cast<UINT>(static_cast<std::uint64_t>(w) >> 16); }
