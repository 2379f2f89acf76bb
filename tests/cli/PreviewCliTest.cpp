/*
 * Runs the command-line program on small files and compares its exit code, standard output and
 * standard error with expected text. A test writes its bytes to a temporary file, passes RunCli
 * the arguments and reads the outcome from the CLI_RESULT it gets back. Variants of a test stand
 * in a table, and the loop below it turns a row into a command line. The delimiter tests compare
 * just the opening part of the JSON, up to the rows.
 */
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "QFVersion.h"
#include "engine/TempFile.h"

namespace {

// Builds one row object of the expected JSON. The data and the name go in as they stand, so
// callers pass text that is already escaped. The order of the members matters, because the output
// is compared as text and not parsed.
std::string JsonRow(const char* pszNumber, const std::string& data, bool bData, const char* pszName,
                    bool bName)
{
    return std::string("{\"number\":\"") + pszNumber + "\",\"data\":\"" + data +
           "\",\"data_enabled\":" + (bData ? "true" : "false") + ",\"name\":\"" + pszName +
           "\",\"name_enabled\":" + (bName ? "true" : "false") + "}";
}

}  // namespace

// Compares the whole JSON text for a record that holds a control byte, a backslash, bytes outside
// printable ASCII and a quoted line end.
TEST(PreviewCli, JsonIsTheWholeDialogStateWithBytesAsLatin1Escapes)
{
    // Three records: the CR LF between n and l stands inside quotes and ends none. Field 2 of
    // record 2 is an empty quoted part followed by 0x7f, an ampersand and 0xff.
    CTempFile file("id,x\r\n\"q\x01\\\",\"\"\x7f&\xff,\"n\r\nl\"\r\nlast");
    // Field 2 is mapped twice and the later mapping wins, as row 2 below shows. Assitant is the
    // catalogue's own spelling; Assistant would be refused.
    const CLI_RESULT result = RunCli({"preview", file.Path(), "--json", "--record", "2", "--quiet", "--format", "ascii",
                                      "--map", "2=Date", "--map", "1=Ignore", "--map", "2=Assitant"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    std::string want = "{\"record_pos\":\"2 of 3\",\"cur_record\":2,\"record_count\":3,"
                       "\"field_count\":3,\"first_field\":1,\"scroll_enabled\":false,"
                       "\"scroll_max\":0,\"rows\":[";
    // Backslashes are doubled for JSON and again for C++: the single one in the field is two in
    // the output and four in this literal.
    want += JsonRow("1", "q\\u0001\\\\", true, "Ignore", true) + ",";
    // 0x7f is escaped although it is below 0x80; 0xff is gone, since it is no ASCII byte.
    want += JsonRow("2", "\\u007f&amp;", true, "Assitant", true) + ",";
    // A field without a mapping has an empty name but keeps name_enabled true, which sets it apart
    // from a row without a field.
    want += JsonRow("3", "n\\u000d\\u000al", true, "", true);
    // Rows 4 to 12 have no field behind them: they keep their numbers, with both parts disabled.
    for (int r = 4; r <= 12; ++r)
        want += "," + JsonRow(std::to_string(r).c_str(), "", false, "", false);
    // The one byte left out is the 0xff of record 2, so that record is counted and named as the
    // first with a loss.
    want += "],\"notices\":{\"bytes_left_out\":1,\"characters_left_out\":0,\"nul_bytes_left_out\":0,"
            "\"records_with_loss\":1,\"first_record_with_loss\":2,\"open_quote_record\":0,\"looks_utf16\":false,"
            "\"looks_utf8\":false,\"tag_fields\":0,\"first_tag_record\":0}}\n";
    EXPECT_EQ(result.out, want);
    // This needs --quiet: with --json alone, delimiters taken from the file are still reported on
    // standard error.
    EXPECT_EQ(result.err, "");
}

// Splits one file in several ways, with option values given both as separate arguments and after
// an equals sign. A record number past the end must land on the last record, not fail.
TEST(PreviewCli, DelimiterOptionsAndPositions)
{
    // With | and ; as delimiters the records are a|b|c, d|e and f with 0xe9. The last one meets no
    // delimiter before the file ends, so its field_count is 0.
    CTempFile file("a|b|c;d|e;f\xe9");
    // In the fourth case ;d| is one delimiter of three bytes, which leaves two records, a|b|c and
    // e;f with 0xe9. In the last case 4294967298 is 2 to the 32nd plus 2: cut to 32 bits it would
    // select record 2, so the expected 3 of 3 shows that the number is limited without being cut
    // first.
    const struct {
        std::vector<std::string> args;
        const char* pszStart;  // the JSON up to the rows
    } cases[] = {
        {{"--field-delim", "Other", "--field-other", "|", "--record-delim", "Semi-Colon"},
         "\"record_pos\":\"1 of 3\",\"cur_record\":1,\"record_count\":3,\"field_count\":3,"},
        {{"--field-delim=other", "--field-other=|", "--record-delim=semicolon", "--record=9"},
         "\"record_pos\":\"3 of 3\",\"cur_record\":3,\"record_count\":3,\"field_count\":0,"},
        {{"--field-delim", "none", "--record-delim", "none"},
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
        // With position 0, rfind can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(result.out.rfind(std::string("{") + c.pszStart, 0), 0u) << result.out;
    }
}

// Checks detected and typed delimiters by two results: the note on standard error and the record
// and field counts that the split leads to.
TEST(PreviewCli, DelimitersFromTheFileOrAsTyped)
{
    const std::string sample = ReadWhole(QF_SAMPLE);
    // A note names the detected delimiters and leaves out those given as options, so it is empty
    // where both are given. --field-other without --field-delim counts as given: with b, the
    // record a,b becomes a field of a and the comma, and an empty one. PIPE in --field-delim is a
    // name, but pipe in --field-other is four letters, so apipeb splits into a and b. Escapes
    // reach the program with one backslash less than the literals show.
    const struct {
        std::string bytes;
        std::vector<std::string> args;
        std::string note;  // "" with --quiet
        const char* pszStart;
    } cases[] = {
        {sample, {}, "--field-delim comma --record-delim lf",
         "\"record_pos\":\"1 of 5\",\"cur_record\":1,\"record_count\":5,\"field_count\":6,"},
        {"a;b;\"c\r\n\"\r\nd;e;f\r\n", {}, "--field-delim semicolon --record-delim crlf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a,b\tc\td\ne,f\tg\th\n", {}, "--field-delim tab --record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a,b;c\nd", {"--field-delim", ";"}, "--record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        {"a::b|c\r\n", {"--field-delim", "::", "--record-delim", "|"}, "",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        {"a\tb\fc", {"--field-delim", "\\t", "--record-delim", "\\f"}, "",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        {"a\\b\nc", {"--field-delim", "\\\\", "--record-delim", "LF"}, "",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        {"a,b\nc", {"--field-delim", "TAB", "--record-delim", "none"}, "",
         "\"record_pos\":\"1 of 1\",\"cur_record\":1,\"record_count\":1,\"field_count\":0,"},
        {"a,b\nc,d", {"--field-other", "b"}, "--record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        // Every detectable delimiter by its name, and one without a name as its bytes.
        {"id|name|city\r1|Ann|Oslo\r2|Bob|Rome\r", {}, "--field-delim pipe --record-delim cr",
         "\"record_pos\":\"1 of 3\",\"cur_record\":1,\"record_count\":3,\"field_count\":3,"},
        {"1 2.5 3\n4 5.5 6\n", {}, "--field-delim space --record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a:b:c\r\nd:e:f\r\n", {}, "--field-delim colon --record-delim crlf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a#b#c\nd#e#f\n", {}, "--field-delim hash --record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a^b^c\nd^e^f\n", {}, "--field-delim caret --record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"Ann, 31, Oslo\nBob, 42, Rome\n", {}, "--field-delim ', ' --record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"a|b\rc|d", {"--field-delim", "PIPE", "--record-delim", "cr"}, "",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":2,"},
        {"a|b|c\rd", {"--field-delim", "\\x7c", "--record-delim", "\\x0D"}, "",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
        {"apipeb\n", {"--field-other", "pipe", "--record-delim", "lf"}, "",
         "\"record_pos\":\"1 of 1\",\"cur_record\":1,\"record_count\":1,\"field_count\":2,"},
        {"a b c\nd e f\n", {"--field-delim", "space"}, "--record-delim lf",
         "\"record_pos\":\"1 of 2\",\"cur_record\":1,\"record_count\":2,\"field_count\":3,"},
    };
    for (const auto& c : cases) {
        CTempFile file(c.bytes);
        std::vector<std::string> args = {"preview", file.Path(), "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CLI_RESULT result = RunCli(args);
        SCOPED_TRACE(c.bytes.substr(0, 20));
        ASSERT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.err, c.note.empty() ? "" : "qfconvert-cli: delimiters from the file: " + c.note + "\n");
        EXPECT_EQ(result.out.rfind(std::string("{") + c.pszStart, 0), 0u) << result.out;
    }
    const CLI_RESULT quiet = RunCli({"preview", QF_SAMPLE, "--quiet"});
    EXPECT_EQ(quiet.err, "");
    // Standard input is read once into a copy and previewed as the file itself is.
    const CLI_RESULT piped = RunCli({"preview", "-", "--quiet", "--record", "3"}, &sample);
    EXPECT_EQ(piped.nExit, 0) << piped.err;
    EXPECT_EQ(piped.out, RunCli({"preview", QF_SAMPLE, "--quiet", "--record", "3"}).out);
}

// A delimiter the file did not show is told as assumed, never as taken from the file.
TEST(PreviewCli, AFallbackIsToldAsAssumed)
{
    // What was found comes first, then what was assumed, parted by semicolons. In the third case
    // nothing was found, so the words about the file are missing altogether.
    const struct {
        std::string bytes;
        const char* pszNote;
    } cases[] = {
        {"Ann Lee\nBob Ray\nCy Young\n", "delimiters from the file: --record-delim lf; no delimiter found: comma assumed"},
        {"a;b;c", "delimiters from the file: --field-delim semicolon; no line end found: crlf assumed"},
        {"one line of words", "no delimiter found: comma assumed; no line end found: crlf assumed"},
    };
    for (const auto& c : cases) {
        CTempFile file(c.bytes);
        const CLI_RESULT result = RunCli({"preview", file.Path()});
        ASSERT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.err, std::string("qfconvert-cli: ") + c.pszNote + "\n");
    }
}

TEST(PreviewCli, PlainOutputIsATable)
{
    CTempFile file("a,b\r\nc\r\n");
    const CLI_RESULT result = RunCli({"preview", file.Path(), "--map", "2=To:City"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    // Cuts the output before row 3; later rows are not compared. The padding of the columns is
    // part of the expected text. An unmapped field reads (none) here, where the JSON has an empty
    // name.
    EXPECT_EQ(result.out.substr(0, result.out.find("     3")),
              "Record 1 of 2; 2 fields ended by a delimiter; first field 1; field scroll off\n"
              "Number  Data                                                Name\n"
              "     1  a                                                   (none)\n"
              "     2  b                                                   To:City\n");
}

// Exit code 1 stands for an import file that cannot be opened or is empty, 2 for a command line
// that is refused. Standard output must stay empty in both cases.
TEST(PreviewCli, ErrorsExitWithOneClearLine)
{
    CTempFile file("a,b");
    CTempFile empty("");
    const std::string missing = file.Path() + ".none";
    // 9223372036854775808 is 2 to the 63rd, one more than a signed 64-bit number holds, and is
    // refused, while the 9000000000 of the earlier test is accepted and limited. The value -1=Date
    // starts with a dash but must still be read as the value of --map. --output is a known option
    // of another command, so its message differs from the one for --bogus.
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
        {{"preview", file.Path(), "--field-delim", "ab:cde"}, 2,
         "qfconvert-cli: option '--field-delim' takes a delimiter name or 1 to 4 bytes, not 'ab:cde'\n"},
        {{"preview", file.Path(), "--record-delim", "\\q"}, 2,
         "qfconvert-cli: '\\q' holds an unknown escape; --record-delim knows \\t \\n \\r \\f \\\\ \\xHH\n"},
        {{"preview", file.Path(), "--record-delim", "\\x7"}, 2,
         "qfconvert-cli: '\\x7' holds an unknown escape; --record-delim knows \\t \\n \\r \\f \\\\ \\xHH\n"},
        // A word that names no delimiter is refused with the names, not taken as its letters.
        {{"preview", file.Path(), "--field-delim", "pipes"}, 2,
         "qfconvert-cli: option '--field-delim' knows no delimiter named 'pipes'; names: comma, semicolon, "
         "crlf, tab, lf, cr, pagebreak, pipe, space, colon, hash, caret, none; letters as typed: "
         "--field-other or \\xHH escapes\n"},
        {{"preview", file.Path(), "--record-delim", "Carriage-Return"}, 2,
         "qfconvert-cli: option '--record-delim' knows no delimiter named 'Carriage-Return'; names: crlf, lf, "
         "cr, pagebreak, semicolon, tab, any, comma, pipe, space, colon, hash, caret, none; letters as typed: "
         "--record-other or \\xHH escapes\n"},
        {{"preview", file.Path(), "--json=1"}, 2, "qfconvert-cli: option '--json' takes no value\n"},
        {{"preview", file.Path(), "--delimiter=tab"}, 2, "qfconvert-cli: unknown option '--delimiter'\n"},
        {{"preview", file.Path(), "--output", "x"}, 2, "qfconvert-cli: option '--output' belongs to convert, not preview\n"},
        {{"catalogue", "--map", "1=Date"}, 2, "qfconvert-cli: option '--map' belongs to preview and convert, not catalogue\n"},
        {{"preview", file.Path(), "--map", "0=Date"}, 2,
         "qfconvert-cli: option '--map' takes field numbers from 1, not '0'\n"},
        {{"preview", file.Path(), "--map", "-1=Date"}, 2,
         "qfconvert-cli: option '--map' takes field numbers from 1, not '-1'\n"},
        {{"preview", file.Path(), "--map", "99999999999999999999=Date"}, 2,
         "qfconvert-cli: option '--map' field number '99999999999999999999' is too large\n"},
        {{"preview", file.Path(), "--map", "1=Nonesuch"}, 2,
         "qfconvert-cli: 'Nonesuch' is not a catalogue name; 'qfconvert-cli catalogue' lists all names\n"},
        {{"preview", file.Path(), "--field-other", "12345"}, 2,
         "qfconvert-cli: option '--field-other' takes at most 4 bytes\n"},
        {{"preview", file.Path(), "--map", "Date"}, 2,
         "qfconvert-cli: option '--map' needs FIELD=NAME, not 'Date'\n"},
        {{"preview", file.Path(), "--map", "1=Assistant"}, 2,
         "qfconvert-cli: 'Assistant' is not a catalogue name; nearest: 'Assitant'; "
         "'qfconvert-cli catalogue' lists all names\n"},
        {{"preview", file.Path(), "--map", "1=To:Nam"}, 2,
         "qfconvert-cli: 'To:Nam' is not a catalogue name; nearest: 'To:Name'; "
         "'qfconvert-cli catalogue' lists all names\n"},
        {{"frobnicate"}, 2, "qfconvert-cli: unknown command 'frobnicate'\n"},
        {{"--bogus", "preview", file.Path()}, 2, "qfconvert-cli: unknown option '--bogus'\n"},
        {{"stray", "catalogue"}, 2, "qfconvert-cli: unexpected argument 'stray'\n"},
        {{"preview", file.Path(), "--", "x"}, 2, "qfconvert-cli: unexpected argument 'x'\n"},
    };
    for (const auto& c : cases) {
        const CLI_RESULT result = RunCli(c.args);
        SCOPED_TRACE(c.err);
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.out, "");
        // Compares the first line with its line end and ignores what follows. If there is no line
        // end, npos plus 1 wraps to 0 and the empty text fails the comparison.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err);
    }
}

TEST(PreviewCli, HelpVersionAndCatalogue)
{
    const std::string version =
        std::string("qfconvert-cli ") + QF_VERSION_TEXT + "\nMIT License; Copyright (c) The QFConvert developers\n";
    // The version must come out even after preview without an import file, so it takes precedence
    // over the error for the missing file.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"-V"}, {"preview", "--version"}, {"convert", "-V"}})
        EXPECT_EQ(RunCli(args).out, version);
    for (const char* pszCommand : {"preview", "catalogue"}) {
        const CLI_RESULT help = RunCli({pszCommand, "--help"});
        EXPECT_EQ(help.nExit, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: qfconvert-cli ") + pszCommand, 0), 0u);
    }
    // The empty string stands for the program without a command and must not become an argument
    // itself.
    for (const char* pszCommand : {"", "preview", "convert", "catalogue"}) {
        for (const char* pszHelp : {"-h", "--help"}) {
            std::vector<std::string> args = {pszHelp};
            if (*pszCommand)
                args.insert(args.begin(), pszCommand);
            const CLI_RESULT help = RunCli(args);
            SCOPED_TRACE(std::string(pszCommand) + " " + pszHelp);
            EXPECT_EQ(help.nExit, 0);
            EXPECT_EQ(help.err, "");
            std::istringstream lines(help.out);
            // getline drops the line end, so the limit of 80 applies to the text alone.
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(line.size(), 80u) << line;
        }
    }

    const CLI_RESULT catalogue = RunCli({"catalogue"});
    EXPECT_EQ(catalogue.nExit, 0);
    // Numbers from 0 to 88 without gaps would make 89 lines; with 85, a catalogue number cannot be
    // used as a line position.
    EXPECT_EQ(std::count(catalogue.out.begin(), catalogue.out.end(), '\n'), 85);
    EXPECT_EQ(catalogue.out.rfind("0\tIgnore\tignore\n1\tDate\tdate\n", 0), 0u);
    EXPECT_NE(catalogue.out.find("\n67\tCell Phone\tsingle\n"), std::string::npos);
    // The leading line end makes sure that 88 is the whole number and not the tail of a longer
    // one.
    const std::string last = "\n88\tPriority\tsingle\n";
    EXPECT_EQ(catalogue.out.substr(catalogue.out.size() - last.size()), last);
}
