#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a sheet's reading left to tell: error cells, written empty.
struct SHEET_NOTICES {
    int64_t nErrorCells = 0;
    std::string strFirstError;  // where the first one stands ("B3")
};

// Receives the rows of a sheet in order.
class CSheetRows {
public:
    virtual ~CSheetRows() = default;
    // Row nRow (0 first) holds a filled cell: cells[k] is column k's text, the last one filled.
    virtual void OnRow(int64_t nRow, const std::vector<std::string>& cells) = 0;
};

// A workbook's sheets read as rows of cell texts, as the sheet shows them (see CSheetCell).
// Reasons are short phrases that follow the file's name ("has no sheet 'Totals'").
class CSheetReader {
public:
    static constexpr int64_t MAX_ROWS = 1048576;  // the rows and columns a sheet can have
    static constexpr int64_t MAX_COLUMNS = 16384;

    virtual ~CSheetReader() = default;
    // Reads what the workbook says of its sheets; false with the reason.
    virtual bool Open(std::string& strReason) = 0;
    // The sheets' names, in the workbook's order.
    virtual const std::vector<std::string>& Names() const = 0;
    // Feeds the rows of sheet nSheet (0 first) that hold a filled cell to rows; a merged range
    // keeps its text in its first cell only. False with the reason.
    virtual bool Read(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices, std::string& strReason) = 0;
    // Whether the last Read met the sheet's merged ranges only after its cells (as an .xlsx
    // part stores them), so that its rows still held the texts of cells they cover: read the
    // sheet again for its rows as the contract says.
    virtual bool MergesLate() const { return false; }

    // A cell's name as a sheet shows it ("B3") for 0-based nRow and nColumn.
    static std::string CellName(int64_t nRow, int64_t nColumn);
    // The 0-based column of a cell name's letters ("B3": 1), -1 when it has none.
    static int64_t ColumnOf(const char* pszName);
    // The 0-based row of a cell name ("B3": 2), -1 when it has none.
    static int64_t RowOf(const char* pszName);
};
