#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRun.h"
#include "engine/TempFile.h"

namespace {

const std::string kHeader = "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n";

// A directory under the temporary directory, removed with what it holds.
class CTempDir {
public:
    explicit CTempDir(const std::string& suffix = "")
    {
        std::string pattern = "/tmp/qfconvXXXXXX";
        m_path = mkdtemp(pattern.data()) ? pattern + suffix : "";
        if (!suffix.empty())
            ::mkdir(m_path.c_str(), 0700);
    }
    ~CTempDir() { std::system(("rm -rf " + ShellQuoted(m_path.substr(0, 17))).c_str()); }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        FILE* pFile = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        return path;
    }
    std::string m_path;
};

TEST(ConvertCli, WritesTheDocumentAndPrintsItsPath)
{
    CTempDir dir;
    const std::string import = dir.Put("people.txt", "Ann;x\tB&b;y\n\r\nCy;\"q;\"\r\n");
    const std::string out = dir.m_path + "/out.qf";
    const CLI_RESULT result = RunCli({"convert", import, "--field-delim", "Semi-Colon", "--output", out,
                                      "--map", "2=Text", "--map", "1=To:Name", "--map", "3=Text"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.out, out + "\n");
    EXPECT_EQ(result.err, "");  // standard error is no terminal: no progress bar
    EXPECT_EQ(ReadWhole(out),
              kHeader +
                  "<BODY>\r\n<META TYPE=\"multi\" MAP=\"3\">\r\nx\tB&amp;b y\r\n<BR>\r\n"
                  "\r\n<META TYPE=\"single\" MAP=\"5\">\r\nAnn<BR>\r\n</BODY>"
                  "<BODY>\r\n<META TYPE=\"multi\" MAP=\"3\">\r\nq;<BR>\r\n"
                  "\r\n<META TYPE=\"single\" MAP=\"5\">\r\nCy<BR>\r\n</BODY></HTML>\r\n");
}

TEST(ConvertCli, DerivedNameCutsTheFileNameNotTheFolder)
{
    CTempDir dir("/a.b");
    const std::string import = dir.Put("list.txt", "a,b\r\n");
    const std::string noDot = dir.Put("list", "a,b\r\n");
    const struct {
        std::string import;
        std::vector<std::string> extra;
        std::string expected;
    } cases[] = {
        {import, {}, dir.m_path + "/list.qf"},
        {import, {"--output", "ab"}, dir.m_path + "/list.qf0"},  // under 3 characters: derived
        {import, {"--output="}, dir.m_path + "/list.qf1"},
        {noDot, {}, dir.m_path + "/list.qf2"},  // the same base name, so counted on
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", c.import, "--map", "1=Date"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CLI_RESULT result = RunCli(args);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.out, c.expected + "\n");
        EXPECT_EQ(ReadWhole(c.expected).substr(0, kHeader.size()), kHeader);
    }
}

TEST(ConvertCli, FailuresAndUsageErrors)
{
    CTempDir dir;
    const std::string import = dir.Put("in.txt", "a,b\r\n");
    const std::string empty = dir.Put("empty.txt", "");
    const std::string link = dir.m_path + "/link.txt";
    ASSERT_EQ(::symlink(import.c_str(), link.c_str()), 0);
    const struct {
        std::vector<std::string> args;
        int nExit;
        std::string err;
    } cases[] = {
        {{"convert", import}, 1, "qfconvert-cli: no field is mapped for '" + import + "'\n"},
        {{"convert", dir.m_path + "/none.txt", "--map", "1=Date"}, 1,
         "qfconvert-cli: cannot open import file '" + dir.m_path + "/none.txt': No such file or directory\n"},
        {{"convert", empty, "--map", "1=Date"}, 1, "qfconvert-cli: import file '" + empty + "' is empty\n"},
        {{"convert", import, "--map", "1=Date", "--output", link}, 1,
         "qfconvert-cli: output '" + link + "' is the import file\n"},
        {{"convert", import, "--map", "1=Date", "--output", dir.m_path + "/../" +
          dir.m_path.substr(5) + "/in.txt"}, 1,
         "qfconvert-cli: output '" + dir.m_path + "/../" + dir.m_path.substr(5) + "/in.txt' is the import file\n"},
        {{"convert", import, "--map", "1=Date", "--output", "/dev/full"}, 1,
         "qfconvert-cli: write error on '/dev/full': No space left on device\n"},
        {{"convert", import, "--map", "1=Date", "--output", dir.m_path + "/no/out.qf"}, 1,
         "qfconvert-cli: cannot open output '" + dir.m_path + "/no/out.qf': No such file or directory\n"},
        {{"convert"}, 2, "qfconvert-cli: missing import file\nTry 'qfconvert-cli convert --help'.\n"},
        {{"convert", import, "--loud"}, 2,
         "qfconvert-cli: unknown option '--loud'\nTry 'qfconvert-cli convert --help'.\n"},
        {{"convert", import, "--output"}, 2,
         "qfconvert-cli: option '--output' needs a value\nTry 'qfconvert-cli convert --help'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const CLI_RESULT result = RunCli(c.args);
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(ReadWhole(import), "a,b\r\n");
}

TEST(ConvertCli, FileSizeLimitIsAWriteErrorAndLeavesNoDocument)
{
    CTempDir dir;
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "n" + std::to_string(i) + ",x\r\n";
    const std::string import = dir.Put("big.txt", bytes);
    const std::string out = dir.m_path + "/big.qf";  // the derived name
    const std::string err = dir.m_path + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        execl(QF_CLI, QF_CLI, "convert", import.c_str(), "--map", "1=Date", static_cast<char*>(nullptr));
        _exit(127);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 1);
    EXPECT_EQ(ReadWhole(err), "qfconvert-cli: write error on '" + out + "': File too large\n");
    struct stat st;
    EXPECT_NE(::lstat(out.c_str(), &st), 0) << "the failed run's document is removed";

    // So the next run takes the same name, not the next counter's.
    const CLI_RESULT result = RunCli({"convert", import, "--map", "1=Date"});
    EXPECT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.out, out + "\n");
}

TEST(ConvertCli, InterruptCancelsAndKeepsTheRecordsWritten)
{
    // One record of 200 MB, almost all of it a hole of NUL bytes (no disk space): its scans
    // take long enough to interrupt before the record's first mapping.
    CTempDir dir;
    const std::string import = dir.Put("big.txt", "n0,\"x");
    ASSERT_EQ(::truncate(import.c_str(), 200'000'000), 0);
    const std::string out = dir.m_path + "/big.qf";
    const std::string err = dir.m_path + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        execl(QF_CLI, QF_CLI, "convert", import.c_str(), "--field-delim", "Other", "--field-other",
              ",\"", "--map", "1=Date", "--output", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The handler is in place before the output is created; interrupt a little after that.
    struct stat st;
    for (int n = 0; n < 1000 && ::stat(out.c_str(), &st) != 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGINT);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 130);
    EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cancelled; '" + out + "' holds the records written before\n");
    const std::string doc = ReadWhole(out);
    EXPECT_EQ(doc.substr(0, kHeader.size() + 6), kHeader + "<BODY>");
    EXPECT_EQ(doc.find("</HTML>"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 6), "<BODY>");  // cancelled before the record's mapping
}

}  // namespace
