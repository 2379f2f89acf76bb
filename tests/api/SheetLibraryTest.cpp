// Spreadsheets through the library: Options::sheet, the sheet's texts with letters kept, the
// error cells among the notices, and the conversion qfconvert-cli makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/CliRun.h"
#include "qfconvert/qfconvert.h"

namespace {

using qfconvert::Code;

// Ends in a slash, so a bare file name can be appended to it directly.
const std::string kSheets = std::string(QF_TEST_DATA) + "/sheets/";

}  // namespace

// Both files must meet the same expectations, whichever format they are in. One options object
// serves every step and both passes, so a step that changes a setting has to put it back for the
// next one.
TEST(SheetLibrary, PreviewAndConvertASheet)
{
    qfconvert::Options options;
    options.headings = true;
    options.format = qfconvert::TextFormat::Utf8;
    for (const char* pszFile : {"openpyxl.xlsx", "spreadsheet-program.ods"}) {
        SCOPED_TRACE(pszFile);
        options.sheet = "";
        qfconvert::PreviewResult preview = qfconvert::Preview(kSheets + pszFile, options, 1);
        ASSERT_EQ(preview.code, Code::Ok) << preview.message;
        EXPECT_EQ(preview.fieldDelimiter, ",");
        EXPECT_EQ(preview.recordDelimiter, "\r\n");
        EXPECT_EQ(preview.recordCount, 5);
        // The size is asserted before headings and fields are indexed: a failed ASSERT leaves the
        // test at once, where EXPECT would go on to read past the end.
        ASSERT_EQ(preview.headings.size(), 9u);
        EXPECT_EQ(preview.headings[1], "Zip");
        ASSERT_EQ(preview.fields.size(), 9u);
        EXPECT_EQ(preview.fields[0], "Jorgen AEro");  // letters as plain letters, as for any text
        // The leading zero must survive, so the cell may not pass through a number on its way to
        // text.
        EXPECT_EQ(preview.fields[1], "01234");
        EXPECT_EQ(preview.noticeCounts.errorCells, 1);
        EXPECT_EQ(preview.noticeCounts.firstErrorCell, "G3");
        ASSERT_FALSE(preview.notices.empty());
        EXPECT_EQ(preview.notices[0], "1 cell of the sheet holds an error value, written empty (G3)");

        options.sheet = "Zweite";
        options.headings = false;
        preview = qfconvert::Preview(kSheets + pszFile, options, 2);
        ASSERT_EQ(preview.code, Code::Ok) << preview.message;
        // Comparing the whole vector also fixes the field count at two, with the empty first cell
        // still holding its place.
        EXPECT_EQ(preview.fields, (std::vector<std::string>{"", "Strasse"}));
        options.headings = true;

        options.sheet = "9";
        preview = qfconvert::Preview(kSheets + pszFile, options, 1);
        EXPECT_EQ(preview.code, Code::ImportError);
        EXPECT_EQ(preview.message, "import file '" + kSheets + pszFile + "' has no sheet 9 (it has 2)");
        // Without this reset the conversion below would still ask for sheet 9, while the command
        // line names no sheet.
        options.sheet = "";

        // The library's document is the command line's.
        options.mappings = {qfconvert::Mapping::ByHeading("Name", "To:Name"), qfconvert::Mapping::ByHeading("Zip", "To:ZIP")};
        const std::string strLibrary = TempPath(), strCli = TempPath();
        const qfconvert::ConvertResult result = qfconvert::Convert(kSheets + pszFile, strLibrary, options);
        ASSERT_EQ(result.code, Code::Ok) << result.message;
        EXPECT_EQ(result.recordCount, 5);
        const CLI_RESULT cli = RunCli({"convert", kSheets + pszFile, "--header", "--format", "utf-8", "--output", strCli,
                                       "--map", "Name=To:Name", "--map", "Zip=To:ZIP", "--quiet"});
        EXPECT_EQ(cli.nExit, 0) << cli.err;
        EXPECT_EQ(ReadWhole(strLibrary), ReadWhole(strCli));
        // Two empty documents would also compare equal; finding the zip code shows that converted
        // text was really written.
        EXPECT_NE(ReadWhole(strLibrary).find("01234"), std::string::npos);
        std::remove(strLibrary.c_str());
        std::remove(strCli.c_str());
        // Otherwise the second file's previews would run with the first file's mappings.
        options.mappings.clear();
    }
}
