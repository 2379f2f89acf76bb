#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SheetReader.h"

// A spreadsheet import file (.xlsx or .ods, known by its content) and its sheets written as
// delimited text: UTF-8, comma between fields, CR LF after each record, a field quoted only
// when it holds a comma, a double quote, CR or LF, with its double quotes doubled: what a
// spreadsheet program's CSV export writes. Every row up to the last filled one is a record, with
// as many fields as the sheet has columns up to the last filled one. Reasons are short phrases
// that follow the file's name ("is protected by a password").
class CSheetFile {
public:
    // Whether the file open at fd, named strName, is to be read as a spreadsheet: a zip package
    // of a workbook, or one damaged or cut short, a password-protected workbook, or a file named
    // as a spreadsheet (which Open then refuses unless it is one). The file's position is not used.
    static bool IsSheet(int fd, const std::string& strName);
    // Whether a file that starts with start is a package (zip or compound file) that IsSheet
    // must look into.
    static bool Packaged(std::string_view start);

    // Opens the workbook in the file open at fd (which stays the caller's and must stay open);
    // false with the reason.
    bool Open(int fd, std::string& strReason);
    // The sheets' names in the workbook's order.
    const std::vector<std::string>& Names() const { return m_pReader->Names(); }
    // The sheet strSheet names: empty for the first, a sheet's name, else its number from 1.
    // False with the reason ("has no sheet 'Totals'").
    bool Find(const std::string& strSheet, std::size_t& nSheet, std::string& strReason) const;
    // Writes sheet nSheet as delimited text to fdOut; false with the reason (the part cannot be
    // read, the text would pass MAX_COPY bytes, or strerror of a failed write).
    bool Copy(std::size_t nSheet, int fdOut, SHEET_NOTICES& notices, std::string& strReason);

    // The delimited copy of sheet strSheet of the spreadsheet open at fd: a new unlinked
    // temporary file owned by the caller, marked as decoded text (see CImportText), or -1 with
    // the reason in strReason. names gets the sheets' names when the workbook could be opened,
    // nSheet the index of the sheet copied.
    static int DelimitedCopy(int fd, const std::string& strSheet, std::vector<std::string>& names, std::size_t& nSheet,
                             SHEET_NOTICES& notices, std::string& strReason);

    static constexpr int64_t MAX_COPY = int64_t(4) << 30;  // bytes of delimited text at most
    // Whether this build reads spreadsheets (with libzip and expat); without, Open refuses them.
    static bool Available();

private:
    std::unique_ptr<CSheetReader> m_pReader;
};
