/*
 * Checks the table of field types and the lookups that read it. One test walks g_fieldTypes up to
 * the entry without a name and holds each entry against CReferenceScan's own copy and both
 * FIELDTYPE searches; the other runs LookupFieldType on field maps and looks at what it leaves in
 * them. A new entry therefore has to go into both copies, and the counts and ids expected here
 * change with it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FieldType.h"
#include "PlainWindow.h"
#include "model/ReferenceScan.h"

TEST(FieldTypeTable, HoldsTheCatalogueInOrder)
{
    std::set<std::string> names;
    const std::set<std::string> types = {"ignore", "date", "time", "multi", "single"};
    int n = 0;
    // Starts below zero so that the first id, 0, passes the strictly rising check.
    int nLastId = -1;
    for (; g_fieldTypes[n].pszName; ++n) {
        const FIELDTYPE& entry = g_fieldTypes[n];
        SCOPED_TRACE(entry.pszName);
        EXPECT_GT(entry.nId, nLastId);
        nLastId = entry.nId;
        EXPECT_TRUE(names.insert(entry.pszName).second) << "name twice";
        EXPECT_EQ(types.count(entry.pszType), 1u);
        int nId = -1;
        std::string type;  // the model's own copy of the table agrees entry by entry
        ASSERT_TRUE(CReferenceScan::Lookup(entry.pszName, nId, type));
        EXPECT_EQ(nId, entry.nId);
        EXPECT_EQ(type, entry.pszType);
        EXPECT_EQ(FIELDTYPE::ByName(entry.pszName), &entry);
        EXPECT_EQ(FIELDTYPE::ById(entry.nId), &entry);
    }
    EXPECT_EQ(n, 85);
    EXPECT_EQ(FIELDTYPE::Count(), 85u);
    // 85 entries with ids from 0 to 88 leave four gaps, 86 among them; 89 lies just past the last
    // id.
    for (int64_t nId : {-1, 86, 89, 3000})  // ids the catalogue skips or never reaches
        EXPECT_EQ(FIELDTYPE::ById(nId), nullptr) << nId;
    EXPECT_EQ(nLastId, 88);
    // The end entry shares id 0 with "Ignore", so a search by id has to stop before it.
    EXPECT_EQ(g_fieldTypes[n].nId, 0);
    EXPECT_EQ(g_fieldTypes[n].pszType, nullptr);
}

// Case, a trailing space and the table's own spelling all count: "Assitant" is found, "Assistant"
// is not.
TEST(FieldTypeTable, LookupMatchesWholeNamesExactly)
{
    const struct {
        const char* pszName;
        int nResult;
        int nId;
        const char* pszType;
    } cases[] = {
        {"Ignore", 1, 0, "ignore"},   {"Date", 1, 1, "date"},       {"Assitant", 1, 69, "single"},
        {"Addrs:Notes", 1, 79, "multi"}, {"Priority", 1, 88, "single"}, {"Mr./Mrs.", 1, 28, "single"},
        {"Assistant", 0, 7, "kept"},  {"date", 0, 7, "kept"},       {"Date ", 0, 7, "kept"},
        {"", 0, 7, "kept"},
    };
    CPlainWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFieldMap map;
        map.m_strName = c.pszName;
        // The id 7 and the type "kept" show that a miss writes nothing; no matching row expects
        // either value.
        map.m_nMapId = 7;
        map.m_strType = "kept";
        for (int pass = 0; pass < 2; ++pass) {  // a second lookup changes nothing more
            EXPECT_EQ(window.m_pConverter->LookupFieldType(&map), c.nResult);
            EXPECT_EQ(map.m_nMapId, c.nId);
            EXPECT_EQ(map.m_strType, c.pszType);
            EXPECT_EQ(map.m_strName, c.pszName);
        }
    }
}
