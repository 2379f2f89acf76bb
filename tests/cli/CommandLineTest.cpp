/*
 * Runs the built program as a child process for each argument list and compares its exit status
 * and output with the text expected. The tables pair an argument list or a small input file with
 * its result, and the loops below them do the running, so a new case is usually one more row.
 * Input files live in a CTempFile that stays in scope while the child reads it. FirstLine cuts an
 * output down to the line under test, and OptionsIn turns help text into a set, so that two texts
 * compare equal whatever their order and repeats.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "engine/TempFile.h"

namespace {

// Without a newline, find returns npos and substr keeps the whole text, so an output with no line
// end still compares correctly.
std::string FirstLine(const std::string& strText) { return strText.substr(0, strText.find('\n')); }

// The options ("--map", "-o") named in a text.
std::set<std::string> OptionsIn(const std::string& strText)
{
    // The first group asks for the start, a blank, a comma, '(' or '>' before the dash, so the
    // '-cli' of the program's name is no option; the second group is the option alone. From '  -o,
    // --output' the matches give '-o' and '--output'.
    static const std::regex option("(^|[\\s,(>])(--?[a-zA-Z][-a-zA-Z0-9]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

}  // namespace

// Each mistake on the command line is one line naming it, exit 2, and nothing on standard output.
TEST(CommandLine, MistakesAreNamedOnOneLine)
{
    // The heading 'Name' stands in fields 1 and 4 on purpose: the case that maps it by heading
    // expects both numbers in the message.
    CTempFile file("Name,Town,Zip,Name\r\nAda,London,N1,X\r\n");
    const std::string f = file.Path();
    // err leaves out the program's prefix, which the loop adds. The cut in the long cases keeps 60
    // characters, dashes counted: 60 'z', or '--' and 58 'x'.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"convert", f, "--field-delim", "comma", "--field-other", "|", "--map", "1=Date"},
         "option '--field-other' conflicts with '--field-delim comma'; give one of them"},
        {{"preview", f, "--record-delim", "crlf", "--record-other", ";"},
         "option '--record-other' conflicts with '--record-delim crlf'; give one of them"},
        {{"preview", f, "-t", "--field-delim", "comma"}, "option '-t' conflicts with '--field-delim'"},
        {{"preview", f, "-t", "--field-other", ";"}, "option '-t' conflicts with '--field-other'"},
        {{"preview", f, "--field-delim", "other"}, "option '--field-delim other' needs '--field-other'"},
        {{"preview", f, "--field-delim", ""}, "option '--field-delim' needs a value"},
        {{"preview", f, "-d", ""}, "option '--field-delim' needs a value"},
        {{"preview", f, "--record-delim="}, "option '--record-delim' needs a value"},
        {{"preview", f, "--field-other", ""}, "option '--field-other' needs a value"},
        {{"convert", f, "--map", "1=Date", "-o", "a.qf", "--output", "b.qf"},
         "option '--output' is given more than once"},
        {{"preview", f, "--field-delim", "tab", "-d", "comma"}, "option '--field-delim' is given more than once"},
        {{"convert", "--hel"}, "unknown option '--hel'; nearest: '--help'"},
        {{"preview", f, "--recrod", "2"}, "unknown option '--recrod'; nearest: '--record'"},
        {{"--verison"}, "unknown option '--verison'; nearest: '--version'"},
        {{"conver", f}, "unknown command 'conver'; nearest: 'convert'"},
        {{"help", "conv"}, "unknown command 'conv'; nearest: 'convert'"},
        {{"help", "convert", "x"}, "unexpected argument 'x'"},
        {{"convert", f, "--map", "1=Name"},
         "'Name' is not a catalogue name; nearest: 'To:Name', 'From:Name', 'Kid1Name', 'Kid2Name', "
         "'Kid3Name', ...; 'qfconvert-cli catalogue' lists all names"},
        {{"convert", f, "--map", "1=Zip"},
         "'Zip' is not a catalogue name; nearest: 'To:ZIP', 'From:ZIP', 'Home:ZIP'; "
         "'qfconvert-cli catalogue' lists all names"},
        {{"convert", f, "--header", "-q", "--map", "Name=To:Name"},
         "heading 'Name' is fields 1 and 4 of '" + f + "'; map one of them by its number"},
        {{"convert", f, "--header", "-q", "--map", "City=To:City"},
         "no heading 'City' in the first record of '" + f + "'; its headings: 'Name', 'Town', 'Zip', 'Name'"},
        // After "--" nothing is an option; an option of another command is named as such.
        {{"convert", f, "--", "--map", "1=Date"}, "unexpected argument '--map': options go before '--'"},
        {{"preview", f, "--", "--map", "1=Date"}, "unexpected argument '--map': options go before '--'"},
        {{"convert", f, "--map", "1=Date", "--json"}, "option '--json' belongs to preview, not convert"},
        {{"preview", f, "-o", "x.qf"}, "option '-o' belongs to convert, not preview"},
        {{"help", "--version"}, "unexpected argument '--version'"},
        // Every option but --map is given once, flags too.
        {{"convert", f, "--map", "1=Date", "-q", "--quiet"}, "option '--quiet' is given more than once"},
        {{"preview", f, "--header", "--header"}, "option '--header' is given more than once"},
        {{"preview", f, "-t", "-t"}, "option '-t' is given more than once"},
        {{"preview", f, "--json", "--json"}, "option '--json' is given more than once"},
        {{"convert", f, "--map", "1="}, "option '--map' needs a catalogue name after '=', not '1='"},
        // A long mistake is cut in the message.
        {{"convert", f, "--map", "1=" + std::string(100000, 'z')},
         "'" + std::string(60, 'z') + "...' is not a catalogue name; 'qfconvert-cli catalogue' lists all names"},
        {{std::string(100000, 'y')}, "unknown command '" + std::string(60, 'y') + "...'"},
        {{"convert", f, "--" + std::string(100000, 'x')}, "unknown option '--" + std::string(58, 'x') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        // popen hands the whole command to the shell as one argument, and Linux limits a single
        // argument to 128 KiB, so the cases of 100000 bytes fit but much longer ones would not
        // start.
        const CLI_RESULT result = RunCli(c.args);
        EXPECT_EQ(result.nExit, 2);
        EXPECT_EQ(FirstLine(result.err), "qfconvert-cli: " + c.err);
        EXPECT_EQ(result.out, "");
    }
}

// "help [COMMAND]" prints what --help prints; each option takes its one value, so a --map before
// IMPORT leaves IMPORT alone; the short options do what their long ones do.
TEST(CommandLine, HelpOneValueAndShortOptions)
{
    EXPECT_EQ(RunCli({"help"}).out, RunCli({"--help"}).out);
    for (const char* pszHelp : {"help", "--help", "-h"})
        EXPECT_EQ(RunCli({"help", pszHelp}).out, RunCli({"--help"}).out);
    for (const char* pszCommand : {"preview", "convert", "catalogue"}) {
        const CLI_RESULT help = RunCli({"help", pszCommand});
        EXPECT_EQ(help.nExit, 0);
        EXPECT_EQ(help.out, RunCli({pszCommand, "--help"}).out);
    }

    CTempFile file("a\tb\r\nc\td\r\n");
    // The document follows the order of the --map options, here field 2 before field 1, so the
    // short forms below must give their maps in that order too.
    const CLI_RESULT longForm = RunCli({"convert", "--map", "2=Date", file.Path(), "--field-delim", "tab",
                                        "--quiet", "--output", "-", "--map", "1=Text"});
    ASSERT_EQ(longForm.nExit, 0) << longForm.err;
    EXPECT_NE(longForm.out.find("d<BR>"), std::string::npos);
    // The tab is spelled three ways: the flag -t, the name 'tab' and an escape that reaches the
    // program as a backslash and a 't'. '-o-' joins the value to its option.
    for (const std::vector<std::string>& shortForm : std::vector<std::vector<std::string>>{
             {"-t", "-q", "-o", "-"}, {"-d", "tab", "-q", "-o", "-"}, {"-d", "\\t", "-q", "-o-"}}) {
        std::vector<std::string> args = {"convert", file.Path(), "--map", "2=Date", "--map", "1=Text"};
        args.insert(args.end(), shortForm.begin(), shortForm.end());
        const CLI_RESULT result = RunCli(args);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, longForm.out);
    }
}

// Counts in the preview's first line agree with their number.
TEST(CommandLine, PreviewCountsAreSingularOrPlural)
{
    const struct {
        const char* pszFile;
        const char* pszLine;
    } cases[] = {
        {"a\n", "Record 1 of 1; 1 field ended by a delimiter; first field 1; field scroll off"},
        {"a,b\n", "Record 1 of 1; 2 fields ended by a delimiter; first field 1; field scroll off"},
    };
    for (const auto& c : cases) {
        CTempFile file(c.pszFile);
        const CLI_RESULT result = RunCli({"preview", file.Path(), "-q", "-d", "comma"});
        EXPECT_EQ(FirstLine(result.out), c.pszLine);
    }
}

// The help page names every option the programs have, and no other.
TEST(CommandLine, HelpPageNamesEveryOption)
{
    std::string strOptionLines;
    // The empty name stands for the general page, asked for with --help alone; the others put the
    // command before it.
    for (const char* pszCommand : {"", "preview", "convert", "catalogue"}) {
        std::vector<std::string> args = {"--help"};
        if (*pszCommand)
            args.insert(args.begin(), pszCommand);
        std::istringstream lines(RunCli(args).out);
        // Lines that begin with two spaces and a dash are the entries of an option list. An option
        // mentioned in running text alone does not count as one the program has.
        for (std::string strLine; std::getline(lines, strLine);)
            if (strLine.rfind("  -", 0) == 0)
                strOptionLines += strLine + "\n";
    }
    const std::set<std::string> programs = OptionsIn(strOptionLines);
    // ReadWhole gives an empty string for a file it cannot open, and failed help runs would give
    // no lines, so two empty sets would pass as equal. The lower bound rules that out.
    EXPECT_GT(programs.size(), 15u);
    // Equality checks both directions: an option absent from the page fails, and so does one on
    // the page that no --help lists.
    EXPECT_EQ(OptionsIn(ReadWhole(QF_HELP_PAGE)), programs);
}
