#pragma once

#include "DialogTemplate.h"

// The resource data compiled into the program (one source file per resource under res/).

struct STRING_RESOURCE {
    int nId;
    const char* pszText;
};
// The string table, ended by an entry whose text is null.
extern const STRING_RESOURCE g_stringTable[];

struct ICON_RESOURCE {
    int nId;
    const char* const* ppszXpm;  // the picture in XPM form
};
// The icons, ended by an entry whose picture is null.
extern const ICON_RESOURCE g_iconTable[];

// Dialog templates.
extern const DIALOG_TEMPLATE g_dlgConvert;    // IDD_CONVERT_DIALOG
extern const DIALOG_TEMPLATE g_dlgFieldType;  // IDD_FIELD_TYPE
extern const DIALOG_TEMPLATE g_dlgProgress;   // IDD_PROGRESS
extern const DIALOG_TEMPLATE g_dlgAbout;      // IDD_ABOUTBOX
