#include "Resource.h"
#include "ResourceData.h"

// The field-type picker: no controls; its size is replaced when the grid is built.
const DIALOG_TEMPLATE g_dlgFieldType = {
    IDD_FIELD_TYPE, "Field Type", 220, 146, 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {},
};
