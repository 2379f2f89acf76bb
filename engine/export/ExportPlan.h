#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FieldMap.h"

// What every record of an export writes, worked out once from the mapping list: one group per
// catalogue id, placed where the first mapping with that id stands, holding the fields of all
// mappings with that id in list order. The list itself is not changed.
class CExportPlan {
public:
    struct GROUP {
        std::string strHead;          // group head in file form
        std::vector<int64_t> fields;  // field numbers, first mapping's first
        std::size_t nMapping;         // list position of the mapping that opens the group
    };

    explicit CExportPlan(const CMapList& list);

    std::vector<GROUP> m_groups;
    std::vector<int64_t> m_fetches;  // field numbers in the order a record fetches them
    std::size_t m_nMappings = 0;     // user-interface turns per record
    bool m_bNegativeField = false;   // a field number below 0 is mapped
};
