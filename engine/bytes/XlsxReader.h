#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SheetCell.h"
#include "SheetReader.h"

class CSheetZip;

// The worksheets of an .xlsx workbook, from its parts as the package's relationships name them
// (relative or absolute part names), with shared and inline strings, number formats, the 1904
// date system and merged ranges.
class CXlsxReader : public CSheetReader {
public:
    explicit CXlsxReader(std::unique_ptr<CSheetZip> pZip);
    ~CXlsxReader() override;

    bool Open(std::string& strReason) override;
    const std::vector<std::string>& Names() const override { return m_names; }
    bool Read(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices, std::string& strReason) override;
    bool MergesLate() const override { return m_bMergesLate; }

    // The shared string k; empty when there is none.
    std::string SharedString(std::size_t k) const;
    // The format of cell style nStyle.
    const CELL_FORMAT& Format(std::size_t nStyle) const;
    bool Date1904() const { return m_b1904; }

    // A merged range, 0-based and inclusive.
    struct MERGE {
        int64_t nTop, nLeft, nBottom, nRight;
    };

private:
    struct RELATION {
        std::string strType, strTarget;  // type's last word; target as a part name
    };
    // The relationships of part strPart by id; false with the reason when they cannot be read.
    bool Relations(const std::string& strPart, std::map<std::string, RELATION>& relations, std::string& strReason) const;
    bool ReadWorkbook(const std::string& strWorkbook, std::string& strReason);
    bool ReadStrings(const std::string& strPart, std::string& strReason);
    bool ReadStyles(const std::string& strPart, std::string& strReason);

    std::unique_ptr<CSheetZip> m_pZip;
    const CSheetZip& m_zip;
    std::vector<std::string> m_names, m_parts;  // each worksheet's name and part
    std::string m_strings;                      // the shared strings, one after another
    std::vector<std::size_t> m_stringEnds;      // where each ends in m_strings
    std::vector<CELL_FORMAT> m_formats;         // by cell style
    bool m_b1904 = false;
    std::map<std::size_t, std::vector<MERGE>> m_merges;  // by sheet, once read
    bool m_bMergesLate = false;                          // see MergesLate
};
