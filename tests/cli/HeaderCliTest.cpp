// --header: the records after the heading record are read where they stand, and give the same
// preview and document as a file that holds only those records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/TmpDirSetting.h"
#include "engine/TempFile.h"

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

// Each file with headings, run with --header, against the same records in a file of their own
// (stored the same way: with the mark, or as UTF-16) run without it, the delimiters given.
TEST(HeaderCli, RecordsAfterTheHeadingsReadAsAFileOfTheirOwn)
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
        const CTempFile withHeadings(whole), recordsOnly(c.store(c.records));
        for (const auto& [command, name] : commands) {
            SCOPED_TRACE(command[0]);
            std::vector<std::string> headed = command, reference = command;
            if (!name.empty()) {
                headed.insert(headed.end(), {"--map", c.townHeading + "=" + name});
                reference.insert(reference.end(), {"--map", "2=" + name});
            }
            headed.insert(headed.begin() + 1, {c.bStdin ? "-" : withHeadings.Path(), "--header", "--quiet"});
            reference.insert(reference.begin() + 1,
                             {recordsOnly.Path(), "--quiet", "--field-delim", c.delims[0], "--record-delim", c.delims[1]});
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
TEST(HeaderCli, NeedsNoTemporaryFolderForAPlainFile)
{
    const CTempFile import("Name,Town\r\nAda,London\r\n");
    const std::string out = import.Path() + ".qf";
    CLI_RESULT converted, previewed;
    {
        const CTmpDirSetting noFolder(import.Path() + ".no/such/folder");
        converted = RunCli({"convert", import.Path(), "--header", "--quiet", "--output", out, "--map", "Town=Text"});
        previewed = RunCli({"preview", import.Path(), "--header", "--quiet"});
    }
    const std::string doc = ReadWhole(out);
    std::remove(out.c_str());
    EXPECT_EQ(converted.nExit, 0) << converted.err;
    EXPECT_NE(doc.find("London<BR>"), std::string::npos) << doc;
    EXPECT_EQ(previewed.nExit, 0) << previewed.err;
    EXPECT_NE(previewed.out.find("Record 1 of 1;"), std::string::npos) << previewed.out;
}

// The records start after the heading record: an output under the import's own name is still
// the import file, and a file of headings alone holds no record.
TEST(HeaderCli, TheImportFileIsStillTheImportFile)
{
    const CTempFile import("Name,Town\r\nAda,London\r\n"), headsOnly("Name,Town\r\n");
    const std::string out = headsOnly.Path() + ".qf";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"convert", import.Path(), "--header", "--quiet", "--output", import.Path(), "--map", "1=Text"},
         "qfconvert-cli: output '" + import.Path() + "' is the import file\n"},
        {{"convert", headsOnly.Path(), "--header", "--quiet", "--output", out, "--map", "1=Text"},
         "qfconvert-cli: import file '" + headsOnly.Path() + "' holds no record after its headings\n"},
        {{"preview", headsOnly.Path(), "--header", "--quiet"},
         "qfconvert-cli: import file '" + headsOnly.Path() + "' holds no record after its headings\n"},
    };
    for (const auto& c : cases) {
        const CLI_RESULT result = RunCli(c.args);
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(ReadWhole(import.Path()), "Name,Town\r\nAda,London\r\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
