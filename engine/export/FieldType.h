#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One entry of the field-type catalogue: id written as MAP, display name, type word. The
// look-ups are the one way to search the catalogue; they return null when nothing matches.
struct FIELDTYPE {
    int32_t nId;
    const char* pszName;
    const char* pszType;

    // The entry whose name equals strName byte for byte.
    static const FIELDTYPE* ByName(std::string_view strName);
    // The entry with catalogue id nId (ids are unique).
    static const FIELDTYPE* ById(int64_t nId);
    // Entries before the terminator.
    static std::size_t Count();
};

// The 85 catalogue entries in table order, then a terminator whose pszName is null.
// Walks stop at the terminator; no count is stored.
extern const FIELDTYPE g_fieldTypes[];
