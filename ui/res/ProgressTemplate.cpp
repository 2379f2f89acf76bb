#include "Platform.h"
#include "Resource.h"
#include "ResourceData.h"

// The progress window of a conversion: a bar, a status text as wide as the bar (for the
// longest counts) and a Cancel button.
const DIALOG_TEMPLATE g_dlgProgress = {
    IDD_PROGRESS, "Converting File ...", 200, 65, 8,
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    {
        {IDC_PROGRESS_BAR, CONTROL_KIND::ProgressBar, "", 17, 8, 167, 11, WS_BORDER, {}},
        {IDC_PROGRESS_TEXT, CONTROL_KIND::Static, "", 17, 25, 167, 11, SS_CENTER | WS_GROUP, {}},
        {IDCANCEL, CONTROL_KIND::PushButton, "Cancel", 75, 45, 50, 14, BS_CENTER | WS_TABSTOP, {}},
    },
};
