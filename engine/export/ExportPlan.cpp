/*
 * Looks up copies of all mappings first, since grouping compares the ids found, then opens a group
 * at each mapping not yet taken.
 */
#include "ExportPlan.h"

#include "DocumentWriter.h"

CExportPlan::CExportPlan(const CMapList& list)
{
    // The lookup fills a record's id and type; copies keep the list as it is.
    std::vector<CFieldMap> maps;
    for (const auto& pMap : list) {
        maps.push_back(*pMap);
        maps.back().Lookup();
        m_bNegativeField = m_bNegativeField || pMap->m_nField < 0;
    }
    m_nMappings = maps.size();

    std::vector<bool> grouped(maps.size(), false);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        if (grouped[m])
            continue;
        GROUP group{CDocumentWriter::HeadBytes(maps[m].m_strType, maps[m].m_nMapId), {}, m};
        // Starting at m is enough: an earlier mapping with this id would have taken m. Ids 5, 9, 5
        // give group 5 with mappings 0 and 2, then group 9.
        for (std::size_t l = m; l < maps.size(); ++l) {
            if (maps[l].m_nMapId != maps[m].m_nMapId)
                continue;
            grouped[l] = true;
            group.fields.push_back(maps[l].m_nField);
            m_fetches.push_back(maps[l].m_nField);
        }
        m_groups.push_back(std::move(group));
    }
}
