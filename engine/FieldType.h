#pragma once

#include <cstdint>

// One entry of the field-type catalogue: id written as MAP, display name, type word.
struct FIELDTYPE {
    int32_t nId;
    const char* pszName;
    const char* pszType;
};

// The 85 catalogue entries in table order, then a terminator whose pszName is null.
// Walks stop at the terminator; no count is stored.
extern const FIELDTYPE g_fieldTypes[];
