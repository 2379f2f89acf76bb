#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

// One mapping record: import field m_nField is written under catalogue name m_strName.
// m_nMapId and m_strType are filled by CDelimitedConverter::LookupFieldType.
class CFieldMap {
public:
    virtual ~CFieldMap() = default;

    int64_t m_nField = 0;
    int32_t m_nMapId = 0;
    std::string m_strType;
    std::string m_strName;
};

// The mapping list: at most one record per field number, in order of first collection.
// The list owns its records and never holds a null entry.
using CMapList = std::list<std::unique_ptr<CFieldMap>>;
