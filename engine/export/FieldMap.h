#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "FieldType.h"

// One mapping record: import field m_nField is written under catalogue name m_strName.
// m_nMapId and m_strType are filled by Lookup.
class CFieldMap {
public:
    virtual ~CFieldMap() = default;

    // Fills m_nMapId and m_strType from the catalogue entry named m_strName; false, with both
    // left as they were, when the name is not in the catalogue.
    bool Lookup()
    {
        const FIELDTYPE* pType = FIELDTYPE::ByName(m_strName);
        if (!pType)
            return false;
        m_nMapId = pType->nId;
        m_strType = pType->pszType;
        return true;
    }

    int64_t m_nField = 0;
    int32_t m_nMapId = 0;
    std::string m_strType;
    std::string m_strName;
};

// The mapping list: at most one record per field number, in order of first collection.
// The list owns its records and never holds a null entry.
using CMapList = std::list<std::unique_ptr<CFieldMap>>;
