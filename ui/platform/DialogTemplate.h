#pragma once

#include <initializer_list>

// A dialog template as data: the window's caption, size and styles, and its controls in
// template order. Positions and sizes are in dialog units of the template's font.

enum class CONTROL_KIND {
    Edit,          // single-line edit
    DropDownList,  // pick-only choice list; cy includes the opened list
    PushButton,
    Static,        // static text
    GroupBox,
    VScrollBar,
    ProgressBar,
    Icon,          // an icon; the caption holds the icon resource number, e.g. "128"
    CheckBox,      // a check box with its caption beside it
};

// Control styles (our own bit values; names as the templates give them).
enum : unsigned {
    WS_DISABLED = 1u << 0,
    WS_TABSTOP = 1u << 1,
    WS_GROUP = 1u << 2,
    WS_BORDER = 1u << 3,
    ES_READONLY = 1u << 4,
    ES_AUTOHSCROLL = 1u << 5,
    CBS_SORT = 1u << 6,
    SS_RIGHT = 1u << 7,
    SS_CENTER = 1u << 8,
    SS_NOPREFIX = 1u << 9,
    BS_DEFPUSHBUTTON = 1u << 10,
    BS_CENTER = 1u << 11,
};

// Window styles of the dialog itself.
enum : unsigned {
    DS_MODALFRAME = 1u << 0,
    DS_SETFONT = 1u << 1,
    WS_POPUP = 1u << 2,
    WS_CAPTION = 1u << 3,
    WS_SYSMENU = 1u << 4,
    WS_MINIMIZEBOX = 1u << 5,
    WS_VISIBLE = 1u << 6,
    WS_EX_APPWINDOW = 1u << 7,
    WS_EX_CLIENTEDGE = 1u << 8,
    WS_EX_ACCEPTFILES = 1u << 9,  // files dropped on the window come as WM_DROPFILES
};

inline constexpr int IDC_STATIC = -1;

struct DIALOG_ITEM {
    int nId;
    CONTROL_KIND kind;
    const char* pszCaption;  // "" for none
    int x, y, cx, cy;
    unsigned style;
    std::initializer_list<const char*> items;  // initial list entries, in insertion order
};

struct DIALOG_TEMPLATE {
    int nIDD;
    const char* pszCaption;
    int cx, cy;
    int nPointSize;
    unsigned style;
    std::initializer_list<DIALOG_ITEM> controls;
};
