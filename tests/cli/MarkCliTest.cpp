// A UTF-8 file with a byte-order mark is read in place past its mark: every command gives what
// the same text without the mark gives, and needs no temporary folder. Standard input is still
// copied there once, since a pipe cannot be read twice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/TmpDirSetting.h"
#include "engine/TempFile.h"

namespace {

const std::string kMark = "\xef\xbb\xbf";

// Each table through detection, --header and both previews: the marked file, run with the
// temporary folder unusable, prints what the file without the mark prints; so does the marked
// text read from standard input with a usable folder.
TEST(MarkCli, AMarkedFileRunsAsItsTextWithoutACopy)
{
    const struct {
        const char* pszName;
        std::string text, townHeading;
    } cases[] = {
        {"crlf", "Name,Town\r\nAda,L\xc3\xb6ndon\r\nMary,\"Bath, Avon\"\r\n", "Town"},
        {"lf", "Name;Town\nAda;London\nMary;Bath\n", "Town"},
        {"cr", "Name\tTown\rAda\tLondon\rMary\tBath", "Town"},
        {"quoted heading", "\"Na\r\nme\",\"To,wn\"\r\nAda,London\r\nMary,Bath\r\n", "To,wn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CTempFile plain(c.text), marked(kMark + c.text);
        const std::string stdinText = kMark + c.text;
        const std::vector<std::vector<std::string>> commands = {
            {"convert", "--output", "-", "--map", "1=To:Name", "--map", "2=Text"},
            {"convert", "--header", "--output", "-", "--map", "1=To:Name", "--map", c.townHeading + "=Text"},
            {"preview", "--json", "--record", "2"},
            {"preview", "--header", "--json"},
            {"preview", "--first", "2"},
        };
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0] + " " + command[1]);
            std::vector<std::string> plainArgs = command, markedArgs = command, stdinArgs = command;
            plainArgs.insert(plainArgs.begin() + 1, plain.Path());
            markedArgs.insert(markedArgs.begin() + 1, marked.Path());
            stdinArgs.insert(stdinArgs.begin() + 1, "-");
            const CLI_RESULT want = RunCli(plainArgs), fromStdin = RunCli(stdinArgs, &stdinText);
            CLI_RESULT got;
            {
                const CTmpDirSetting noFolder("/nonexistent");
                got = RunCli(markedArgs);
            }
            ASSERT_EQ(want.nExit, 0) << want.err;
            EXPECT_EQ(got.nExit, 0) << got.err;
            EXPECT_EQ(got.out, want.out);
            EXPECT_EQ(got.err, want.err);  // the line that tells what was taken from the file
            EXPECT_EQ(fromStdin.out, want.out);
            EXPECT_EQ(fromStdin.err, want.err);
        }
    }
    struct stat info {};
    EXPECT_NE(::stat("/nonexistent", &info), 0);  // nothing made the folder
}

// Standard input must be copied to be read more than once: without a temporary folder it is
// refused with the reason, and a file of the mark alone is empty whichever way it comes.
TEST(MarkCli, WhatStillNeedsACopyOrHoldsNoText)
{
    const CTempFile markOnly(kMark);
    const std::string marked = kMark + "a,b\r\n";
    CLI_RESULT fromStdin, alone, aloneStdin;
    {
        const CTmpDirSetting noFolder("/nonexistent");
        fromStdin = RunCli({"preview", "-"}, &marked);
        alone = RunCli({"preview", markOnly.Path()});
    }
    aloneStdin = RunCli({"preview", "-"}, &kMark);
    EXPECT_EQ(fromStdin.nExit, 1);
    EXPECT_EQ(fromStdin.err, "qfconvert-cli: cannot create a temporary file in '/nonexistent': No such file or directory\n");
    EXPECT_EQ(alone.nExit, 1);
    EXPECT_EQ(alone.err, "qfconvert-cli: import file '" + markOnly.Path() + "' is empty\n");
    EXPECT_EQ(aloneStdin.nExit, 1);
    EXPECT_EQ(aloneStdin.err, "qfconvert-cli: import file '-' is empty\n");
}

}  // namespace
