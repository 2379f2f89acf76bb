// --header: the records after the heading record are read where they stand, and give the same
// preview and document as a file that holds only those records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace {

const std::string kUtf8Mark = "\xef\xbb\xbf";

// ASCII and Latin-1 text as UTF-16LE with its byte-order mark.
std::string Utf16(const std::string& latin1)
{
    std::string wide = "\xff\xfe";
    for (const char c : latin1) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

class CHeaderCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/qfheadXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_dir + "/" + name;
        FILE* pFile = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        return path;
    }

    std::string m_dir;
};

// Each file with headings, run with --header, against the same records in a file of their own
// (stored the same way: with the mark, or as UTF-16) run without it, the delimiters given.
TEST_F(CHeaderCliTest, RecordsAfterTheHeadingsReadAsAFileOfTheirOwn)
{
    struct CASE {
        const char* pszName;
        std::string heading, townHeading, records;
        std::vector<std::string> delims;  // what the file without headings is given
        std::string (*store)(const std::string&);
        bool bStdin;
    };
    const auto plain = [](const std::string& text) { return text; };
    const auto marked = [](const std::string& text) { return kUtf8Mark + text; };
    const CASE cases[] = {
        {"crlf", "Name,Town\r\n", "Town", "Ada,London\r\nMary,\"Bath, Avon\"\r\n", {"comma", "crlf"}, plain, false},
        {"lf", "Name,Town\n", "Town", "Ada,London\nMary,Bath\n", {"comma", "lf"}, plain, false},
        {"cr", "Name;Town\r", "Town", "Ada;London\rMary;Bath", {"semicolon", "cr"}, plain, false},
        {"quoted", "\"Na\r\nme\",\"To,wn\"\r\n", "To,wn", "Ada,London\r\nMary,Bath\r\n", {"comma", "crlf"}, plain, false},
        {"mark", "Name,Town\r\n", "town", "Ada,L\xc3\xb6ndon\r\nMary,Bath\r\n", {"comma", "crlf"}, marked, false},
        {"utf16", "Name,T\xf6wn\r\n", "T\xc3\xb6wn", "Ada,L\xf6ndon\r\nMary,Bath\r\n", {"comma", "crlf"}, Utf16, false},
        {"stdin", "Name,Town\r\n", "Town", "Ada,London\r\nMary,Bath\r\n", {"comma", "crlf"}, plain, true},
    };
    // The heading of field 2 names it in the run with headings, its number in the other.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"convert", "--output", "-", "--map", "1=To:Name"}, "Text"},
        {{"preview", "--json", "--record", "2"}, "Subject"},
        {{"preview", "--first", "2"}, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string whole = c.store(c.heading + c.records);
        const std::string withHeadings = Put(std::string(c.pszName) + ".csv", whole);
        const std::string recordsOnly = Put(std::string(c.pszName) + "-records.csv", c.store(c.records));
        for (const auto& [command, name] : commands) {
            SCOPED_TRACE(command[0]);
            std::vector<std::string> headed = command, reference = command;
            if (!name.empty()) {
                headed.insert(headed.end(), {"--map", c.townHeading + "=" + name});
                reference.insert(reference.end(), {"--map", "2=" + name});
            }
            headed.insert(headed.begin() + 1, {c.bStdin ? "-" : withHeadings, "--header", "--quiet"});
            reference.insert(reference.begin() + 1,
                             {recordsOnly, "--quiet", "--field-delim", c.delims[0], "--record-delim", c.delims[1]});
            const CLI_RESULT got = RunCli(headed, c.bStdin ? &whole : nullptr);
            const CLI_RESULT want = RunCli(reference);
            ASSERT_EQ(want.nExit, 0) << want.err;
            EXPECT_EQ(got.nExit, 0) << got.err;
            EXPECT_EQ(got.out, want.out);
            EXPECT_EQ(got.err, "");
        }
    }
}

// A heading record read in place needs no room for a copy: the temporary folder is not used.
TEST_F(CHeaderCliTest, NeedsNoTemporaryFolderForAPlainFile)
{
    const std::string import = Put("list.csv", "Name,Town\r\nAda,London\r\n");
    const std::string out = m_dir + "/list.qf";
    const char* pszOld = std::getenv("TMPDIR");
    const std::string old = pszOld ? pszOld : "";
    ::setenv("TMPDIR", (m_dir + "/no/such/folder").c_str(), 1);
    const CLI_RESULT converted =
        RunCli({"convert", import, "--header", "--quiet", "--output", out, "--map", "Town=Text"});
    const CLI_RESULT previewed = RunCli({"preview", import, "--header", "--quiet"});
    pszOld ? ::setenv("TMPDIR", old.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(converted.nExit, 0) << converted.err;
    EXPECT_NE(ReadWhole(out).find("London<BR>"), std::string::npos) << ReadWhole(out);
    EXPECT_EQ(previewed.nExit, 0) << previewed.err;
    EXPECT_NE(previewed.out.find("Record 1 of 1;"), std::string::npos) << previewed.out;
}

// The records start after the heading record: an output under the import's own name is still
// the import file, and a file of headings alone holds no record.
TEST_F(CHeaderCliTest, TheImportFileIsStillTheImportFile)
{
    const std::string import = Put("list.csv", "Name,Town\r\nAda,London\r\n");
    const std::string headsOnly = Put("heads.csv", "Name,Town\r\n");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"convert", import, "--header", "--quiet", "--output", import, "--map", "1=Text"},
         "qfconvert-cli: output '" + import + "' is the import file\n"},
        {{"convert", headsOnly, "--header", "--quiet", "--output", m_dir + "/o.qf", "--map", "1=Text"},
         "qfconvert-cli: import file '" + headsOnly + "' holds no record after its headings\n"},
        {{"preview", headsOnly, "--header", "--quiet"},
         "qfconvert-cli: import file '" + headsOnly + "' holds no record after its headings\n"},
    };
    for (const auto& c : cases) {
        const CLI_RESULT result = RunCli(c.args);
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(ReadWhole(import), "Name,Town\r\nAda,London\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/o.qf"));
}

}  // namespace
