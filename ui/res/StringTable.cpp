/*
 * Defines the program's text, looked up by id.
 */
#include "Resource.h"
#include "ResourceData.h"

// Add strings before the null entry; no count is passed.
const STRING_RESOURCE g_stringTable[] = {
    {IDS_ABOUTBOX, "&About QFConvert..."},
    {0, nullptr},
};
