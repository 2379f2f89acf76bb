#pragma once

#include "DialogTemplate.h"
#include "Resources.h"

// The resource data compiled into the program (one source file per resource under res/), in the
// platform layer's forms. RegisterResources.cpp registers the string table and the icons.

// The string table, ended by an entry whose text is null.
extern const STRING_RESOURCE g_stringTable[];
// The icons, ended by an entry whose picture is null.
extern const ICON_RESOURCE g_iconTable[];

// Dialog templates.
extern const DIALOG_TEMPLATE g_dlgConvert;    // IDD_CONVERT_DIALOG
extern const DIALOG_TEMPLATE g_dlgFieldType;  // IDD_FIELD_TYPE
extern const DIALOG_TEMPLATE g_dlgProgress;   // IDD_PROGRESS
extern const DIALOG_TEMPLATE g_dlgAbout;      // IDD_ABOUTBOX
