#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PlainWindow.h"
#include "model/ReferenceScan.h"

// Expects the window's delimiters, counters, grid and mapping list to be those of the model.
// The grid keeps the first MAX_FIELD_TEXT bytes of a field; the model may hold it whole.
inline void ExpectWindowMatchesModel(const CPlainWindow& window, const CReferenceScan& model)
{
    EXPECT_EQ(window.m_pConverter->GetFieldDelim(), model.fieldDelim);
    if (model.recordChoice != "Any Line End") {  // else the line end the file holds is read
        EXPECT_EQ(window.m_pConverter->GetRecordDelim(), model.recordDelim);
    }
    EXPECT_EQ(window.m_nCurRecord, model.cur);
    EXPECT_EQ(window.m_nRecordCount, model.count);
    EXPECT_EQ(window.m_nFieldCount, model.fields);
    EXPECT_EQ(window.m_nFirstField, model.first);
    const CPreviewGrid& grid = window.m_grid;
    EXPECT_EQ(grid.m_strRecordPos, model.recordPos);
    EXPECT_EQ(grid.m_bScrollEnabled, model.scrollEnabled);
    EXPECT_EQ(grid.m_nScrollMax, model.scrollMax);
    EXPECT_EQ(grid.m_nScrollPos, model.scrollPos);
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const PREVIEW_ROW& row = grid.m_rows[r];
        EXPECT_EQ(row.strNumber, model.rows[r].number);
        EXPECT_EQ(row.strData, model.rows[r].data.substr(0, MAX_FIELD_TEXT));
        EXPECT_EQ(row.bDataEnabled, model.rows[r].dataEnabled);
        EXPECT_EQ(row.strName, model.rows[r].name);
        EXPECT_EQ(row.bNameEnabled, model.rows[r].nameEnabled);
    }
    std::vector<std::pair<int, std::string>> maps;
    for (const auto& pMap : window.m_mapList)
        maps.emplace_back(pMap->m_nField, pMap->m_strName);
    EXPECT_EQ(maps, model.maps);
}

// Expects what the last scan's current record left out, and whether the file ended inside
// quotes, to be the model's.
inline void ExpectScanMatchesModel(const CPlainWindow& window, const CReferenceScan& model)
{
    const SCAN_RESULT& scan = window.m_pConverter->GetLastScan();
    EXPECT_EQ(scan.loss.nBytes, model.lostBytes);
    EXPECT_EQ(scan.loss.nCharacters, model.lostCharacters);
    EXPECT_EQ(scan.loss.nNul, model.lostNul);
    EXPECT_EQ(scan.bOpenQuote, model.openQuote);
}
