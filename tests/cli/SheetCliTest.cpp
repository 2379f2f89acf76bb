// Spreadsheets on the command line: a sheet converts to the document its CSV export gives, the
// sheet chosen by --sheet, error cells told, and files and options that cannot be used refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace {

const std::string kSheets = std::string(QF_TEST_DATA) + "/sheets/";
const char* const kWriters[] = {"xlsxwriter.xlsx", "openpyxl.xlsx", "spreadsheet-program.xlsx",
                                "spreadsheet-program.ods"};

// A copy of a fixture under a name of our own; removed when destroyed.
class CNamedCopy {
public:
    CNamedCopy(const std::string& strFrom, const std::string& strName)
        : m_strPath((std::filesystem::temp_directory_path() / strName).string())
    {
        std::filesystem::copy_file(strFrom, m_strPath, std::filesystem::copy_options::overwrite_existing);
    }
    ~CNamedCopy() { std::filesystem::remove(m_strPath); }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

// Each writer's sheet and its CSV export (UTF-8, the same cell texts) give the same preview and
// the same document, with headings matched by name; so does a second sheet chosen by name.
TEST(SheetCli, SheetAndItsCsvGiveTheSameDocument)
{
    const CNamedCopy csv(kSheets + "expected.csv", "qfsheet-export.csv");
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "--header", "--output", "-", "--map", "Name=To:Name", "--map", "Zip=To:Zip", "--map", "Born=Date",
         "--map", "Note=Text", "--map", "5=Subject"},
        {"convert", "--output", "-", "--format", "ascii", "--map", "1=To:Name", "--map", "9=Text"},
        {"preview", "--header", "--json", "--record", "2"},
    };
    for (const char* pszWriter : kWriters) {
        SCOPED_TRACE(pszWriter);
        for (const std::vector<std::string>& command : commands) {
            const CLI_RESULT sheet = RunCli(Joined(command, {kSheets + pszWriter}));
            const CLI_RESULT text = RunCli(Joined(command, {csv.Path(), "--field-delim", "comma", "--record-delim", "crlf"}));
            ASSERT_EQ(sheet.nExit, 0) << sheet.err;
            ASSERT_EQ(text.nExit, 0) << text.err;
            // The preview's notices tell the sheet's error cell too.
            std::string strSheetOut = sheet.out;
            const std::string strErrors = ",\"error_cells\":1,\"first_error_cell\":\"G3\"";
            if (command[0] == "preview" && strSheetOut.find(strErrors) != std::string::npos)
                strSheetOut.erase(strSheetOut.find(strErrors), strErrors.size());
            EXPECT_EQ(strSheetOut, text.out);
        }
        const CLI_RESULT document = RunCli({"convert", kSheets + pszWriter, "--header", "--output", "-", "--map",
                                            "Zip=To:Zip", "--map", "Phone=To:Phone"});
        EXPECT_NE(document.out.find("01234"), std::string::npos);
        EXPECT_NE(document.out.find("004915112345678"), std::string::npos);
        EXPECT_NE(document.err.find("1 cell of the sheet holds an error value, written empty (G3)"), std::string::npos)
            << document.err;
        // The second sheet, by name and by number.
        for (const char* pszSheet : {"Zweite", "2"}) {
            const CLI_RESULT second = RunCli({"preview", kSheets + pszWriter, "--sheet", pszSheet, "--json", "--record", "2"});
            EXPECT_EQ(second.nExit, 0) << second.err;
            EXPECT_NE(second.out.find("\"record_count\":2"), std::string::npos) << second.out;
        }
    }
}

// What cannot be read, chosen or given is refused with its one-line reason, and nothing written.
TEST(SheetCli, RefusedWithTheReason)
{
    const std::string whole = ReadWhole(kSheets + "openpyxl.xlsx");
    const std::string cut = TempPath() + ".xlsx", text = TempPath() + ".ods", output = TempPath();
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 100);
    std::ofstream(text, std::ios::binary) << "Name,Town\r\nAda,London\r\n";
    const CNamedCopy csv(kSheets + "expected.csv", "qfsheet-refused.csv");
    std::filesystem::remove(output);
    struct CASE {
        std::vector<std::string> args;
        int nExit;
        std::string strError;
    } const cases[] = {
        {{cut}, 1, "import file '" + cut + "' is damaged or incomplete"},
        {{text}, 1, "import file '" + text + "' is not a spreadsheet"},
        {{kSheets + "xlsxwriter.xlsx", "--sheet", "Totals"}, 1,
         "import file '" + kSheets + "xlsxwriter.xlsx' has no sheet 'Totals'"},
        {{kSheets + "xlsxwriter.xlsx", "--sheet", "0"}, 1, "import file '" + kSheets + "xlsxwriter.xlsx' has no sheet 0 (it has 2)"},
        {{csv.Path(), "--sheet", "1"}, 1, "import file '" + csv.Path() + "' is not a spreadsheet: it has no sheets to choose"},
        {{kSheets + "xlsxwriter.xlsx", "-t"}, 2,
         "a spreadsheet is read without delimiters: '" + kSheets + "xlsxwriter.xlsx' takes none"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.strError);
        const CLI_RESULT result = RunCli(Joined({"convert", "--output", output, "--map", "1=Text"}, c.args));
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "qfconvert-cli: " + c.strError);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    std::remove(cut.c_str());
    std::remove(text.c_str());
}
