#include "Platform.h"
#include "Resource.h"
#include "ResourceData.h"

// The About box: the icon, the name and version, the rights notice, OK and one sentence on
// what the program does.
const DIALOG_TEMPLATE g_dlgAbout = {
    IDD_ABOUTBOX, "About QFConvert", 217, 70, 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {
        {IDC_STATIC, CONTROL_KIND::Icon, "128", 5, 5, 20, 20, 0, {}},
        {IDC_STATIC, CONTROL_KIND::Static, "QFConvert Version 1.0 Beta 2", 35, 10, 119, 8,
         SS_NOPREFIX | WS_GROUP, {}},
        {IDC_STATIC, CONTROL_KIND::Static, "Copyright (C) 2026 QFConvert", 35, 25, 106, 8,
         WS_GROUP, {}},
        {IDOK, CONTROL_KIND::PushButton, "OK", 180, 5, 32, 14,
         BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, {}},
        {IDC_STATIC, CONTROL_KIND::Static,
         "QF Convert will take an ASCII delimited file and convert it to a format that "
         "Quillfern can easily import.",
         15, 45, 182, 22, WS_GROUP, {}},
    },
};
