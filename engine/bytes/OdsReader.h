#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SheetReader.h"

class CSheetZip;

// The sheets of an .ods workbook, from its content part: repeated rows and columns, covered
// (merged) cells, values by their type and the shown text of plain numbers.
class COdsReader : public CSheetReader {
public:
    explicit COdsReader(std::unique_ptr<CSheetZip> pZip);
    ~COdsReader() override;

    bool Open(std::string& strReason) override;
    const std::vector<std::string>& Names() const override { return m_names; }
    bool Read(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices, std::string& strReason) override;

    // Whether zip holds an OpenDocument spreadsheet, by its mimetype part.
    static bool Recognise(const CSheetZip& zip);

private:
    std::unique_ptr<CSheetZip> m_pZip;
    const CSheetZip& m_zip;
    std::vector<std::string> m_names;
};
