// Spreadsheets read as the delimited text a spreadsheet program exports: the files of several
// writers, the cell rules on small hand-made packages, the choice of sheet and the files refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ImportText.h"
#include "SheetFile.h"
#include "SheetZip.h"
#include "engine/MadeSheet.h"
#include "engine/TempFile.h"

namespace {

const std::string kSheets = std::string(QF_TEST_DATA) + "/sheets/";

std::string ReadAll(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct COPY {
    bool bSheet = false;  // IsSheet said so
    int fd = -1;
    std::string text, reason;
    std::vector<std::string> names;
    SHEET_NOTICES notices;
};

// The delimited copy of sheet strSheet of the file at strPath, or the reason it has none.
COPY CopyOf(const std::string& strPath, const std::string& strSheet = "")
{
    COPY copy;
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + strPath);
    copy.bSheet = CSheetFile::IsSheet(fd, strPath);
    std::size_t nSheet = 0;
    const int fdCopy = CSheetFile::DelimitedCopy(fd, strSheet, copy.names, nSheet, copy.notices, copy.reason);
    ::close(fd);
    if (fdCopy >= 0) {
        copy.text = ReadAll("/proc/self/fd/" + std::to_string(fdCopy));
        copy.fd = fdCopy;
    }
    return copy;
}

class CTempDir {
public:
    CTempDir()
    {
        std::string strPattern = (std::filesystem::temp_directory_path() / "qfsheetXXXXXX").string();
        if (!::mkdtemp(strPattern.data()))
            throw std::runtime_error("cannot create a folder");
        m_path = strPattern;
    }
    ~CTempDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

// The copy of a one-sheet .xlsx or .ods made of the parts given.
COPY CopyOfParts(const SHEET_PARTS& parts, const std::string& strName = "book.zip")
{
    const CTempDir dir;
    WriteZip(dir / strName, parts);
    COPY copy = CopyOf(dir / strName);
    if (copy.fd >= 0)
        ::close(copy.fd);
    return copy;
}

}  // namespace

// The same workbook from two Python writers (shared strings; inline strings and absolute part
// names) and a spreadsheet program (.xlsx and .ods): the same text, as that program's CSV export
// writes it with a comma and CR LF.
TEST(SheetFile, EveryWritersFileGivesTheSheetsCsv)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const std::string expected = ReadAll(kSheets + "expected.csv");
    ASSERT_NE(expected.find("\"Zo\xc3\xab, \"\"Z\"\"\",98765,12345678901234,2026-12-18 14:30,0.10,100%,,FALSE,\r\n"),
              std::string::npos);
    for (const char* pszFile : {"xlsxwriter.xlsx", "openpyxl.xlsx", "spreadsheet-program.xlsx", "spreadsheet-program.ods"}) {
        SCOPED_TRACE(pszFile);
        const COPY copy = CopyOf(kSheets + pszFile);
        EXPECT_TRUE(copy.bSheet);
        ASSERT_GE(copy.fd, 0) << copy.reason;
        EXPECT_EQ(copy.text, expected);
        EXPECT_EQ(copy.names, (std::vector<std::string>{"Contacts", "Zweite"}));
        EXPECT_EQ(copy.notices.nErrorCells, 1);
        EXPECT_EQ(copy.notices.strFirstError, "G3");
        // The copy is read as decoded text: its letters are UTF-8 whatever the format.
        FILE* pCopy = ::fdopen(copy.fd, "rb");
        EXPECT_TRUE(CImportText::FromUtf16(pCopy));
        std::fclose(pCopy);
        // The second sheet by its name and by its number; a sheet called "2" would come first.
        for (const char* pszSheet : {"Zweite", "2"}) {
            const COPY second = CopyOf(kSheets + pszFile, pszSheet);
            EXPECT_EQ(second.text, "other,\r\n,Stra\xc3\x9f" "e\r\n");
            ::close(second.fd);
        }
        EXPECT_EQ(CopyOf(kSheets + pszFile, "3").reason, "has no sheet 3 (it has 2)");
        EXPECT_EQ(CopyOf(kSheets + pszFile, "Totals").reason, "has no sheet 'Totals'");
    }
}

// Each cell kind of an .xlsx, as the sheet shows it.
TEST(SheetFile, XlsxCellsAsTheSheetShowsThem)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const std::string strStyles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"00000\"/><numFmt numFmtId=\"165\" "
        "formatCode=\"[$-409]d\\-mmm\\-yyyy;@\"/><numFmt numFmtId=\"166\" formatCode=\"&quot;EUR&quot; 0.00\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"[h]:mm:ss\"/></numFmts><cellXfs count=\"7\"><xf numFmtId=\"0\"/>"
        "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"10\"/></cellXfs>";
    const std::string strStrings =
        "<si><t>shared</t></si><si><r><t>rich </t></r><r><t>text</t></r><rPh><t>PHONETIC</t></rPh></si>"
        "<si><t>a_x000D_b</t></si>";
    struct CASE {
        const char* pszCell;  // the <c> element(s) of row 1
        std::string expected;
        const char* pszWorkbookPr = "";
    };
    const CASE cases[] = {
        {"<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>", "shared,rich text\r\n"},
        {"<c r=\"A1\" t=\"s\"><v>2</v></c>", "\"a\rb\"\r\n"},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>", "inline\r\n"},
        {"<c r=\"A1\" t=\"str\"><f>A2&amp;\"\"</f><v>007</v></c>", "007\r\n"},
        {"<c r=\"A1\"><v>1234567890123456789</v></c><c r=\"B1\"><v>0.30000000000000004</v></c>"
         "<c r=\"C1\"><v>-42</v></c><c r=\"D1\"><v>1E-3</v></c>",
         "1234567890123456800,0.30000000000000004,-42,0.001\r\n"},
        {"<c r=\"A1\" s=\"1\"><v>1234</v></c><c r=\"B1\" s=\"3\"><v>2.5</v></c><c r=\"C1\" s=\"6\"><v>0.12345</v></c>",
         "01234,2.5,12.35%\r\n"},
        {"<c r=\"A1\" s=\"2\"><v>29280</v></c><c r=\"B1\" s=\"5\"><v>1</v></c><c r=\"C1\" s=\"4\"><v>1.5</v></c>",
         "1980-02-29,1900-01-01,36:00:00\r\n"},
        {"<c r=\"A1\" s=\"5\"><v>0</v></c>", "1904-01-01\r\n", "<workbookPr date1904=\"1\"/>"},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c><c r=\"C1\" t=\"e\"><v>#N/A</v></c>"
         "<c r=\"D1\" t=\"d\"><v>2026-12-18T00:00:00</v></c>",
         "TRUE,FALSE,,2026-12-18\r\n"},
        {"<c t=\"inlineStr\"><is><t>no</t></is></c><c t=\"inlineStr\"><is><t>names</t></is></c>", "no,names\r\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszCell);
        const COPY copy = CopyOfParts(XlsxParts("<sheetData><row r=\"1\">" + std::string(c.pszCell) + "</row></sheetData>",
                                                strStrings, strStyles, c.pszWorkbookPr));
        EXPECT_EQ(copy.reason, "");
        EXPECT_EQ(copy.text, c.expected);
    }
}

// Rows and columns: empty rows between kept as empty records, rows and columns past the last
// filled ones dropped (formatted empty cells too), merged ranges' text in their first cell, the
// parts named from the package root.
TEST(SheetFile, XlsxRowsColumnsAndMergedRanges)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const std::string strSheet =
        "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"C2\" t=\"inlineStr\"><is>"
        "<t>hidden</t></is></c></row><row r=\"4\"><c r=\"A4\"><v>1</v></c><c r=\"E4\" s=\"0\"/></row>"
        "<row r=\"9\"><c r=\"Z9\" s=\"0\"/></row></sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/>"
        "</mergeCells>";
    for (const bool bAbsolute : {false, true}) {
        const COPY copy = CopyOfParts(XlsxParts(strSheet, "", "", "", bAbsolute));
        EXPECT_EQ(copy.reason, "");
        EXPECT_EQ(copy.text, ",\r\n,x\r\n,\r\n1,\r\n");
    }
}

// The cells of an .ods: repeated cells and rows, covered cells, paragraphs and spaces, notes
// left out, value types by their values, numbers as shown when shown plainly.
TEST(SheetFile, OdsCellsAsTheSheetShowsThem)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const std::string strTables =
        "<table:table table:name=\"One\">"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"2\" "
        "office:value-type=\"string\"><text:p>ab</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\">"
        "<office:annotation><text:p>note</text:p></office:annotation><text:p>one<text:s text:c=\"2\"/>two</text:p>"
        "<text:p>three</text:p></table:table-cell><table:covered-table-cell office:value-type=\"string\">"
        "<text:p>covered</text:p></table:covered-table-cell><table:table-cell office:value-type=\"float\" "
        "office:value=\"1234.5\"><text:p>1234.50</text:p></table:table-cell><table:table-cell "
        "office:value-type=\"float\" office:value=\"1234.5\"><text:p>1.234,50 EUR</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.07\"><text:p>7,0 %</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"time\" office:time-value=\"PT26H05M09S\">"
        "<text:p>x</text:p></table:table-cell><table:table-cell office:value-type=\"boolean\" "
        "office:boolean-value=\"false\"><text:p>x</text:p></table:table-cell><table:table-cell "
        "office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"date\" office:date-value=\"2026-12-18T14:30:00\">"
        "<text:p>x</text:p></table:table-cell></table:table-row>"
        "</table:table><table:table table:name=\"Two\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>second</text:p></table:table-cell></table:table-row></table:table>";
    const COPY copy = CopyOfParts(OdsParts(strTables));
    EXPECT_EQ(copy.reason, "");
    EXPECT_EQ(copy.names, (std::vector<std::string>{"One", "Two"}));
    const std::string strEmpty = ",,,,,,,,\r\n";
    std::string expected = "ab,ab,,,,,,,\r\nab,ab,,,,,,,\r\n";
    for (int k = 0; k < 1000000; ++k)
        expected += strEmpty;
    expected += "\"one  two\nthree\",,1234.50,1234.5,7%,26:05:09,FALSE,,2026-12-18 14:30\r\n";
    EXPECT_EQ(copy.text.size(), expected.size());
    EXPECT_TRUE(copy.text == expected) << copy.text.substr(copy.text.size() - 100);
    EXPECT_EQ(copy.notices.nErrorCells, 1);
    EXPECT_EQ(copy.notices.strFirstError, "H1000003");
}

// Files with a spreadsheet's name or form that cannot be read are refused with the reason; a
// file that is none is left to be read as text.
TEST(SheetFile, FilesRefusedWithTheirReason)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const CTempDir dir;
    const std::string whole = ReadAll(kSheets + "xlsxwriter.xlsx");
    std::ofstream(dir / "cut.xlsx", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir / "text.xlsx", std::ios::binary) << "Name,Town\r\nAda,London\r\n";
    std::ofstream(dir / "text.csv", std::ios::binary) << "Name,Town\r\nAda,London\r\n";
    // A workbook encrypted with a password is a compound file whose directory names its package.
    std::string compound("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    compound.resize(1024, '\0');
    compound += std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    std::ofstream(dir / "locked.bin", std::ios::binary) << compound;
    WriteZip(dir / "other.xlsx", {{"word/document.xml", "<document/>"}});
    WriteZip(dir / "other.zip", {{"word/document.xml", "<document/>"}});
    WriteZip(dir / "locked.ods", OdsParts("", "<manifest:encryption-data/>"));
    // A cell far from the first: the copy would be billions of commas.
    WriteZip(dir / "wide.xlsx", XlsxParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">"
                                          "<c r=\"XFD1048576\"><v>1</v></c></row></sheetData>"));
    WriteZip(dir / "beyond.xlsx", XlsxParts("<sheetData><row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"
                                            "</sheetData>"));
    WriteZip(dir / "broken.xlsx", XlsxParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></sheetData>"));
    struct CASE {
        const char* pszName;
        bool bSheet;
        const char* pszReason;
    } const cases[] = {
        {"cut.xlsx", true, "is damaged or incomplete"},
        {"text.xlsx", true, "is not a spreadsheet"},
        {"other.xlsx", true, "is not a spreadsheet"},
        {"locked.bin", true, "is protected by a password"},
        {"locked.ods", true, "is protected by a password"},
        {"wide.xlsx", true, "unpacks to too much data"},
        {"beyond.xlsx", true, "has cells past the last row or column a sheet can have"},
        {"broken.xlsx", true, "is damaged or incomplete"},
        {"text.csv", false, "is not a spreadsheet"},
        {"other.zip", false, "is not a spreadsheet"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        const COPY copy = CopyOf(dir / c.pszName);
        EXPECT_EQ(copy.bSheet, c.bSheet);
        EXPECT_EQ(copy.fd, -1);
        EXPECT_EQ(copy.reason, c.pszReason);
    }
}

// A part that unpacks past its limit is refused, whatever its header says.
TEST(SheetFile, PartsUnpackOnlyToTheirLimit)
{
    if (!CSheetFile::Available())
        GTEST_SKIP() << "this build reads no spreadsheets";
    const CTempDir dir;
    WriteZip(dir / "zeros.zip", {{"zeros", std::string(1 << 20, '0')}});
    const int fd = ::open((dir / "zeros.zip").c_str(), O_RDONLY | O_CLOEXEC);
    CSheetZip zip;
    std::string strReason;
    ASSERT_TRUE(zip.Open(fd, strReason)) << strReason;
    int64_t nSeen = 0;
    const auto count = [&](std::string_view part) {
        nSeen += static_cast<int64_t>(part.size());
        return true;
    };
    EXPECT_FALSE(zip.Read("zeros", (1 << 20) - 1, count, strReason));
    EXPECT_EQ(strReason, "unpacks to too much data");
    EXPECT_TRUE(zip.Read("zeros", 1 << 20, count, strReason));
    EXPECT_EQ(nSeen, 1 << 20);
    ::close(fd);
}
