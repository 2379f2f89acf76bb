/*
 * Checks how the converter keeps the window's list of field mappings in step with the preview
 * grid. CollectMappings turns row labels and names into records in m_mapList, AddMapping puts in a
 * single record, and ShowMappings writes the names back to the rows in view. The tests fill the
 * grid or the list by hand, call the converter and compare the other side.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PlainWindow.h"

namespace {

using Mappings = std::vector<std::pair<int64_t, std::string>>;

Mappings ListOf(const CPlainWindow& window)
{
    Mappings out;
    for (const auto& pMap : window.m_mapList)
        out.emplace_back(pMap->m_nField, pMap->m_strName);
    return out;
}

// Names the row whose number label is nField (labels "1".."12" of a fresh grid), as the picker
// does, then collects.
void Pick(CPlainWindow& window, int nRow, const std::string& strName)
{
    window.m_grid.m_rows[nRow].strName = strName;
    window.m_pConverter->CollectMappings();
}

// Counts the records destroyed, to show that the list owns them.
struct CCountedMap : CFieldMap {
    explicit CCountedMap(int nField, int& nDestroyed) : m_nDestroyed(nDestroyed) { m_nField = nField; }
    // The override compiles only while CFieldMap has a virtual destructor, which the list needs to
    // destroy a derived record through its base pointer.
    ~CCountedMap() override { ++m_nDestroyed; }
    int& m_nDestroyed;
};

}  // namespace

TEST(MapList, CollectKeepsFirstCollectionOrderAndReplacesInPlace)
{
    // Names picked earlier stay on the grid, so each collection meets them again. In the second
    // case row 2 (field 3) is collected first and row 0 (field 1) next; the third pick changes
    // field 3 where it stands and does not move it behind field 1.
    const struct {
        const char* pszWhat;
        std::vector<std::pair<int, const char*>> picks;  // row, name ("" = closed without choice)
        Mappings want;
    } cases[] = {
        {"order of first collection", {{2, "Date"}, {0, "To:Name"}}, {{3, "Date"}, {1, "To:Name"}}},
        {"replaced in place", {{2, "Date"}, {0, "To:Name"}, {2, "Time"}}, {{3, "Time"}, {1, "To:Name"}}},
        {"Ignore keeps the record", {{4, "Date"}, {4, "Ignore"}}, {{5, "Ignore"}}},
        {"same name for two fields", {{0, "CC"}, {1, "CC"}}, {{1, "CC"}, {2, "CC"}}},
        {"picker closed without choice", {{1, "Date"}, {5, ""}}, {{2, "Date"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CPlainWindow window;
        for (const auto& [nRow, pszName] : c.picks)
            if (*pszName)
                Pick(window, nRow, pszName);
            else
                window.m_pConverter->CollectMappings();
        EXPECT_EQ(ListOf(window), c.want);
    }
}

TEST(MapList, CollectReadsFieldNumbersFromTheLabels)
{
    // Leading blanks and a minus sign are accepted, text after the digits is ignored, no digits
    // give 0, and a number too large for 64 bits ends at INT64_MAX. The eleven nines show that the
    // number is not cut to 32 bits.
    const struct {
        const char* pszLabel;
        int64_t nField;
    } cases[] = {{"17", 17},   {"  8x", 8},   {"-3", -3}, {"", 0}, {"abc", 0}, {"99999999999", 99999999999},
                 {"99999999999999999999", INT64_MAX}};
    for (const auto& c : cases) {
        CPlainWindow window;
        window.m_grid.m_rows[0].strNumber = c.pszLabel;
        Pick(window, 0, "Date");
        EXPECT_EQ(ListOf(window), (Mappings{{c.nField, "Date"}})) << c.pszLabel;
    }
}

TEST(MapList, RecollectedRecordsAreNewAndUnlooked)
{
    CPlainWindow window;
    Pick(window, 0, "Date");
    window.m_pConverter->LookupFieldType(window.m_mapList.front().get());
    ASSERT_EQ(window.m_mapList.front()->m_nMapId, 1);
    // The name is unchanged, yet collecting drops the id and type found before, so a lookup has to
    // be made again after each collection.
    window.m_pConverter->CollectMappings();
    EXPECT_EQ(window.m_mapList.front()->m_nMapId, 0);
    EXPECT_EQ(window.m_mapList.front()->m_strType, "");
}

TEST(MapList, ShowMappingsUsesTheFirstRowsLabelAsWindowStart)
{
    CPlainWindow window;
    for (int nField : {1, 5, 14, 16, 40}) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = nField;
        pMap->m_strName = "N" + std::to_string(nField);
        window.m_pConverter->AddMapping(std::move(pMap));
    }
    // A field's row is its number less the first label, and is shown only if it lies on the grid.
    // From 5, field 14 lands on row 9 and 16 on row 11, while 1 would be row -4 and 40 row 35.
    const struct {
        const char* pszStart;
        std::vector<std::pair<int, const char*>> shown;  // row, name
    } cases[] = {
        {"1", {{0, "N1"}, {4, "N5"}}},
        {"5", {{0, "N5"}, {9, "N14"}, {11, "N16"}}},
        {"30", {{10, "N40"}}},
        {"x", {{1, "N1"}, {5, "N5"}}},  // no digits: window start 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszStart);
        window.m_grid.m_rows[0].strNumber = c.pszStart;
        // Filling each row first shows that rows without a mapping in view are cleared, not left
        // as they were.
        for (PREVIEW_ROW& row : window.m_grid.m_rows)
            row.strName = "stale";
        window.m_pConverter->ShowMappings();
        std::vector<std::pair<int, const char*>> shown;
        for (int r = 0; r < PREVIEW_ROWS; ++r)
            if (!window.m_grid.m_rows[r].strName.empty())
                shown.emplace_back(r, window.m_grid.m_rows[r].strName.c_str());
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, c.shown[i].first);
            EXPECT_STREQ(shown[i].second, c.shown[i].second);
        }
    }
}

TEST(MapList, ShowMappingsWithEmptyListOnlyClearsNames)
{
    CPlainWindow window;
    window.m_grid.m_rows[3].strName = "Date";
    // Set to false so that the check below would notice if clearing the name also enabled the row.
    window.m_grid.m_rows[3].bNameEnabled = false;
    window.m_pConverter->ShowMappings();
    EXPECT_EQ(window.m_grid.m_rows[3].strName, "");
    EXPECT_FALSE(window.m_grid.m_rows[3].bNameEnabled);
}

TEST(MapList, OwnsItsRecords)
{
    // Declared outside the block because the records hold a reference to it and count up as they
    // are destroyed.
    int nDestroyed = 0;
    {
        CPlainWindow window;
        window.m_pConverter->AddMapping(std::make_unique<CCountedMap>(1, nDestroyed));
        window.m_pConverter->AddMapping(std::make_unique<CCountedMap>(2, nDestroyed));
        window.m_pConverter->AddMapping(std::make_unique<CCountedMap>(1, nDestroyed));
        EXPECT_EQ(nDestroyed, 1);  // the replaced record, at once
        // A null record is ignored: the list stays at the two fields.
        window.m_pConverter->AddMapping(nullptr);
        EXPECT_EQ(window.m_mapList.size(), 2u);
        window.m_pConverter.reset();  // the converter's end empties the list
        EXPECT_EQ(nDestroyed, 3);
        EXPECT_TRUE(window.m_mapList.empty());
    }
    // The window's own end finds no records left, so none is destroyed twice.
    EXPECT_EQ(nDestroyed, 3);
}
