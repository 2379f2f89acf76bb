/*
 * The catalogue table, walked until an entry with a null name.
 */
#include "FieldType.h"

const FIELDTYPE g_fieldTypes[] = {
    {0, nullptr, nullptr},
};
