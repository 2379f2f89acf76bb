#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "engine/TempFile.h"

namespace {

std::string JsonRow(const char* pszNumber, const std::string& data, bool bData, const char* pszName,
                    bool bName)
{
    return std::string("{\"number\":\"") + pszNumber + "\",\"data\":\"" + data +
           "\",\"data_enabled\":" + (bData ? "true" : "false") + ",\"name\":\"" + pszName +
           "\",\"name_enabled\":" + (bName ? "true" : "false") + "}";
}

}  // namespace

TEST(PreviewCli, JsonIsTheWholeDialogStateWithBytesAsLatin1Escapes)
{
    CTempFile file("id,x\r\n\"q\x01\\\",\"\"\x7f&\xff,\"n\r\nl\"\r\nlast");
    const CLI_RESULT result = RunCli({"preview", file.Path(), "--json", "--record", "2",
                                      "--map", "2=Date", "--map", "1=Ignore", "--map", "2=Assitant"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    std::string want = "{\"record_pos\":\"2 of 3\",\"cur_record\":2,\"record_count\":3,"
                       "\"field_count\":3,\"first_field\":1,\"scroll_enabled\":false,"
                       "\"scroll_max\":0,\"rows\":[";
    want += JsonRow("1", "q\\u0001\\\\", true, "Ignore", true) + ",";
    want += JsonRow("2", "\\u007f&amp;", true, "Assitant", true) + ",";
    want += JsonRow("3", "n\\u000d\\u000al", true, "", true);
    for (int r = 4; r <= 12; ++r)
        want += "," + JsonRow(std::to_string(r).c_str(), "", false, "", false);
    want += "]}\n";
    EXPECT_EQ(result.out, want);
    EXPECT_EQ(result.err, "");
}

TEST(PreviewCli, DelimiterOptionsAndPositions)
{
    CTempFile file("a|b|c;d|e;f\xe9");
    const struct {
        std::vector<std::string> args;
        const char* pszStart;  // the JSON up to the rows
    } cases[] = {
        {{"--field-delim", "Other", "--field-other", "|", "--record-delim", "Semi-Colon"},
         "\"record_pos\":\"1 of 3\",\"cur_record\":1,\"record_count\":3,\"field_count\":3,"},
        {{"--field-delim=other", "--field-other=|", "--record-delim=semicolon", "--record=9"},
         "\"record_pos\":\"3 of 3\",\"cur_record\":3,\"record_count\":3,\"field_count\":0,"},
        {{"--field-delim", "", "--record-delim", "none"},
         "\"record_pos\":\"1 of 1\",\"cur_record\":1,\"record_count\":1,\"field_count\":0,"},
        {{"--field-delim", "other", "--field-other", "|", "--record-delim", "Other",
          "--record-other", ";d|", "--first", "3"},
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"
         "\"first_field\":3,"},
        {{"--field-delim=other", "--field-other=|", "--record-delim=semicolon",
          "--record=4294967298", "--first=9000000000"},
         "\"record_pos\":\"3 of 3\",\"cur_record\":3,\"record_count\":3,\"field_count\":0,"
         "\"first_field\":3,"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"preview", file.Path(), "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CLI_RESULT result = RunCli(args);
        ASSERT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.out.rfind(std::string("{") + c.pszStart, 0), 0u) << result.out;
    }
}

TEST(PreviewCli, PlainOutputIsATable)
{
    CTempFile file("a,b\r\nc\r\n");
    const CLI_RESULT result = RunCli({"preview", file.Path(), "--map", "2=To:City"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find("     3")),
              "Record 1 of 2; 2 fields ended by a delimiter; first field 1; field scroll off\n"
              "Number  Data                                                Name\n"
              "     1  a                                                   (none)\n"
              "     2  b                                                   To:City\n");
}

TEST(PreviewCli, ErrorsExitWithOneClearLine)
{
    CTempFile file("a,b");
    CTempFile empty("");
    const std::string missing = file.Path() + ".none";
    const struct {
        std::vector<std::string> args;
        int nExit;
        std::string err;
    } cases[] = {
        {{"preview", missing}, 1,
         "qfconvert-cli: cannot open import file '" + missing + "': No such file or directory\n"},
        {{"preview", ""}, 1, "qfconvert-cli: cannot open import file '': No such file or directory\n"},
        {{"preview", empty.Path()}, 1, "qfconvert-cli: import file '" + empty.Path() + "' is empty\n"},
        {{"preview"}, 2, "qfconvert-cli: missing import file\n"},
        {{"preview", file.Path(), "x"}, 2, "qfconvert-cli: unexpected argument 'x'\n"},
        {{"preview", file.Path(), "--bogus"}, 2, "qfconvert-cli: unknown option '--bogus'\n"},
        {{"preview", file.Path(), "--record"}, 2, "qfconvert-cli: option '--record' needs a value\n"},
        {{"preview", file.Path(), "--json=1"}, 2, "qfconvert-cli: option '--json' takes no value\n"},
        {{"preview", file.Path(), "--record", "2x"}, 2,
         "qfconvert-cli: option '--record' needs a whole number, not '2x'\n"},
        {{"preview", file.Path(), "--first", "9223372036854775808"}, 2,
         "qfconvert-cli: option '--first' needs a whole number, not '9223372036854775808'\n"},
        {{"preview", file.Path(), "--field-delim", "LF"}, 2,
         "qfconvert-cli: 'LF' is not a field delimiter choice\n"},
        {{"preview", file.Path(), "--record-delim", "Comma"}, 2,
         "qfconvert-cli: 'Comma' is not a record delimiter choice\n"},
        {{"preview", file.Path(), "--field-other", "12345"}, 2,
         "qfconvert-cli: option '--field-other' takes at most 4 bytes\n"},
        {{"preview", file.Path(), "--map", "Date"}, 2,
         "qfconvert-cli: option '--map' needs FIELD=NAME, not 'Date'\n"},
        {{"preview", file.Path(), "--map", "1=Assistant"}, 2,
         "qfconvert-cli: 'Assistant' is not a catalogue name\n"},
        {{"frobnicate"}, 2, "qfconvert-cli: unknown command 'frobnicate'\n"},
    };
    for (const auto& c : cases) {
        const CLI_RESULT result = RunCli(c.args);
        SCOPED_TRACE(c.err);
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err);
    }
}

TEST(PreviewCli, HelpVersionAndCatalogue)
{
    EXPECT_EQ(RunCli({"--version"}).out, "qfconvert-cli 1.0 Beta 2\n");
    EXPECT_EQ(RunCli({"preview", "--version"}).out, "qfconvert-cli 1.0 Beta 2\n");
    for (const char* pszCommand : {"preview", "catalogue"}) {
        const CLI_RESULT help = RunCli({pszCommand, "--help"});
        EXPECT_EQ(help.nExit, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: qfconvert-cli ") + pszCommand, 0), 0u);
    }
    EXPECT_NE(RunCli({"preview", "--help"}).out.find("default Comma"), std::string::npos);

    const CLI_RESULT catalogue = RunCli({"catalogue"});
    EXPECT_EQ(catalogue.nExit, 0);
    EXPECT_EQ(std::count(catalogue.out.begin(), catalogue.out.end(), '\n'), 85);
    EXPECT_EQ(catalogue.out.rfind("0\tIgnore\tignore\n1\tDate\tdate\n", 0), 0u);
    EXPECT_NE(catalogue.out.find("\n67\tCell Phone\tsingle\n"), std::string::npos);
    const std::string last = "\n88\tPriority\tsingle\n";
    EXPECT_EQ(catalogue.out.substr(catalogue.out.size() - last.size()), last);
}
