// The library's calls: previews, conversions that match qfconvert-cli byte for byte, errors as
// values, and the progress and cancel callbacks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRun.h"
#include "cli/TmpDirSetting.h"
#include "qfconvert/qfconvert.h"

namespace {

using qfconvert::Code;

// Gives each test a new folder of its own, so fixed names such as out.qf can't meet between tests
// or between test processes running at the same time. A test writes its import files with Write,
// passes the returned paths to the library or to the command line, and reads back what they left
// in the folder.
class CLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, not a literal.
        // m_dir is set after the check, because a failed ASSERT returns from SetUp at once.
        std::string pattern = "/tmp/qfapiXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    // Removes the folder with whatever the test or the library left in it; GoogleTest runs this
    // after a failed ASSERT too.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Puts the bytes in a file of the test's folder, replacing one of the same name, and returns
    // its full path for the library or the command line.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + "/" + name;
        // Binary mode keeps "\r\n", NULs and byte order marks as given. The unnamed stream closes
        // at the end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The folder's absolute path without a trailing slash; the tests add "/" and a name
    // themselves.
    std::string m_dir;
};

// Leaves the delimiters and the format at their defaults, which the library works out from the
// file, unless the test sets them on the returned options.
qfconvert::Options WithMaps(std::vector<qfconvert::Mapping> maps, bool headings = false)
{
    qfconvert::Options options;
    options.mappings = std::move(maps);
    options.headings = headings;
    return options;
}

TEST_F(CLibraryTest, PreviewShowsTheRecordAsRawText)
{
    const std::string semi = Write("semi.txt", "a;\"b&c;d\";e\nf;g\n");
    const std::string crlf = Write("crlf.csv", "Name,Town\r\nAda,London\r\nMary,\"Bath, Avon\"\r\n");
    const std::string bars = Write("bars.txt", "1||2||3##4||5##");
    // The quote in the second record is never closed, so the line end and the comma after it are
    // text: the record reads "c" and "d\ne,f".
    const std::string open = Write("open.txt", "a,b\nc,\"d\ne,f");
    qfconvert::Options given;
    given.fieldDelimiter = "||";
    given.recordDelimiter = "##";
    qfconvert::Options headings;
    headings.headings = true;
    struct CASE {
        std::string path;
        qfconvert::Options options;
        // The record asked for, while shown is the one the preview gives back: asking for record 9
        // of a file with 2 gives record 2.
        int64_t record;
        std::string fieldDelim, recordDelim;
        int64_t shown, records, fieldCount;
        std::vector<std::string> fields, headings;
    };
    // With headings on, the first record is not counted: crlf.csv has three lines but two records,
    // and record 2 is Mary's. In the last case the field left open at the end of the file is among
    // the texts but not in the count, so fieldCount is 1 beside two fields.
    const CASE cases[] = {
        {semi, {}, 1, ";", "\n", 1, 2, 3, {"a", "b&c;d", "e"}, {}},
        {semi, {}, 9, ";", "\n", 2, 2, 2, {"f", "g"}, {}},
        {crlf, headings, 2, ",", "\r\n", 2, 2, 2, {"Mary", "Bath, Avon"}, {"Name", "Town"}},
        {bars, given, 1, "||", "##", 1, 2, 3, {"1", "2", "3"}, {}},
        {open, {}, 2, ",", "\n", 2, 2, 1, {"c", "d\ne,f"}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path + " record " + std::to_string(c.record));
        const qfconvert::PreviewResult result = qfconvert::Preview(c.path, c.options, c.record);
        ASSERT_EQ(result.code, Code::Ok) << result.message;
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(result.fieldDelimiter, c.fieldDelim);
        EXPECT_EQ(result.recordDelimiter, c.recordDelim);
        EXPECT_EQ(result.record, c.shown);
        EXPECT_EQ(result.recordCount, c.records);
        EXPECT_EQ(result.fieldCount, c.fieldCount);
        EXPECT_EQ(result.fields, c.fields);
        EXPECT_EQ(result.headings, c.headings);
    }
}

TEST_F(CLibraryTest, PreviewTellsNotices)
{
    // Record 2 opens a quote that the file never closes, which is worth a notice but not an error:
    // the code stays Ok.
    const std::string path = Write("quote.csv", "a,b\nc,\"d\n");
    const qfconvert::PreviewResult result = qfconvert::Preview(path, {}, 2);
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    ASSERT_EQ(result.notices.size(), 1u);
    // Looks for a phrase, not the whole line, so the rest of the notice's wording can change
    // without breaking the test.
    EXPECT_NE(result.notices[0].find("double quote"), std::string::npos) << result.notices[0];
}

// Each case converted by the library and by qfconvert-cli with the same options.
TEST_F(CLibraryTest, ConvertMatchesTheCommandLine)
{
    const std::string sample = QF_SAMPLE;
    // Three records: "x" and "y&z", then a quoted "q##r" whose "##" is text and not a record end,
    // then "t", which has no second field and no closing delimiter.
    const std::string bars = Write("bars.txt", "x||y&z##\"q##r\"||s##t");
    const std::string heads = Write("heads.csv", "First;Last\nAda;Lovelace\nMary;\"Som;erville\"\n");
    // Field 2 comes before field 1 here and in the case's cliArgs, so both sides get their
    // mappings in the same order.
    qfconvert::Options given = WithMaps({{2, "Text"}, {1, "To:Name"}});
    given.fieldDelimiter = "||";
    given.recordDelimiter = "##";
    struct CASE {
        std::string path;
        qfconvert::Options options;
        std::vector<std::string> cliArgs;
    };
    // The last case maps field 2 twice for the library but once for the command line. The
    // documents can match only if the later mapping, "Subject", replaces the earlier "Text".
    const CASE cases[] = {
        {sample, WithMaps({{1, "To:Name"}, {2, "Text"}, {6, "Date"}}),
         {"--map", "1=To:Name", "--map", "2=Text", "--map", "6=Date"}},
        {bars, given, {"--field-other", "||", "--record-other", "##", "--map", "2=Text", "--map", "1=To:Name"}},
        {heads, WithMaps({{2, "Text"}, {2, "Subject"}}, true), {"--header", "--map", "2=Subject"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string ours = m_dir + "/ours.qf", theirs = m_dir + "/theirs.qf";
        const qfconvert::ConvertResult result = qfconvert::Convert(c.path, ours, c.options);
        ASSERT_EQ(result.code, Code::Ok) << result.message;
        EXPECT_EQ(result.outputPath, ours);
        // The arguments common to the cases; each case's own are added behind them. Both sides
        // write to their own file, so neither can read the other's document by mistake.
        std::vector<std::string> args = {"convert", c.path, "--quiet", "--output", theirs};
        args.insert(args.end(), c.cliArgs.begin(), c.cliArgs.end());
        const CLI_RESULT cli = RunCli(args);
        ASSERT_EQ(cli.nExit, 0) << cli.err;
        EXPECT_EQ(ReadWhole(ours), ReadWhole(theirs));
        // Two empty documents would also compare equal, so the match above needs this check to
        // mean anything.
        EXPECT_GT(ReadWhole(ours).size(), 0u);
    }
}

TEST_F(CLibraryTest, ConvertDerivesTheOutputName)
{
    // Two dots in the name show where it is cut: at the first one, so "names.v1.csv" gives
    // "names.qf" and not "names.v1.qf". The document goes into the import file's folder.
    const std::string path = Write("names.v1.csv", "a,b\n");
    const qfconvert::ConvertResult result = qfconvert::Convert(path, "", WithMaps({{1, "Text"}}));
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    EXPECT_EQ(result.outputPath, m_dir + "/names.qf");
    EXPECT_EQ(result.recordCount, 1);
}

TEST_F(CLibraryTest, ErrorsComeBackAsValues)
{
    const std::string import = Write("in.csv", "a,b\n");
    const std::string empty = Write("empty.csv", "");
    // One record is enough without headings; with headings on it is used up as the headings, and
    // nothing is left to convert.
    const std::string headingsOnly = Write("heads.csv", "a,b\n");
    const std::string missing = m_dir + "/none.csv";
    // Shared by most of the cases below. None of them may create it, which is checked once after
    // the loop.
    const std::string out = m_dir + "/out.qf";
    qfconvert::Options longDelim = WithMaps({{1, "Text"}});
    // Five bytes, one over the limit of four.
    longDelim.fieldDelimiter = "12345";
    qfconvert::Options nulDelim = WithMaps({{1, "Text"}});
    // The length has to be given: built from the bare literal, the string would end at the NUL and
    // be empty, which asks for a guess instead of an error.
    nulDelim.recordDelimiter = std::string("\0", 1);
    struct CASE {
        std::string path, output;
        qfconvert::Options options;
        Code code;
        std::string message;
    };
    // Each case has one thing wrong, so the code and message can be tied to it. "text" is refused
    // although "Text" is in the catalogue: catalogue names are matched with their case. The
    // messages for a missing file or folder end with the system's own error text.
    const CASE cases[] = {
        {missing, out, WithMaps({{1, "Text"}}), Code::ImportError,
         "cannot open import file '" + missing + "': No such file or directory"},
        {m_dir, out, WithMaps({{1, "Text"}}), Code::ImportError, "import file '" + m_dir + "' is a folder"},
        {empty, out, WithMaps({{1, "Text"}}), Code::ImportError, "import file '" + empty + "' is empty"},
        {headingsOnly, out, WithMaps({{1, "Text"}}, true), Code::ImportError,
         "import file '" + headingsOnly + "' holds no record after its headings"},
        {import, out, {}, Code::NoMapping, "no field is mapped for '" + import + "'"},
        {import, out, WithMaps({{0, "Text"}}), Code::InvalidOptions, "field numbers start at 1, not 0"},
        {import, out, WithMaps({{1, "text"}}), Code::InvalidOptions, "no catalogue name 'text'"},
        {import, out, longDelim, Code::InvalidOptions, "the field delimiter takes at most 4 bytes"},
        {import, out, nulDelim, Code::InvalidOptions, "the record delimiter holds a NUL byte"},
        {import, import, WithMaps({{1, "Text"}}), Code::OutputIsImport, "output '" + import + "' is the import file"},
        {import, m_dir + "/no/such/out.qf", WithMaps({{1, "Text"}}), Code::Failed,
         "cannot open output '" + m_dir + "/no/such/out.qf': No such file or directory"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.message);
        const qfconvert::ConvertResult result = qfconvert::Convert(c.path, c.output, c.options);
        EXPECT_EQ(result.code, c.code) << qfconvert::CodeName(result.code);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(ReadWhole(import), "a,b\n");  // never replaced
    EXPECT_FALSE(std::filesystem::exists(out));
    // Preview reports a missing import file with the same code and text as Convert, so a caller
    // can handle both in one way.
    const qfconvert::PreviewResult preview = qfconvert::Preview(missing, {});
    EXPECT_EQ(preview.code, Code::ImportError);
    EXPECT_EQ(preview.message, "cannot open import file '" + missing + "': No such file or directory");
}

TEST_F(CLibraryTest, ProgressAndCancel)
{
    std::string records;
    for (int i = 0; i < 2000; ++i)
        records += std::to_string(i) + ",x\n";
    const std::string path = Write("many.csv", records);
    const std::string out = m_dir + "/out.qf";
    std::vector<std::pair<int64_t, int64_t>> reports;
    // Keeps each report, so the checks can look at the last one after the run has ended.
    const auto progress = [&](int64_t done, int64_t total) { reports.emplace_back(done, total); };

    qfconvert::ConvertResult result = qfconvert::Convert(path, out, WithMaps({{1, "Text"}}), progress);
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    // The total is the file's record count. The last report may come before the last record is
    // done, so the count done is held to an upper bound and not to equality.
    EXPECT_EQ(reports.back().second, 2000);
    EXPECT_LE(reports.back().first, 2000);

    // A cancel over the earlier document leaves it whole; under a new name it keeps what it wrote.
    const std::string whole = ReadWhole(out);
    const std::string fresh = m_dir + "/fresh.qf";
    // The first name already holds the document from the run above; the second does not exist yet.
    // The two show what a cancel does in each situation.
    for (const std::string& name : {out, fresh}) {
        int asked = 0;
        // Answers yes the first time it is asked. Counting the calls lets the check below prove
        // that the library did ask.
        result = qfconvert::Convert(path, name, WithMaps({{1, "Text"}}), {}, [&] { return ++asked >= 1; });
        EXPECT_EQ(result.code, Code::Cancelled);
        EXPECT_EQ(result.message, "cancelled");
        EXPECT_EQ(result.outputPath, name);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(result.outputUnchanged, name == out);
        if (name == out) {
            EXPECT_EQ(ReadWhole(out), whole);
        } else {
            // The bound is 2000 * 10 = 20000 bytes, ten for each record of the import file.
            EXPECT_LT(ReadWhole(fresh).size(), 2000u * 10);  // cut short, not the whole document
            EXPECT_EQ(result.recordCount, 0);                 // the first record was cut: none whole
        }
    }

    // A callback that throws fails the run and leaves the earlier document; nothing escapes the call.
    const std::string before = ReadWhole(out);
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a callback that answers yes or no. The exception's text becomes the
    // result's message.
    result = qfconvert::Convert(path, out, WithMaps({{1, "Text"}}), {}, []() -> bool { throw std::runtime_error("no"); });
    EXPECT_EQ(result.code, Code::Failed);
    EXPECT_EQ(result.message, "no");
    EXPECT_EQ(ReadWhole(out), before);
}

// Headings read where they stand, on each kind of file: the preview's headings and records, and
// the document the command line writes from the same file.
TEST_F(CLibraryTest, HeadingsOnEveryKindOfFile)
{
    // Little-endian UTF-16: the mark FF FE, then each ASCII character followed by a zero byte. The
    // zero is added as a char, since a string literal holding just a NUL would add nothing.
    std::string wide = "\xff\xfe";
    for (const char c : std::string("Name,Town\r\nAda,London\r\nMary,Bath\r\n"))
        wide += std::string(1, c) + '\0';
    struct CASE {
        const char* pszName;
        std::string bytes;
        std::vector<std::string> headings;
    };
    // In "quoted" the first heading holds the record delimiter inside quotes, so the headings must
    // not be cut at the first "\r\n", and the last record ends with the file. In "marked" the
    // three mark bytes must not become part of "Name". The code after the loop uses entries 0 and
    // 2 by position, so new cases belong at the end.
    std::vector<CASE> cases = {
        {"crlf", "Name,Town\r\nAda,London\r\nMary,Bath\r\n", {"Name", "Town"}},
        {"quoted", "\"Na\r\nme\",Town\r\nAda,London\r\nMary,Bath", {"Na\r\nme", "Town"}},
        {"marked", "\xef\xbb\xbfName,Town\r\nAda,London\r\nMary,Bath\r\n", {"Name", "Town"}},
    };
#ifdef QF_EXPECT_LETTERS
    cases.push_back({"utf16", wide, {"Name", "Town"}});  // decoded with ICU
#endif
    // The delimiters are given here and on the command line, so a guess that came out differently
    // for one kind of file can't affect the comparison.
    qfconvert::Options options = WithMaps({{2, "Text"}, {1, "To:Name"}}, true);
    options.fieldDelimiter = ",";
    options.recordDelimiter = "\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string path = Write(std::string(c.pszName) + ".csv", c.bytes);
        const qfconvert::PreviewResult preview = qfconvert::Preview(path, options, 2);
        ASSERT_EQ(preview.code, Code::Ok) << preview.message;
        EXPECT_EQ(preview.headings, c.headings);
        EXPECT_EQ(preview.recordCount, 2);
        EXPECT_EQ(preview.fields, std::vector<std::string>({"Mary", "Bath"}));

        const std::string ours = m_dir + "/ours.qf", theirs = m_dir + "/theirs.qf";
        const qfconvert::ConvertResult result = qfconvert::Convert(path, ours, options);
        ASSERT_EQ(result.code, Code::Ok) << result.message;
        EXPECT_EQ(result.recordCount, 2);
        // The command line is told ASCII while the options keep the default format. The letters in
        // these files are all ASCII, so the two documents must still be the same.
        const CLI_RESULT cli = RunCli({"convert", path, "--header", "--quiet", "--format", "ascii", "--field-delim",
                                       "comma", "--record-delim", "crlf", "--output", theirs, "--map", "2=Text",
                                       "--map", "1=To:Name"});
        ASSERT_EQ(cli.nExit, 0) << cli.err;
        EXPECT_EQ(ReadWhole(ours), ReadWhole(theirs));
        // Equality alone would also accept two documents with the same mistake; this checks that
        // the town of the last record was really written.
        EXPECT_NE(ReadWhole(ours).find("Bath<BR>"), std::string::npos);
    }

    // A plain file needs no temporary folder, nor does one with a UTF-8 mark, read past it.
    const CTmpDirSetting noFolder(m_dir + "/no/such/folder");
    const qfconvert::ConvertResult result = qfconvert::Convert(Write("plain.csv", cases[0].bytes), m_dir + "/p.qf", options);
    EXPECT_EQ(result.code, Code::Ok) << result.message;
    const qfconvert::ConvertResult marked = qfconvert::Convert(Write("marked.csv", cases[2].bytes), m_dir + "/m.qf", options);
    EXPECT_EQ(marked.code, Code::Ok) << marked.message;
    // The same document as from the plain file: the mark leaves no trace in the text.
    EXPECT_EQ(ReadWhole(m_dir + "/m.qf"), ReadWhole(m_dir + "/p.qf"));
}

TEST_F(CLibraryTest, LetterFormats)
{
    const std::string path = Write("letters.csv", "1,J\xc3\xb6rgen\n");
    qfconvert::Options options = WithMaps({{2, "Text"}});
    // Asked for by name and not left to detection, so a build that can't turn letters into plain
    // ones has to refuse with LettersUnavailable instead of dropping the two bytes of the
    // "\xc3\xb6".
    options.format = qfconvert::TextFormat::Utf8;
    const std::string out = m_dir + "/out.qf";
    const qfconvert::ConvertResult result = qfconvert::Convert(path, out, options);
#ifdef QF_EXPECT_LETTERS
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    EXPECT_NE(ReadWhole(out).find("Jorgen"), std::string::npos);
#else
    EXPECT_EQ(result.code, Code::LettersUnavailable);
#endif
}

// Mapping by heading: as given, then without regard to case; a heading that is not there, or
// is there twice, is refused before anything is written.
TEST_F(CLibraryTest, MappingByHeading)
{
    // "Town" and "town" differ only in case: "Town" finds field 2 exactly, while "TOWN" matches
    // neither as given and both without regard to case, so it is refused.
    const std::string path = Write("heads.csv", "Name,Town,town\nAda,London,x\nMary,Bath,y\n");
    const std::string out = m_dir + "/out.qf", byNumber = m_dir + "/number.qf";
    struct CASE {
        std::string heading;
        Code code;
        std::string message;
    };
    // The case that succeeds comes first and writes the output. The refused ones use the same path
    // and must leave that document alone, or the comparison with the mapping by number after the
    // loop fails.
    const CASE cases[] = {
        {"NAME", Code::Ok, ""},
        {"Street", Code::InvalidOptions,
         "no heading 'Street' in the first record of '" + path + "'; its headings: 'Name', 'Town', 'town'"},
        {"TOWN", Code::InvalidOptions, "heading 'TOWN' is fields 2 and 3 of '" + path + "'; map one of them by its number"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.heading);
        const qfconvert::ConvertResult result =
            qfconvert::Convert(path, out, WithMaps({qfconvert::Mapping::ByHeading(c.heading, "Text")}, true));
        EXPECT_EQ(result.code, c.code) << result.message;
        EXPECT_EQ(result.message, c.message);
    }
    ASSERT_EQ(qfconvert::Convert(path, byNumber, WithMaps({{1, "Text"}}, true)).code, Code::Ok);
    EXPECT_EQ(ReadWhole(out), ReadWhole(byNumber));
    // The preview shows the name the heading mapped, and the raw heading texts.
    const qfconvert::PreviewResult preview =
        qfconvert::Preview(path, WithMaps({qfconvert::Mapping::ByHeading("Town", "To:City")}, true));
    ASSERT_EQ(preview.code, Code::Ok) << preview.message;
    EXPECT_EQ(preview.headings, (std::vector<std::string>{"Name", "Town", "town"}));
    ASSERT_EQ(preview.mapped.size(), 1u);
    EXPECT_EQ(preview.mapped[0].field, 2);
    EXPECT_EQ(preview.mapped[0].name, "To:City");
}

// The texts shown from the field asked for, as plain text; the guesses the file gave.
TEST_F(CLibraryTest, PreviewGridAndGuesses)
{
    const std::string path = Write("amp.csv", "a&b,c,d\ne,f,g\n");
    // Record 2, with the texts shown from field 2 on: "e" is skipped, and the entries are numbered
    // 2, 3 and 4.
    const qfconvert::PreviewResult result = qfconvert::Preview(path, {}, 2, 2);
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    EXPECT_EQ(result.firstField, 2);
    const char* const texts[] = {"f", "g", ""};  // the end of the file closes the record
    ASSERT_EQ(result.shown.size(), std::size(texts));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(result.shown[i].field, static_cast<int64_t>(i) + 2);
        EXPECT_EQ(result.shown[i].text, texts[i]);
    }
    // Counted in the first record, although the preview shows the second.
    EXPECT_EQ(result.firstRecordFieldCount, 3);
    EXPECT_TRUE(result.guessed.fieldDelimiter && result.guessed.recordDelimiter);
    EXPECT_FALSE(result.guessed.format);
    EXPECT_EQ(result.format, qfconvert::TextFormat::Ascii);
    EXPECT_EQ(qfconvert::Preview(path, {}).shown[0].text, "a&b");
    // The last argument turns off the list of the record's whole fields; the texts for the grid
    // are still filled.
    const qfconvert::PreviewResult gridOnly = qfconvert::Preview(path, {}, 2, 2, false);
    ASSERT_EQ(gridOnly.code, Code::Ok) << gridOnly.message;
    EXPECT_TRUE(gridOnly.fields.empty());
    EXPECT_EQ(gridOnly.shown[0].text, "f");

    // A delimiter given as none is not guessed: each record is one field.
    qfconvert::Options none;
    // Tells an empty delimiter that means "none" from one that was just not set. The record
    // delimiter is not marked as given, so it is still guessed, and the first line comes back
    // whole.
    none.fieldDelimiterGiven = true;
    const qfconvert::PreviewResult whole = qfconvert::Preview(path, none);
    ASSERT_EQ(whole.code, Code::Ok) << whole.message;
    EXPECT_EQ(whole.fieldDelimiter, "");
    EXPECT_FALSE(whole.guessed.fieldDelimiter);
    EXPECT_EQ(whole.fields, (std::vector<std::string>{"a&b,c,d"}));
}

#ifdef QF_EXPECT_LETTERS
// The default format is taken from the file's bytes; a UTF-16 file is read as its decoded text.
TEST_F(CLibraryTest, FormatDetectedByDefault)
{
    const std::string utf8 = Write("utf8.csv", "1,J\xc3\xb6rgen\n");
    // The literal is split after the mark because "\xfe1" would be read as one longer escape. The
    // length is given because the text holds NULs: 2 bytes of mark and 6 characters of 2 bytes
    // make 14.
    const std::string utf16 = Write("utf16.csv", std::string("\xff\xfe" "1\0,\0J\0\xf6\0r\0\n\0", 14));
    for (const std::string& path : {utf8, utf16}) {
        SCOPED_TRACE(path);
        const qfconvert::PreviewResult result = qfconvert::Preview(path, {});
        ASSERT_EQ(result.code, Code::Ok) << result.message;
        EXPECT_EQ(result.format, qfconvert::TextFormat::Utf8);
        EXPECT_TRUE(result.guessed.format);
        EXPECT_EQ(result.fields[1].substr(0, 2), "Jo");
    }
}
#endif

// A named pipe is read once into a copy; with no output given it has no name to derive one
// from, and a cancel while it is read ends the call before any document.
TEST_F(CLibraryTest, StreamsAreCopied)
{
    const std::string fifo = m_dir + "/pipe", plain = Write("plain.csv", "a,b\nc,d\n");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
    // thread of its own; in the test's thread it would wait for a Convert that is never reached.
    const auto feed = [&] { return std::thread([&] { std::ofstream(fifo, std::ios::binary) << "a,b\nc,d\n"; }); };
    const std::string out = m_dir + "/out.qf", want = m_dir + "/want.qf";
    std::thread writer = feed();
    qfconvert::ConvertResult result = qfconvert::Convert(fifo, out, WithMaps({{2, "Text"}}));
    // Joined before the first ASSERT: leaving the test with a thread still joinable would end the
    // whole program.
    writer.join();
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    ASSERT_EQ(qfconvert::Convert(plain, want, WithMaps({{2, "Text"}})).code, Code::Ok);
    EXPECT_EQ(ReadWhole(out), ReadWhole(want));

    // Held open for reading and writing here, the pipe opens at once and is never read to its end.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The missing name has to be noticed before the pipe is read, because a read to its end would
    // never finish here.
    result = qfconvert::Convert(fifo, "", WithMaps({{2, "Text"}}));
    EXPECT_EQ(result.code, Code::NoOutputName);
    EXPECT_EQ(result.message, "'" + fifo + "' is a stream, with no name to derive the document's from");
    // Takes away the document of the first run, so that the last check speaks for the cancelled
    // call alone.
    std::filesystem::remove(out);
    // The pipe holds no bytes and has no end, so this returns only if the callback is asked while
    // the library waits for data.
    result = qfconvert::Convert(fifo, out, WithMaps({{2, "Text"}}), {}, [] { return true; });
    ::close(fd);
    EXPECT_EQ(result.code, Code::Cancelled);
    EXPECT_FALSE(result.outputOpened);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(LibraryValues, NamesAndNotices)
{
    qfconvert::TextFormat format = qfconvert::TextFormat::Ascii;
    // Each format's name must lead back to the same format, Detect included.
    for (const qfconvert::TextFormat named : {qfconvert::TextFormat::Ascii, qfconvert::TextFormat::Utf8,
                                              qfconvert::TextFormat::Windows1252, qfconvert::TextFormat::Detect}) {
        ASSERT_TRUE(qfconvert::FormatFromName(qfconvert::FormatName(named), format));
        EXPECT_EQ(format, named);
    }
    EXPECT_TRUE(qfconvert::FormatFromName("CP1252", format));
    EXPECT_EQ(format, qfconvert::TextFormat::Windows1252);
    EXPECT_FALSE(qfconvert::FormatFromName("latin-1", format));

    // Two bytes lost in one record, first in record 3, and windows-1252 as the format that would
    // keep them. The hint turns that format into the caller's own advice; without a hint the line
    // ends after the record number.
    qfconvert::NoticeCounts counts;
    counts.bytesLeftOut = 2;
    counts.recordsWithLoss = 1;
    counts.firstRecordWithLoss = 3;
    counts.keeping = qfconvert::TextFormat::Windows1252;
    const auto hint = [](qfconvert::TextFormat f) { return std::string("use ") + qfconvert::FormatName(f); };
    EXPECT_EQ(qfconvert::NoticeLines(counts, qfconvert::TextFormat::Ascii, hint),
              std::vector<std::string>{"2 bytes above 127 left out in 1 record (first: record 3); use windows-1252 keeps them as plain letters"});
    EXPECT_EQ(qfconvert::NoticeLines(counts, qfconvert::TextFormat::Ascii, {}),
              std::vector<std::string>{"2 bytes above 127 left out in 1 record (first: record 3)"});
    // Counts of zero still get their keys, but the two keys for error cells are absent here and
    // appear in the object below, where there are nine.
    EXPECT_EQ(qfconvert::NoticeJson(counts),
              "{\"bytes_left_out\":2,\"characters_left_out\":0,\"nul_bytes_left_out\":0,\"records_with_loss\":1,"
              "\"first_record_with_loss\":3,\"open_quote_record\":0,\"looks_utf16\":false,\"looks_utf8\":false,"
              "\"tag_fields\":0,\"first_tag_record\":0}");

    // Every count its own value: each reaches its own key.
    const qfconvert::NoticeCounts every{1, 2, 3, 4, 5, 6, true, false, qfconvert::TextFormat::Utf8, 7, 8, 9, "B3"};
    EXPECT_EQ(qfconvert::NoticeJson(every),
              "{\"bytes_left_out\":1,\"characters_left_out\":2,\"nul_bytes_left_out\":3,\"records_with_loss\":4,"
              "\"first_record_with_loss\":5,\"open_quote_record\":6,\"looks_utf16\":true,\"looks_utf8\":false,"
              "\"tag_fields\":7,\"first_tag_record\":8,\"error_cells\":9,\"first_error_cell\":\"B3\"}");
}

}  // namespace

namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa". The tag it is used for can't overlap itself.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// A run cancelled part way tells the records its document holds whole, not the file's count.
TEST_F(CLibraryTest, CancelTellsTheRecordsWritten)
{
    // Long enough that the third question of the cancel callback comes well before the last
    // record.
    std::string records;
    for (int i = 0; i < 400000; ++i)
        records += std::to_string(i) + ",x\n";
    const std::string path = Write("long.csv", records);
    const std::string out = m_dir + "/out.qf";
    int asked = 0;
    // Lets the first two questions pass and cancels at the third, so that the run stops part way
    // and not at its start.
    const qfconvert::ConvertResult result =
        qfconvert::Convert(path, out, WithMaps({{1, "Text"}}), {}, [&] { return ++asked >= 3; });
    ASSERT_EQ(result.code, Code::Cancelled) << result.message;
    const std::string document = ReadWhole(out);
    // The closing tag stands once in each whole record, so a record cut off by the cancel has none
    // and is not counted on either side.
    EXPECT_EQ(result.recordCount, static_cast<int64_t>(Count(document, "</BODY>")));
    EXPECT_LT(result.recordCount, 400000);
}

// The catalogue a mapping names, as the command line lists it; the header's version.
TEST_F(CLibraryTest, CatalogueAndVersion)
{
    const std::vector<qfconvert::CatalogueEntry> catalogue = qfconvert::Catalogue();
    // Has to be changed together with the catalogue when an entry is added or removed.
    ASSERT_EQ(catalogue.size(), 85u);
    std::string listed;
    for (const qfconvert::CatalogueEntry& entry : catalogue)
        listed += std::to_string(entry.id) + "\t" + entry.name + "\t" + entry.type + "\n";
    // The command line lists an entry as its number, name and type with tabs between, in the order
    // Catalogue returns them.
    EXPECT_EQ(RunCli({"catalogue"}).out, listed);
    // The header's own example name converts.
    const std::string path = Write("name.csv", "Ada,London\n");
    EXPECT_EQ(qfconvert::Convert(path, m_dir + "/name.qf", WithMaps({{1, "To:Name"}})).code, Code::Ok);

    const std::string version = QFCONVERT_VERSION_STRING;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // version text begins with "major.minor".
    EXPECT_EQ(version.rfind(std::to_string(QFCONVERT_VERSION_MAJOR) + "." + std::to_string(QFCONVERT_VERSION_MINOR), 0), 0u)
        << version;
    EXPECT_GE(QFCONVERT_VERSION_PATCH, 0);
    EXPECT_NE(RunCli({"--version"}).out.find(version), std::string::npos);
}

// A NUL inside a text the call takes is refused before anything is read; a message quoting a
// text with control bytes stays one line.
TEST_F(CLibraryTest, NulRefusedAndMessagesOneLine)
{
    // With "\n" as the record delimiter the carriage return is part of the first heading, which
    // the last message of this test has to quote.
    const std::string path = Write("in.csv", "Na\rme,Town\nAda,London\n");
    const std::string out = m_dir + "/out.qf";
    struct CASE {
        std::string path, output;
        qfconvert::Mapping mapping;
        std::string message;
    };
    // The NULs are added as single characters, because a literal would end at them. Each text is
    // harmless up to its NUL, so a check that stopped there would miss it.
    const CASE cases[] = {
        {path + std::string(1, '\0') + "x", out, {1, "Text"}, "the import path holds a NUL byte"},
        {path, out + std::string(1, '\0') + "x", {1, "Text"}, "the output path holds a NUL byte"},
        {path, out, qfconvert::Mapping::ByHeading(std::string("To") + '\0' + "wn", "Text"), "a mapping holds a NUL byte"},
        {path, out, {1, std::string("Text") + '\0'}, "a mapping holds a NUL byte"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.message);
        qfconvert::Options options = WithMaps({c.mapping}, true);
        options.fieldDelimiter = ",";
        options.recordDelimiter = "\n";
        const qfconvert::ConvertResult result = qfconvert::Convert(c.path, c.output, options);
        EXPECT_EQ(result.code, Code::InvalidOptions);
        EXPECT_EQ(result.message, c.message);
        // A path cut at its NUL would be this very file, so its absence shows that the second case
        // was refused and not shortened.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    qfconvert::Options options = WithMaps({qfconvert::Mapping::ByHeading("Street", "Text")}, true);
    options.recordDelimiter = "\n";
    const qfconvert::PreviewResult preview = qfconvert::Preview(path, options);
    EXPECT_EQ(preview.code, Code::InvalidOptions);
    // The carriage return is quoted as a backslash and an "r", two visible characters, which keeps
    // the message on one line.
    EXPECT_EQ(preview.message,
              "no heading 'Street' in the first record of '" + path + "'; its headings: 'Na\\rme', 'Town'");
}

// Runs side by side on one file give the documents and previews each gives alone.
TEST_F(CLibraryTest, RunsSideBySide)
{
    std::string records = "Name,Town\n";
    for (int i = 0; i < 20000; ++i)
        records += "Name " + std::to_string(i) + ",J\xc3\xb6rgen & " + std::to_string(i % 7) + "\n";
    const std::string path = Write("many.csv", records);
    const qfconvert::Options options = WithMaps({qfconvert::Mapping::ByHeading("Town", "Text"), {1, "To:Name"}}, true);
    // The run with nothing beside it sets the document that the runs side by side must repeat byte
    // for byte.
    ASSERT_EQ(qfconvert::Convert(path, m_dir + "/alone.qf", options).code, Code::Ok);
    const std::string alone = ReadWhole(m_dir + "/alone.qf");
    const qfconvert::PreviewResult previewAlone = qfconvert::Preview(path, options, 500, 2);
    constexpr int RUNS = 8;
    // Sized before the threads start, so each writes to its own element without a lock and nothing
    // is moved in memory meanwhile.
    std::vector<qfconvert::ConvertResult> converted(RUNS);
    std::vector<qfconvert::PreviewResult> previewed(RUNS);
    std::vector<std::thread> threads;
    for (int t = 0; t < RUNS; ++t)
        threads.emplace_back([&, t] {
            // The import file and the options are shared and just read; the output name carries
            // the thread's number, so no two runs write to one file.
            converted[t] = qfconvert::Convert(path, m_dir + "/side" + std::to_string(t) + ".qf", options);
            previewed[t] = qfconvert::Preview(path, options, 500, 2);
        });
    // The results may be read only after this, and the threads hold references to locals of the
    // test.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < RUNS; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(converted[t].code, Code::Ok) << converted[t].message;
        EXPECT_EQ(converted[t].recordCount, 20000);
        EXPECT_EQ(ReadWhole(m_dir + "/side" + std::to_string(t) + ".qf"), alone);
        // Stops at a different size, so the loop below can't index past the end of a shorter
        // preview.
        ASSERT_EQ(previewed[t].shown.size(), previewAlone.shown.size());
        for (std::size_t i = 0; i < previewAlone.shown.size(); ++i)
            EXPECT_EQ(previewed[t].shown[i].text, previewAlone.shown[i].text);
        EXPECT_EQ(previewed[t].notices, previewAlone.notices);
    }
}
