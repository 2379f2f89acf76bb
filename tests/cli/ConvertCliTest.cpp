/*
 * Runs the built converter as a child process and checks its exit status, its output streams and
 * the files it leaves behind. Cases that end by themselves mostly go through RunCli; those that
 * need a signal, a resource limit, another user or a file as standard input fork a child, directly
 * or with StartCli, and collect it with waitpid or WaitFor. A signal is sent after
 * WaitForFileBeside or WaitForHandler has seen the child far enough along. The files of a test
 * live in a CTempDir, which removes them when the test ends.
 */
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRun.h"
#include "engine/TempFile.h"

namespace {

// The bytes a document starts with, empty line included. Comparing that many bytes tells a
// document from an empty or foreign file.
const std::string kHeader = "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n";

// A directory under the temporary directory, removed with what it holds.
class CTempDir {
public:
    // With a suffix such as '/a.b', m_path is a folder of that name inside the temporary one, so a
    // test can choose the folder's name, or lock it and still have an outer folder to write to.
    explicit CTempDir(const std::string& suffix = "")
    {
        std::string pattern = "/tmp/qfconvXXXXXX";
        // mkdtemp replaces the six X in place, and the condition is evaluated before pattern +
        // suffix, so the sum sees the real name. On failure m_path is empty.
        m_path = mkdtemp(pattern.data()) ? pattern + suffix : "";
        if (!suffix.empty())
            ::mkdir(m_path.c_str(), 0700);
    }
    // '/tmp/qfconvXXXXXX' is 17 characters long, so the cut drops any suffix and the outer folder
    // goes too. A pattern of another length needs another number here.
    ~CTempDir() { std::system(("rm -rf " + ShellQuoted(m_path.substr(0, 17))).c_str()); }
    // Writes the bytes unchanged, NUL and line ends included, over any file of the same name, and
    // returns the full path.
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

// The hidden files a run writes beside the document's name strName in strDir.
std::vector<std::string> FilesBeside(const std::string& strDir, const std::string& strName)
{
    // For 'big.qf' this collects names that begin with '.big.qf.'; the document itself has no
    // leading dot and is not counted. rfind from position 0 is a starts-with test.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(strDir))
        if (entry.path().filename().string().rfind("." + strName + ".", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// Waits until a run has opened its document strName in strDir (a hidden file stands beside it).
bool WaitForFileBeside(const std::string& strDir, const std::string& strName)
{
    // Up to 1000 looks 10 ms apart, so about 10 seconds before the caller's assertion fails.
    for (int n = 0; n < 1000; ++n) {
        if (!FilesBeside(strDir, strName).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ConvertCli, WritesTheDocumentAndPrintsItsPath)
{
    CTempDir dir;
    // Record 1 splits at the semicolons into three fields, the last of them 'y' with a lone LF,
    // since only CR LF ends a record here. Record 2 has two fields, the second quoted so that its
    // semicolon is text.
    const std::string import = dir.Put("people.txt", "Ann;x\tB&b;y\n\r\nCy;\"q;\"\r\n");
    const std::string out = dir.m_path + "/out.qf";
    // Fields 2 and 3 both go to Text, with field 1 named between them. They share one block,
    // placed where Text was first named and so ahead of To:Name.
    const CLI_RESULT result = RunCli({"convert", import, "--field-delim", "Semi-Colon", "--record-delim", "crlf", "--output", out,
                                      "--map", "2=Text", "--map", "1=To:Name", "--map", "3=Text"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.out, out + "\n");
    EXPECT_EQ(result.err, "");  // standard error is no terminal: no progress bar
    // In record 1 the two Text fields are joined by a space, the ampersand is escaped and the lone
    // LF becomes CR LF. Record 2 has no third field, so its Text is 'q;' with no joining space
    // after it.
    EXPECT_EQ(ReadWhole(out),
              kHeader +
                  "<BODY>\r\n<META TYPE=\"multi\" MAP=\"3\">\r\nx\tB&amp;b y\r\n<BR>\r\n"
                  "\r\n<META TYPE=\"single\" MAP=\"5\">\r\nAnn<BR>\r\n</BODY>"
                  "<BODY>\r\n<META TYPE=\"multi\" MAP=\"3\">\r\nq;<BR>\r\n"
                  "\r\n<META TYPE=\"single\" MAP=\"5\">\r\nCy<BR>\r\n</BODY></HTML>\r\n");
}

TEST(ConvertCli, DerivedNameCutsTheFileNameNotTheFolder)
{
    // The folder's name holds a dot, so cutting at the last dot of the whole path would turn
    // '/a.b/list' into '/a.qf'.
    CTempDir dir("/a.b");
    const std::string import = dir.Put("list.txt", "h\r\na,b\r\n");
    const std::string noDot = dir.Put("list", "h\r\na,b\r\n");
    const std::string control = dir.Put("l\ni\x01st.txt", "h\r\na,b\r\n");
    // The rows depend on their order, as they share the folder: the first takes list.qf, the
    // second finds it taken and gets list.qf0, the third gets list.qf1. The fourth has a base name
    // of its own and needs no number.
    const struct {
        std::string import;
        std::vector<std::string> extra;
        std::string expected;
        std::string printed;  // as standard output shows it: control bytes escaped
    } cases[] = {
        {import, {}, dir.m_path + "/list.qf", dir.m_path + "/list.qf"},
        {import, {"--header"}, dir.m_path + "/list.qf0", dir.m_path + "/list.qf0"},  // from the name given, not a copy
        {noDot, {}, dir.m_path + "/list.qf1", dir.m_path + "/list.qf1"},  // the same base name, so counted on
        {control, {}, dir.m_path + "/l\ni\x01st.qf", dir.m_path + "/l\\ni\\x01st.qf"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", c.import, "--map", "1=Date", "--quiet"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CLI_RESULT result = RunCli(args);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.out, c.printed + "\n");
        // Read through the unescaped path: the escapes belong to the printed line, while the file
        // keeps the control bytes in its name.
        EXPECT_EQ(ReadWhole(c.expected).substr(0, kHeader.size()), kHeader);
    }
}

TEST(ConvertCli, FailuresAndUsageErrors)
{
    CTempDir dir;
    const std::string import = dir.Put("in.txt", "a,b\r\n");
    const std::string empty = dir.Put("empty.txt", "");
    // The link and, in the table, a path through '..' reach the import under another spelling.
    // Both must be recognised as the same file, and the last check of this test confirms that its
    // bytes survived.
    const std::string link = dir.m_path + "/link.txt";
    ASSERT_EQ(::symlink(import.c_str(), link.c_str()), 0);
    // Exit 2 goes with a mistake in the command line, exit 1 with a run that could not be
    // completed. In the path with '..', substr(5) drops '/tmp/' and leaves the temporary folder's
    // own name. /dev/full can be opened but fails writes with 'No space left on device', so it
    // acts as a full disk.
    const struct {
        std::vector<std::string> args;
        int nExit;
        std::string err;
    } cases[] = {
        {{"convert", import}, 2,
         "qfconvert-cli: no field is mapped: give --map N=NAME for each field to write ('qfconvert-cli "
         "catalogue' lists the names)\n"},
        {{"convert", dir.m_path + "/none.txt", "--map", "1=Date", "--quiet"}, 1,
         "qfconvert-cli: cannot open import file '" + dir.m_path + "/none.txt': No such file or directory\n"},
        {{"convert", empty, "--map", "1=Date", "--quiet"}, 1, "qfconvert-cli: import file '" + empty + "' is empty\n"},
        {{"convert", import, "--map", "1=Date", "--quiet", "--output", link}, 1,
         "qfconvert-cli: output '" + link + "' is the import file\n"},
        {{"convert", import, "--map", "1=Date", "--quiet", "--output", dir.m_path + "/../" +
          dir.m_path.substr(5) + "/in.txt"}, 1,
         "qfconvert-cli: output '" + dir.m_path + "/../" + dir.m_path.substr(5) + "/in.txt' is the import file\n"},
        {{"convert", import, "--map", "1=Date", "--quiet", "--output", "/dev/full"}, 1,
         "qfconvert-cli: write error on '/dev/full': No space left on device\n"},
        {{"convert", import, "--map", "1=Date", "--quiet", "--output", dir.m_path + "/no/out.qf"}, 1,
         "qfconvert-cli: cannot open output '" + dir.m_path + "/no/out.qf': No such file or directory\n"},
        {{"convert"}, 2, "qfconvert-cli: missing import file\nTry 'qfconvert-cli convert --help'.\n"},
        {{"convert", import, "--map", "1=Date", "--output="}, 2,
         "qfconvert-cli: option '--output' needs a value\nTry 'qfconvert-cli convert --help'.\n"},
        {{"convert", "/dev/zero", "--map", "1=Date"}, 1, "qfconvert-cli: import file '/dev/zero' is not a regular file\n"},
        {{"convert", dir.m_path, "--map", "1=Date"}, 1, "qfconvert-cli: import file '" + dir.m_path + "' is a folder\n"},
        {{"convert", dir.m_path + "/a\nb\x01", "--map", "1=Date"}, 1,
         "qfconvert-cli: cannot open import file '" + dir.m_path + "/a\\nb\\x01': No such file or directory\n"},
        {{"convert", "-", "--map", "1=Date"}, 2,
         "qfconvert-cli: option '--output' is required: '-' is a stream, with no name to derive the "
         "document's from\nTry 'qfconvert-cli convert --help'.\n"},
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

// A kernel file that tells a size of a page and holds less: the run reads fewer bytes than the
// file had when it began, as when a file shrinks during the conversion.
TEST(ConvertCli, ImportShorterThanItsSizeFailsNamingTheFile)
{
    std::string path;
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        struct stat st {};
        // An empty file is passed over because it could end in the 'is empty' failure instead of
        // the one under test. Comparing the size told with the bytes read proves the mismatch on
        // this machine.
        if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && !ReadWhole(candidate).empty() &&
            ReadWhole(candidate).size() < static_cast<std::size_t>(st.st_size)) {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        GTEST_SKIP() << "no kernel file that holds less than its size";
    CTempDir dir;
    const std::string out = dir.m_path + "/out.qf";
    const CLI_RESULT result = RunCli({"convert", path, "--quiet", "--field-delim", "comma", "--record-delim",
                                      "lf", "--map", "1=Date", "--output", out});
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.err, "qfconvert-cli: import file '" + path + "' changed during the conversion\n");
    EXPECT_EQ(result.out, "");
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
}

TEST(ConvertCli, FileSizeLimitIsAWriteErrorAndLeavesNoDocument)
{
    CTempDir dir;
    std::string bytes;
    // The document spends far more than two bytes on each of the 2000 records, so it cannot fit in
    // the 4096 bytes allowed below.
    for (int i = 0; i < 2000; ++i)
        bytes += "n" + std::to_string(i) + ",x\r\n";
    const std::string import = dir.Put("big.txt", bytes);
    const std::string out = dir.m_path + "/big.qf";  // the derived name
    const std::string err = dir.m_path + "/err.txt";
    // Forked by hand so that the limit applies to the child alone; a resource limit survives exec
    // and ends with the process.
    const pid_t pid = fork();
    if (pid == 0) {
        // Writing past this limit raises SIGXFSZ, whose default action ends the process. When that
        // signal is ignored or handled, the write fails with 'File too large' instead, and the
        // test wants this second course: an ordinary exit with a message.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        // The path appears twice, as the file to run and as argv[0]. The cast gives the end marker
        // the pointer type that execl reads.
        execl(QF_CLI, QF_CLI, "convert", import.c_str(), "--map", "1=Date", "--quiet", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the test runner's cleanup and buffered
        // output, which belong to the parent.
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
    // One record of 2 GB, almost all of it a hole of NUL bytes (no disk space): its scans take
    // long enough to interrupt before the record's first mapping, also where NUL runs are
    // counted at memory speed.
    CTempDir dir;
    // No CR LF follows these opening bytes, so the search for the record's end has to go through
    // all 2,000,000,000 bytes.
    const std::string import = dir.Put("big.txt", "n0,\"x");
    ASSERT_EQ(::truncate(import.c_str(), 2'000'000'000), 0);
    const std::string out = dir.m_path + "/big.qf";
    const std::string err = dir.m_path + "/err.txt";
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        // Each round needs the name to be free: over an existing file a cancelled run leaves that
        // file alone and prints another message, which a test below covers.
        std::remove(out.c_str());
        const pid_t pid = fork();
        if (pid == 0) {
            std::freopen(err.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            execl(QF_CLI, QF_CLI, "convert", import.c_str(), "--record-delim", "crlf", "--field-delim", "Other",
                  "--field-other", ",\"", "--map", "1=Date", "--output", out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The handler is in place before the output is opened; interrupt a little after that.
        ASSERT_TRUE(WaitForFileBeside(dir.m_path, "big.qf"));
        // The hidden file shows that the output is open, and the pause lets the run get into the
        // long scan. Too long a pause on a fast machine would let it get past the scan before the
        // signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, nSignal);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        // The run catches the signal and exits by itself with 128 plus its number, as shells
        // report it: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
        EXPECT_EQ(WEXITSTATUS(nStatus), 128 + nSignal);
        EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cancelled; '" + out + "' holds the records written before\n");
        const std::string doc = ReadWhole(out);
        // 6 is the length of the opening BODY tag. The text begins with the header and that tag,
        // ends with such a tag and has no closing HTML tag, so it stops where a record's content
        // would start.
        EXPECT_EQ(doc.substr(0, kHeader.size() + 6), kHeader + "<BODY>");
        EXPECT_EQ(doc.find("</HTML>"), std::string::npos);
        EXPECT_EQ(doc.substr(doc.size() - 6), "<BODY>");  // cancelled before the record's mapping
        EXPECT_TRUE(FilesBeside(dir.m_path, "big.qf").empty());
    }
}

TEST(ConvertCli, StandardStreamsGiveTheSameDocument)
{
    CTempDir dir;
    std::string bytes = "name;city\n";
    // The second field is quoted and holds a semicolon, so quoted text can fall across the borders
    // of the blocks that a pipe delivers.
    for (int i = 0; i < 3000; ++i)
        bytes += "n" + std::to_string(i) + ";\"c;" + std::to_string(i) + "\"\n";
    const std::string import = dir.Put("in.txt", bytes);
    // --quiet keeps the notice about detected delimiters off standard error, which has to be empty
    // in the runs below.
    const std::vector<std::string> maps = {"--map", "2=To:City", "--map", "1=To:Name", "--quiet"};
    auto args = [&](std::vector<std::string> first) {
        first.insert(first.end(), maps.begin(), maps.end());
        return first;
    };
    const CLI_RESULT plain = RunCli(args({"convert", import, "--output", dir.m_path + "/plain.qf"}));
    ASSERT_EQ(plain.nExit, 0) << plain.err;
    const std::string want = ReadWhole(dir.m_path + "/plain.qf");
    // Guards the reference itself. The frame has three '<': the opening HTML tag, the doctype and
    // the closing HTML tag. A record with two fields has six: BODY opened and closed, two META and
    // two BR. Without --header the heading line is a record too, hence 3001 records and 18006
    // signs.
    ASSERT_EQ(std::count(want.begin(), want.end(), '<') - 3, 3001 * 6);  // every record, whole

    // When the document goes to standard output no path is printed, since it would end up inside
    // the document. With a named output the path is what standard output holds.
    const struct {
        std::vector<std::string> args;
        bool bPiped;       // standard input carries the file
        std::string out;   // what standard output holds; empty: the document
    } cases[] = {
        {{"convert", "-", "--output", "-"}, true, ""},
        {{"convert", import, "--output", "-"}, false, ""},
        {{"convert", import, "--output", "/dev/stdout"}, false, ""},
        {{"convert", "/dev/stdin", "--output", "/dev/stdout"}, true, ""},
        {{"convert", "-", "--output", dir.m_path + "/piped.qf"}, true, dir.m_path + "/piped.qf\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[3]);
        const CLI_RESULT result = RunCli(args(c.args), c.bPiped ? &bytes : nullptr);
        EXPECT_EQ(result.nExit, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out.empty() ? want : c.out);
        if (!c.out.empty()) {
            EXPECT_EQ(ReadWhole(c.out.substr(0, c.out.size() - 1)), want);
        }
    }

    // Standard output redirected to the document's own path: the path is not written into it.
    const std::string redirected = dir.m_path + "/redirected.qf";
    // Goes through the shell because RunCli captures standard output in a pipe, and this case
    // needs it to be a regular file.
    const std::string command = ShellQuoted(QF_CLI) + " convert " + ShellQuoted(import) +
                                " --output /dev/stdout --quiet --map 2=To:City --map 1=To:Name > " +
                                ShellQuoted(redirected);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadWhole(redirected), want);

    // Standard output appended to the import file itself: refused, the file left as it was.
    const std::string errPath = dir.m_path + "/err.txt";
    // '>>' opens the import without emptying it, where '>' would have cleared it before the
    // program started. A run that was not refused could go on reading what it had just written, so
    // timeout bounds it.
    const std::string appending = "timeout 60 " + ShellQuoted(QF_CLI) + " convert " + ShellQuoted(import) +
                                  " --output - --quiet --map 1=To:Name 2>" + ShellQuoted(errPath) + " >> " +
                                  ShellQuoted(import);
    const int nStatus = std::system(appending.c_str());
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 1) << nStatus;
    EXPECT_EQ(ReadWhole(errPath), "qfconvert-cli: output 'standard output' is the import file\n");
    // The comparison sits inside EXPECT_TRUE to keep tens of kilobytes out of a failure message.
    EXPECT_TRUE(ReadWhole(import) == bytes) << "the import file changed";

    // A FIFO is read once, while its writer is still there.
    const std::string fifo = dir.m_path + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until it is opened for reading, so the writer needs a
    // thread of its own. Its stream closes at the end of the statement, which gives the reader its
    // end of file; a second open for reading would find no writer and hang.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    const CLI_RESULT fromFifo = RunCli(args({"convert", fifo, "--output", "-"}));
    writer.join();
    EXPECT_EQ(fromFifo.nExit, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, want);
}

// A name that starts with '-' is an import file after "--", in any place of the command.
TEST(ConvertCli, DoubleDashEndsTheOptions)
{
    CTempDir dir;
    // The runs start in this folder and give the bare name, because an absolute path begins with
    // '/' and would prove nothing about a leading dash.
    dir.Put("-in.txt", "a,b\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", "--map", "1=Date", "--quiet", "--", "-in.txt"},
          std::vector<std::string>{"convert", "--quiet", "--map", "1=Date", "--output", "-d.qf", "--", "-in.txt"}}) {
        const CLI_RESULT result = RunCli(args, nullptr, dir.m_path);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(result.nExit, 0) << result.err;
        // The list of eight arguments is the one with --output. '-d.qf' is taken as that option's
        // value though it begins with a dash, and '-in.qf' is derived from the import's name.
        EXPECT_EQ(result.out, args.size() == 8 ? "-d.qf\n" : "-in.qf\n");
    }
    EXPECT_EQ(ReadWhole(dir.m_path + "/-in.qf"), ReadWhole(dir.m_path + "/-d.qf"));
    EXPECT_EQ(ReadWhole(dir.m_path + "/-in.qf").substr(0, kHeader.size()), kHeader);
}

// A closed standard stream keeps its number: no file the run opens takes it, so nothing meant
// for a closed standard output lands in a file, and a named import file is no stream.
TEST(ConvertCli, ClosedStandardStreamsStayClosed)
{
    CTempDir dir;
    const std::string import = dir.Put("in.txt", "a,b\r\nc,d\r\n");
    const std::string err = dir.m_path + "/err.txt", out = dir.m_path + "/out.txt";
    // timeout turns a hang on a closed stream into status 124, which no row expects.
    const std::string cli = "timeout 60 " + ShellQuoted(QF_CLI) + " ";
    const std::string feed = "cat " + ShellQuoted(import) + " | ";
    const std::string badStdout = "qfconvert-cli: cannot write to standard output: Bad file descriptor\n";
    // '>&-' and '<&-' close a stream before the program starts. The status of a pipeline is that
    // of its last command, so nExit is checked against the program and not against cat.
    const struct {
        std::string command;  // standard error goes to err, and output to out where not closed
        int nExit;
        std::string err;
    } cases[] = {
        {feed + cli + "preview - --quiet >&-", 1, badStdout},
        {feed + cli + "convert - --map 1=Date --quiet --output - >&-", 1, badStdout},
        {feed + cli + "convert - --map 1=Date --quiet --header --output - >&-", 1, badStdout},
        {cli + "preview - --quiet <&- >/dev/null", 1, "qfconvert-cli: read error on '-': Bad file descriptor\n"},
        {cli + "convert " + ShellQuoted(import) + " --map 1=Date --quiet --output /dev/stdout >&-", 1,
         "qfconvert-cli: cannot open output '/dev/stdout': Is a directory\n"},
        {cli + "convert " + ShellQuoted(import) + " --map 1=Date --quiet <&- >" + ShellQuoted(out), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The added '2>' binds to the last command of the line, the program itself, and empties
        // the error file anew for each row.
        const int nStatus = std::system((c.command + " 2>" + ShellQuoted(err)).c_str());
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == c.nExit) << nStatus;
        EXPECT_EQ(ReadWhole(err), c.err);
    }
    // The last row alone sends standard output to this file. Its standard input is closed, yet a
    // named import still converts and the derived path is printed.
    EXPECT_EQ(ReadWhole(out), dir.m_path + "/in.qf\n");
    EXPECT_EQ(ReadWhole(dir.m_path + "/in.qf").substr(0, kHeader.size()), kHeader);
}

TEST(ConvertCli, OutputIsTakenExactlyAndFailuresNameTheStream)
{
    CTempDir dir;
    const std::string import = dir.Put("in.txt", "a,b\r\n");
    // A name of two letters without an extension is used as it stands; nothing is added to it.
    const CLI_RESULT shortName = RunCli({"convert", import, "--map", "1=Date", "--quiet", "--output", "ab"},
                                        nullptr, dir.m_path);
    EXPECT_EQ(shortName.nExit, 0) << shortName.err;
    EXPECT_EQ(shortName.out, "ab\n");
    EXPECT_EQ(ReadWhole(dir.m_path + "/ab").substr(0, kHeader.size()), kHeader);

    // A pointer to an empty string gives the program a pipe that ends at once, whereas no pointer
    // would leave it the test's own standard input.
    const std::string empty;
    const CLI_RESULT emptyInput = RunCli({"convert", "-", "--map", "1=Date", "--output", "-"}, &empty);
    EXPECT_EQ(emptyInput.nExit, 1);
    EXPECT_EQ(emptyInput.err, "qfconvert-cli: import file '-' is empty\n");
    EXPECT_EQ(emptyInput.out, "");

    const std::string bytes = "a,b\r\n";
    const CLI_RESULT full = RunCli({"convert", "-", "--map", "1=Date", "--quiet", "--output", "/dev/full"}, &bytes);
    EXPECT_EQ(full.nExit, 1);
    EXPECT_EQ(full.err, "qfconvert-cli: write error on '/dev/full': No space left on device\n");
}

TEST(ConvertCli, HeaderRecordIsLeftOutAndNamesTheFields)
{
    CTempDir dir;
    const std::string body = "Ann,Smith,\"Leeds, UK\"\r\nBo,Jones,York\r\n";
    const std::string withHeadings = dir.Put("with.txt", "First,\"Last Name\",A&B\r\n" + body);
    const std::string without = dir.Put("without.txt", body);
    // The reference maps by number on a file without headings. The run with --header names the
    // same fields in the same order, one in lower case and one by number, and must give the same
    // bytes, so the heading record cannot have been written.
    const CLI_RESULT want = RunCli({"convert", without, "--quiet", "--output", "-", "--map", "2=To:Name",
                                    "--map", "3=To:City", "--map", "1=To:Name"});
    ASSERT_EQ(want.nExit, 0) << want.err;
    const CLI_RESULT got = RunCli({"convert", withHeadings, "--header", "--quiet", "--output", "-", "--map",
                                   "last name=To:Name", "--map", "A&B=To:City", "--map", "1=To:Name"});
    EXPECT_EQ(got.nExit, 0) << got.err;
    EXPECT_EQ(got.out, want.out);

    // The second row's message names head.txt, which is created just after the table, so its path
    // is put together by hand here.
    const struct {
        std::vector<std::string> args;
        int nExit;
        std::string err;
    } cases[] = {
        {{"--map", "Town=To:City"}, 2,
         "qfconvert-cli: no heading 'Town' in the first record of '" + withHeadings +
             "'; its headings: 'First', 'Last Name', 'A&B'\nTry 'qfconvert-cli convert --help'.\n"},
        {{"--map", "First=To:City"}, 1,
         "qfconvert-cli: import file '" + dir.m_path + "/head.txt' holds no record after its headings\n"},
    };
    const std::string headOnly = dir.Put("head.txt", "First,Last\r\n");
    EXPECT_EQ(RunCli({"convert", withHeadings, "--quiet", "--map", "Last=Date"}).err,
              "qfconvert-cli: option '--map' needs a field number before '=', not 'Last' (headings need "
              "--header)\nTry 'qfconvert-cli convert --help'.\n");
    for (const auto& c : cases) {
        // The expected status picks the file: 1 belongs to the import that has headings and
        // nothing else.
        std::vector<std::string> args = {"convert", c.nExit == 1 ? headOnly : withHeadings, "--header",
                                         "--quiet", "--output", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CLI_RESULT result = RunCli(args);
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.err, c.err);
    }
}

// The text format is decided where the first byte above 127 stands, however far into the file,
// from a window there: a stray byte among letters in UTF-8 leaves the file UTF-8, with a notice.
TEST(ConvertCli, TheFormatIsTakenAtTheFirstLetter)
{
    CTempDir dir;
    std::string ascii;
    // 3 shifted by 20 bits is 3145728 bytes, all of them plain ASCII, before the first letter
    // above 127.
    while (ascii.size() < (std::size_t{3} << 20))
        ascii += "plain,text\n";
    std::string utf8;
    for (int i = 0; i < 300; ++i)
        utf8 += "Jos\xc3\xa9,M\xc3\xbcller\n";
    // The stray byte E7 comes after 300 good lines, hence record 301, when the letters of the
    // first line have already settled UTF-8. Plain ASCII gives no letter to judge by, so its
    // detection line names no format.
    const struct {
        const char* pszWhat;
        std::string file;
        std::string letters, err;
    } cases[] = {
        {"letters past 3 MiB", ascii + "J\xc3\xb6rgen,x\n", "Jorgen",
         "qfconvert-cli: delimiters from the file: --field-delim comma --record-delim lf --format utf-8\n"},
        {"Windows-1252 past 3 MiB", ascii + "J\xf6rgen,x\n", "Jorgen",
         "qfconvert-cli: delimiters from the file: --field-delim comma --record-delim lf --format windows-1252\n"},
        {"one stray byte", utf8 + "Fran\xe7ois,Paris\n" + utf8, "Jose",
         "qfconvert-cli: delimiters from the file: --field-delim comma --record-delim lf --format utf-8\n"
         "qfconvert-cli: 1 byte not valid in UTF-8 left out in 1 record (first: record 301)\n"},
        {"plain ASCII", "a,b\nc,d\n", "c", "qfconvert-cli: delimiters from the file: --field-delim comma --record-delim lf\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const CLI_RESULT got = RunCli({"convert", dir.Put("f.csv", c.file), "--output", "-", "--map", "1=To:Name"});
        EXPECT_EQ(got.nExit, 0) << got.err;
        EXPECT_NE(got.out.find(c.letters), std::string::npos);
        EXPECT_EQ(got.err, c.err);
    }
}

// Headings as people write them: spaces around them and a byte-order mark before the first.
// The error names every heading of a wide file; a field no record reaches is told.
TEST(ConvertCli, HeadingsWithSpacesAndMarksMatchAndMissingFieldsAreTold)
{
    CTempDir dir;
    // In one row the mark and 'First' are separate literals, because F is a hexadecimal digit and
    // would be read as part of the escape before it. The last row turns the case round, with the
    // spaces in the option instead of the file.
    const struct {
        const char* pszWhat;
        std::string file;
        std::string map;
    } matches[] = {
        {"spaces around", " First Name ,City\nAnn,Oslo\n", "First Name=To:Name"},
        {"a tab after", "City,First Name\t\nOslo,Ann\n", "first name=To:Name"},
        {"a mark before", "\xef\xbb\xbf" "First Name,City\nAnn,Oslo\n", "First Name=To:Name"},
        {"a mark and spaces", "\xef\xbb\xbf  First Name,City\nAnn,Oslo\n", "First Name=To:Name"},
        {"typed with spaces", "First Name,City\nAnn,Oslo\n", " First Name =To:Name"},
    };
    for (const auto& c : matches) {
        SCOPED_TRACE(c.pszWhat);
        const CLI_RESULT got = RunCli({"convert", dir.Put("h.csv", c.file), "--header", "--quiet", "--output", "-", "--map", c.map});
        EXPECT_EQ(got.nExit, 0) << got.err;
        // 'Ann' is the value below the heading asked for, so finding it shows that the right
        // column was mapped.
        EXPECT_NE(got.out.find("Ann"), std::string::npos) << got.out;
    }

    std::string headings, listed;
    for (int i = 1; i <= 32; ++i) {
        headings += (i > 1 ? "," : "") + std::string("Heading") + std::to_string(i);
        listed += (i > 1 ? ", '" : "'") + std::string("Heading") + std::to_string(i) + "'";
    }
    // 31 commas make a record of 32 empty fields, as wide as the headings.
    const std::string wide = dir.Put("wide.csv", headings + "\n" + std::string(31, ',') + "\n");
    EXPECT_EQ(RunCli({"convert", wide, "--header", "--quiet", "--output", "-", "--map", "Town=To:City"}).err,
              "qfconvert-cli: no heading 'Town' in the first record of '" + wide + "'; its headings: " + listed +
                  "\nTry 'qfconvert-cli convert --help'.\n");

    // The middle record has two fields, the others three. Field 3 is reached by some records and
    // so gives no notice, while 4 and 7 lie beyond the widest record.
    const std::string three = dir.Put("three.csv", "a,b,c\nd,e\nf,g,h\n");
    const struct {
        std::vector<std::string> maps;
        std::string note;
    } fields[] = {
        {{"--map", "4=Date"}, "qfconvert-cli: field 4 is empty in every record: records have at most 3 fields\n"},
        {{"--map", "1=Date", "--map", "7=To:Name"}, "qfconvert-cli: field 7 is empty in every record: records have at most 3 fields\n"},
        {{"--map", "3=Date"}, ""},
    };
    for (const auto& c : fields) {
        // The delimiters are given so that standard error holds the field notice alone, without a
        // detection line.
        std::vector<std::string> args = {"convert", three, "--output", "-", "--field-delim", "comma", "--record-delim", "lf"};
        args.insert(args.end(), c.maps.begin(), c.maps.end());
        const CLI_RESULT result = RunCli(args);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(result.err, c.note);
    }
}

// A heading with letters above 127 is named as typed (from the file's own bytes) or as the
// preview shows it in the format read, with or without regard to case.
TEST(ConvertCli, HeadingsWithLettersMatchAsTypedOrAsShown)
{
    CTempDir dir;
    // The literal is split because the letter after the escape, d, is a hexadecimal digit and
    // would join it.
    const std::string import = dir.Put("in.txt", "Name,St\xc3\xa4" "dt\r\nAnn,K\xc3\xb6ln\r\n");
    // The heading shows as 'Stadt' in UTF-8 and as 'Stdt' in ASCII, which drops both bytes of the
    // letter. The bytes as typed match in either format; a shown form matches in its own format
    // and fails in the other. The value follows suit: 'Koln' or 'Kln'.
    const struct {
        std::string format, heading;
        std::string city;  // the text written for the heading's field; empty: no such heading
    } cases[] = {
        {"utf-8", "St\xc3\xa4" "dt", "Koln"}, {"utf-8", "Stadt", "Koln"}, {"utf-8", "STADT", "Koln"},
        {"utf-8", "Stdt", ""},
        {"ascii", "St\xc3\xa4" "dt", "Kln"},  {"ascii", "Stdt", "Kln"},   {"ascii", "Stadt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + " " + c.heading);
        const CLI_RESULT result = RunCli({"convert", import, "--header", "--format", c.format, "--quiet",
                                          "--output", "-", "--map", c.heading + "=To:City"});
        if (c.city.empty()) {
            EXPECT_EQ(result.nExit, 2);
            EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
                      "qfconvert-cli: no heading '" + c.heading + "' in the first record of '" + import +
                          "'; its headings: 'Name', '" + (c.format == "ascii" ? "Stdt" : "Stadt") + "'");
        } else {
            EXPECT_EQ(result.nExit, 0) << result.err;
            EXPECT_EQ(result.out, kHeader + "<BODY>\r\n<META TYPE=\"single\" MAP=\"10\">\r\n" + c.city +
                                      "<BR>\r\n</BODY></HTML>\r\n");
        }
    }
}

// Every heading of a wide heading record is found, from one split of that record.
TEST(ConvertCli, HeadingsAreFoundAcrossAWideRecord)
{
    CTempDir dir;
    std::string headings, values;
    for (int i = 1; i <= 40; ++i) {
        // The headings are quoted and hold a semicolon, so a split that ignored the quotes would
        // give 80 pieces and shift the numbers. Value i is 'v' and i, which makes a wrong column
        // visible.
        headings += (i > 1 ? ";" : "") + ("\"c;" + std::to_string(i) + "\"");
        values += (i > 1 ? ";v" : "v") + std::to_string(i);
    }
    const std::string import = dir.Put("in.txt", headings + "\n" + values + "\n");
    const CLI_RESULT result = RunCli({"convert", import, "--header", "--quiet", "--output", "-", "--map", "c;40=Date",
                                      "--map", "C;13=To:Name", "--map", "c;1=Text"});
    EXPECT_EQ(result.nExit, 0) << result.err;
    // The blocks come in the order of the --map options, fields 40, 13 and 1, not in the order of
    // the fields.
    EXPECT_EQ(result.out, kHeader + "<BODY>\r\n<META TYPE=\"date\" MAP=\"1\">\r\nv40<BR>\r\n\r\n"
                                    "<META TYPE=\"single\" MAP=\"5\">\r\nv13<BR>\r\n\r\n"
                                    "<META TYPE=\"multi\" MAP=\"3\">\r\nv1<BR>\r\n</BODY></HTML>\r\n");
}

// What office programs export: UTF-8 with a byte-order mark, UTF-16 with a mark or without, in
// either order. Mapped by heading, the letters land in the right records, with no format given
// (the detection line names the one taken) or any letter format; ascii keeps the ASCII letters.
TEST(ConvertCli, MarksAndUtf16ReadAsTextInEveryFormat)
{
    CTempDir dir;
    // Writes each 16-bit unit as two bytes: U+0414 becomes 14 04, or 04 14 when bBig is set.
    const auto wide = [](const std::u16string& text, bool bBig) {
        std::string out;
        for (const char16_t u : text) {
            const char lo = static_cast<char>(u & 0xff), hi = static_cast<char>(u >> 8);
            out += bBig ? hi : lo;
            out += bBig ? lo : hi;
        }
        return out;
    };
    const std::u16string table = u"Name\tCity\r\n\u0414\u043c\u0438\u0442\u0440\u0438\u0439\tOslo\r\nJ\u00f6rgen\tMalm\u00f6\r\n";
    // The comma file has the first name in Latin letters while the UTF-16 files spell it in
    // Cyrillic. Both come out as 'Dmitrij', so one expected document serves all five.
    const std::string files[] = {
        dir.Put("bom8.csv", "\xef\xbb\xbfName,City\r\nDmitrij,Oslo\r\nJ\xc3\xb6rgen,Malm\xc3\xb6\r\n"),
        dir.Put("le.txt", wide(u"\ufeff" + table, false)),
        dir.Put("be.txt", wide(u"\ufeff" + table, true)),
        dir.Put("le-nomark.txt", wide(table, false)),
        dir.Put("be-nomark.txt", wide(table, true)),
    };
    const std::string plain = "<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\nDmitrij<BR>\r\n\r\n"
                              "<META TYPE=\"single\" MAP=\"10\">\r\nOslo<BR>\r\n</BODY>"
                              "<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\nJorgen<BR>\r\n\r\n"
                              "<META TYPE=\"single\" MAP=\"10\">\r\nMalmo<BR>\r\n</BODY>";
    for (const std::string& file : files) {
        const bool bComma = file.ends_with(".csv");
        const std::string strNote = std::string("qfconvert-cli: delimiters from the file: --field-delim ") +
                                    (bComma ? "comma" : "tab") + " --record-delim crlf --format utf-8\n";
        // The empty string stands for a run without --format. The detection line then says utf-8
        // for the UTF-16 files too.
        for (const char* pszFormat : {"", "utf-8", "windows-1252", "ascii"}) {
            SCOPED_TRACE(file + " " + pszFormat);
            std::vector<std::string> args = {"convert", file, "--header", "--output", "-",
                                             "--map", "Name=To:Name", "--map", "City=To:City"};
            if (*pszFormat)
                args.insert(args.end(), {"--format", pszFormat});
            const CLI_RESULT result = RunCli(args);
            EXPECT_EQ(result.nExit, 0) << result.err;
            // UTF-8 read as Windows-1252 because the user said so is the one way to lose letters.
            const std::string strFormat = pszFormat;
            // ASCII drops the accented letter and leaves 'Jrgen'. In the comma file read as
            // Windows-1252, the bytes C3 B6 become a plain A and a sign without a plain form,
            // hence 'JArgen'. The UTF-16 files keep their letters under that format too.
            if (strFormat == "ascii") {
                EXPECT_NE(result.out.find("Jrgen<BR>"), std::string::npos);
            } else if (strFormat == "windows-1252" && bComma) {
                EXPECT_NE(result.out.find("JArgen<BR>"), std::string::npos);
            } else {
                EXPECT_EQ(result.out, kHeader + plain + "</HTML>\r\n");
            }
            if (!*pszFormat) {
                EXPECT_EQ(result.err, strNote);
            }
        }
    }
}

TEST(ConvertCli, FieldsHoldingDocumentTagsAreNoticed)
{
    CTempDir dir;
    // Records 2 and 4 have tags in both of their fields, in capitals, lower and mixed case, which
    // makes 4. The field with two tags counts once, and a META tag counts without its closing
    // bracket.
    const std::string import = dir.Put("tags.csv", "a,b\r\nx</BODY><BODY>y,<br>\r\nok,fine\r\n<Meta,</html>\r\n");
    const CLI_RESULT result = RunCli({"convert", import, "--output", "-", "--field-delim", "comma",
                                      "--record-delim", "crlf", "--map", "1=To:Name", "--map", "2=To:City"});
    EXPECT_EQ(result.nExit, 0);
    EXPECT_NE(result.out.find("x</BODY><BODY>y<BR>"), std::string::npos);  // written as the format says
    EXPECT_EQ(result.err, "qfconvert-cli: 4 fields hold text the word processor reads as its own tags "
                          "(<BODY>, </BODY>, <BR>, <META, </HTML>) (first: record 2)\n");
}

TEST(ConvertCli, TextFormatsKeepLettersAndNoticesTellWhatWasLost)
{
    CTempDir dir;
    // "Jörgen,Malmö" / "Straße,Дмитрий" in UTF-8 and, where it can, in Windows-1252.
    const std::string utf8 = dir.Put("u8.txt", "J\xc3\xb6rgen,Malm\xc3\xb6\r\nStra\xc3\x9f" "e,"
                                               "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9\r\n");
    // In Windows-1252, 8C is the OE ligature, 80 is the euro sign, which gets no plain form, and
    // 81 stands for no character. The last two are the notice's one character and one byte; ASCII
    // drops these three and F6, four bytes.
    const std::string cp1252 = dir.Put("w.txt", "J\xf6rgen,\x8cuvre \x80\r\nA&\x81" "B,x\r\n");
    // The length is given because the text holds NUL bytes, and a constructor from a bare pointer
    // would stop at the first. Here it is 2 bytes of mark and 6 of text; the next string has 7
    // bytes in its first line and 6 in its second.
    const std::string utf16 = dir.Put("u16.txt", std::string("\xff\xfe" "a\0,\0b\0", 8));
    const std::string nul = dir.Put("nul.txt", std::string("a\0b,c\r\n\"d,e\r\n", 13));
    // An empty field still gets its block, with nothing before the BR tag.
    auto body = [](const std::string& name, const std::string& city) {
        return "<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\n" + name +
               "<BR>\r\n\r\n<META TYPE=\"single\" MAP=\"10\">\r\n" + city + "<BR>\r\n</BODY>";
    };
    // UTF-8 read as Windows-1252 turns each byte into a character of its own: the sharp s, C3 9F,
    // becomes 'AY'. The characters without a plain form are B6 twice in record 1 and B8, 80, B8,
    // B9 in record 2, six in all.
    const struct {
        std::string import, format;
        std::string document;  // the bodies
        std::vector<std::string> notes;
    } cases[] = {
        {utf8, "ascii", body("Jrgen", "Malm") + body("Strae", ""),
         {"20 bytes above 127 left out in 2 records (first: record 1); --format utf-8 keeps them as "
          "plain letters"}},
        {utf8, "utf-8", body("Jorgen", "Malmo") + body("Strasse", "Dmitrij"), {}},
        {cp1252, "windows-1252", body("Jorgen", "OEuvre ") + body("A&amp;B", "x"),
         {"1 character without a plain form and 1 byte not valid in Windows-1252 left out in 2 records "
          "(first: record 1)"}},
        {utf16, "ascii", body("a", "b"), {}},  // read as text: its letters are all ASCII
        {cp1252, "ascii", body("Jrgen", "uvre ") + body("A&amp;B", "x"),
         {"4 bytes above 127 left out in 2 records (first: record 1); --format windows-1252 keeps them as "
          "plain letters"}},
        {utf8, "windows-1252", body("JArgen", "MalmA") + body("StraAYe", "D\"D 1/4DN,NDD"),
         {"6 characters without a plain form left out in 2 records (first: record 1)",
          "the import file looks like UTF-8; --format utf-8 reads its letters as written"}},
        {nul, "utf-8", body("ab", "c") + body("d,e\r\n", ""),  // the quoted CR LF stays CR LF
         {"1 NUL byte left out",
          "a double quote opened in record 2 is never closed: every delimiter after it was taken as text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.import + " " + c.format);
        // Fixed delimiters keep the detection line away, so standard error holds just the notices,
        // in the order of the row.
        const CLI_RESULT result = RunCli({"convert", c.import, "--format", c.format, "--output", "-",
                                          "--field-delim", "comma", "--record-delim", "crlf",
                                          "--map", "1=To:Name", "--map", "2=To:City"});
        EXPECT_EQ(result.nExit, 0);
        EXPECT_EQ(result.out, kHeader + c.document + "</HTML>\r\n");
        std::string notes;
        for (const std::string& note : c.notes)
            notes += "qfconvert-cli: " + note + "\n";
        EXPECT_EQ(result.err, notes);
    }
    EXPECT_EQ(RunCli({"convert", utf8, "--format", "latin-1", "--map", "1=Date"}).err,
              "qfconvert-cli: option '--format' takes ascii, utf-8 or windows-1252, not 'latin-1'\n"
              "Try 'qfconvert-cli convert --help'.\n");
}

}  // namespace

namespace {

// Starts qfconvert-cli in a child with standard error to strErrPath, standard output to
// /dev/null and standard input from strInPath (or /dev/null); prepare runs in the child first.
pid_t StartCli(const std::vector<std::string>& args, const std::string& strErrPath,
               const std::string& strInPath = "/dev/null", const std::function<void()>& prepare = {})
{
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen(strErrPath.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen(strInPath.c_str(), "r", stdin);
        // Runs after the streams are redirected, so a prepare that gives up the test's rights does
        // not stop the error file from being opened.
        if (prepare)
            prepare();
        // execv takes pointers to non-const characters but leaves the strings alone. They belong
        // to args, which lives until the new program replaces this process.
        std::vector<char*> argv{const_cast<char*>(QF_CLI)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(QF_CLI, argv.data());
        _exit(127);
    }
    // The caller has to collect the child, normally with WaitFor, or it stays behind as a zombie.
    return pid;
}

// The exit status of a child, or 1000 + the signal that ended it.
int WaitFor(pid_t pid)
{
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid)
        return -1;
    // An exit status lies between 0 and 255, so adding 1000 keeps the two apart: a handled SIGTERM
    // gives 143, one that ended the process 1015.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 1000 + WTERMSIG(nStatus);
}

// Waits until the process catches nSignal (its handler is in place).
bool WaitForHandler(pid_t pid, int nSignal)
{
    // At most 2000 looks 5 ms apart, about 10 seconds. The status file is opened anew each time to
    // get the present state.
    for (int n = 0; n < 2000; ++n) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        // SigCgt is a hexadecimal mask with bit n - 1 for signal n: SIGTERM, number 15, is bit 14,
        // or 4000. stoull skips the blank after the colon.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (nSignal - 1) & 1) != 0)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

// Standard input that is the output file (directly, through a link, or read as /dev/stdin) is
// refused as the import file is, and the file is left as it was.
TEST(ConvertCli, StandardInputThatIsTheOutputIsRefused)
{
    CTempDir dir;
    const std::string bytes = "a,b\r\nc,d\r\n";
    const std::string import = dir.Put("in.csv", bytes);
    const std::string link = dir.m_path + "/link.qf";
    ASSERT_EQ(::symlink(import.c_str(), link.c_str()), 0);
    const std::string err = dir.m_path + "/err.txt";
    for (const std::string& from : {std::string("-"), std::string("/dev/stdin")})
        for (const std::string& out : {import, link}) {
            SCOPED_TRACE(from + " to " + out);
            // StartCli opens the import itself as the child's standard input. RunCli would feed it
            // through a pipe, where input and output could not be recognised as one file.
            const pid_t pid = StartCli({"convert", from, "--quiet", "--map", "1=To:Name", "--output", out}, err, import);
            EXPECT_EQ(WaitFor(pid), 1);
            // The output is named as typed, so two of the four runs expect the link's own path.
            EXPECT_EQ(ReadWhole(err), "qfconvert-cli: output '" + out + "' is the import file\n");
            EXPECT_EQ(ReadWhole(import), bytes);
        }
}

// A cancel signal while the output, a FIFO, waits for a reader ends the run as a cancel, with
// nothing written.
TEST(ConvertCli, ASignalWhileTheOutputWaitsForAReaderCancels)
{
    CTempDir dir;
    const std::string import = dir.Put("in.csv", "a,b\r\n");
    const std::string fifo = dir.m_path + "/out.fifo";
    // Opening a FIFO for writing blocks until there is a reader, and this test never provides one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string err = dir.m_path + "/err.txt";
    for (const int nSignal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        const pid_t pid = StartCli({"convert", import, "--quiet", "--map", "1=To:Name", "--output", fifo}, err);
        // A signal sent before the handler stands would end the child by its default action, and
        // WaitFor would then give 1000 plus the signal.
        ASSERT_TRUE(WaitForHandler(pid, nSignal));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the wait
        ::kill(pid, nSignal);
        // The blocked open has to give up on the signal; if it were simply resumed, this wait
        // would not end.
        EXPECT_EQ(WaitFor(pid), 128 + nSignal);
        EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cancelled; nothing was written to '" + fifo + "'\n");
    }
}

// An existing output under a cancelled run is left byte for byte (the same file, nothing beside
// it), and the message says so.
TEST(ConvertCli, ACancelledRunLeavesAnExistingFileUnchanged)
{
    CTempDir dir;
    const std::string import = dir.Put("big.txt", "n0,\"x");
    ASSERT_EQ(::truncate(import.c_str(), 2'000'000'000), 0);  // a hole: long to scan, no disk
    const std::string out = dir.Put("big.qf", "an older document\n");
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    const std::string err = dir.m_path + "/err.txt";
    for (const int nSignal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(nSignal);
        const pid_t pid = StartCli({"convert", import, "--record-delim", "crlf", "--field-delim", "Other", "--field-other",
                                    ",\"", "--map", "1=Date", "--output", out}, err);
        // The hidden file appears although the name is already taken: the new content goes beside
        // the old file, which is what lets a cancel leave that file alone.
        ASSERT_TRUE(WaitForFileBeside(dir.m_path, "big.qf"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, nSignal);
        EXPECT_EQ(WaitFor(pid), 128 + nSignal);
        EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cancelled; '" + out + "' is unchanged\n");
        EXPECT_EQ(ReadWhole(out), "an older document\n");
        struct stat after {};
        ASSERT_EQ(::stat(out.c_str(), &after), 0);
        // The same inode number shows that the file was not replaced by a copy with equal text.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(FilesBeside(dir.m_path, "big.qf").empty());
    }
}

// A run killed outright leaves no document under a new name, only its hidden file beside it,
// which the next run onto that name removes.
TEST(ConvertCli, AKilledRunLeavesNothingUnderTheName)
{
    CTempDir dir;
    const std::string import = dir.Put("big.txt", "n0,\"x");
    ASSERT_EQ(::truncate(import.c_str(), 2'000'000'000), 0);
    const std::string small = dir.Put("small.csv", "a,b\r\n");
    const std::string out = dir.m_path + "/new.qf";
    const std::string err = dir.m_path + "/err.txt";
    const pid_t pid = StartCli({"convert", import, "--record-delim", "crlf", "--field-delim", "Other", "--field-other",
                                ",\"", "--map", "1=Date", "--output", out}, err);
    ASSERT_TRUE(WaitForFileBeside(dir.m_path, "new.qf"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so the child has no chance to tidy up, and the result is 1009
    // rather than an exit status.
    EXPECT_EQ(WaitFor(pid), 1000 + SIGKILL);
    struct stat st {};
    EXPECT_NE(::lstat(out.c_str(), &st), 0);
    EXPECT_EQ(FilesBeside(dir.m_path, "new.qf").size(), 1u);

    // Targets the killed run's name, because the leftover is found by that name; the small import
    // lets this run complete quickly.
    const CLI_RESULT next = RunCli({"convert", small, "--quiet", "--map", "1=Date", "--output", out});
    EXPECT_EQ(next.nExit, 0) << next.err;
    EXPECT_EQ(ReadWhole(out).rfind(kHeader + "<BODY>", 0), 0u);
    EXPECT_TRUE(FilesBeside(dir.m_path, "new.qf").empty());
}

// A folder that allows no new file beside an existing output: the run is refused before the file
// is touched, whether it would complete or fail. Run as an unprivileged user (root's rights
// ignore the folder's mode).
TEST(ConvertCli, AFolderThatTakesNoFileBesideTheOutputIsRefused)
{
    CTempDir dir("/locked");
    const bool bRoot = ::geteuid() == 0;
    // As root the child changes to user and group 65534. Otherwise the test's own ids serve, and
    // the chown below changes nothing.
    const uid_t nUser = bRoot ? 65534 : ::geteuid();
    const gid_t nGroup = bRoot ? 65534 : ::getegid();
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "n" + std::to_string(i) + ",x\r\n";
    const std::string import = dir.Put("in.csv", bytes);
    const std::string out = dir.Put("out.qf", "an older document\n");
    const std::string err = dir.m_path.substr(0, dir.m_path.rfind('/')) + "/err.txt";
    // mkdtemp makes the outer folder with mode 0700, and the other user has to pass through it to
    // reach the files.
    ASSERT_EQ(::chmod(dir.m_path.substr(0, dir.m_path.rfind('/')).c_str(), 0755), 0);
    // The child's user owns the folder and both files, which leaves the folder's mode, not
    // ownership, as the reason for the refusal.
    for (const std::string& path : {import, out, dir.m_path})
        ASSERT_EQ(::chown(path.c_str(), nUser, nGroup), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    // Locked after the files are in place: 0555 allows reading and passing through but no new
    // entry.
    ASSERT_EQ(::chmod(dir.m_path.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    // In the second round the 4096-byte limit would make the writing fail. The same message in
    // both rounds shows that the refusal comes first.
    for (const bool bFails : {false, true}) {
        SCOPED_TRACE(bFails ? "would fail" : "would complete");
        const pid_t pid = StartCli({"convert", import, "--quiet", "--map", "1=Date", "--output", out}, err, "/dev/null", [&] {
            if (bFails) {
                const rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // The group goes first, since after setuid the process no longer has the right to
            // change it. 126 tells this failure from the 127 of a failed exec.
            if (bRoot && (setgid(nGroup) != 0 || setuid(nUser) != 0))
                _exit(126);
        });
        EXPECT_EQ(WaitFor(pid), 1);
        EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cannot write beside '" + out + "': Permission denied\n");
        EXPECT_EQ(ReadWhole(out), "an older document\n");
        struct stat after {};
        ASSERT_EQ(::stat(out.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // 07777 strips the file type bits. Inode, mode and modification time are compared as well
        // as the text, so a rewrite with the same bytes would not go unnoticed.
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    ::chmod(dir.m_path.c_str(), 0755);
}

// Another user's link in a sticky folder that all may write is not followed, whether it leads
// to a file (left untouched) or to nothing (nothing is created there). Made with setpriv as
// that user; needs root.
TEST(ConvertCli, AnotherUsersLinkInAStickyFolderIsRefused)
{
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "needs root and setpriv";
    CTempDir dir;
    const std::string import = dir.Put("in.csv", "a,b\r\n");
    const std::string victim = dir.Put("conf", "root's file\n");
    const std::string sticky = dir.m_path + "/stick";
    ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the exact bits; the leading 1 is the
    // sticky bit.
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.m_path.c_str(), 0755), 0);
    for (const std::string& target : {victim, dir.m_path + "/made"}) {
        SCOPED_TRACE(target);
        const std::string link = sticky + "/out.qf";
        // Removes the link made in the round before, not the file it leads to.
        std::remove(link.c_str());
        const std::string make = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s " + ShellQuoted(target) +
                                 " " + ShellQuoted(link);
        ASSERT_EQ(std::system(make.c_str()), 0);
        // The run itself has root's rights, so the target's file mode would not keep it from
        // writing through the link.
        const CLI_RESULT result = RunCli({"convert", import, "--quiet", "--map", "1=To:Name", "--output", link});
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.err, "qfconvert-cli: cannot open output '" + link + "': Permission denied\n");
        struct stat st {};
        if (target == victim) {
            EXPECT_EQ(ReadWhole(victim), "root's file\n");
        } else {
            EXPECT_NE(::lstat(target.c_str(), &st), 0);
        }
        // A hidden file beside the link's target would show that the link had been followed.
        EXPECT_TRUE(FilesBeside(dir.m_path, "conf").empty());
    }
}

// A NUL byte in a delimiter's escapes is refused as the library refuses it, not cut short.
TEST(ConvertCli, ANulInADelimiterIsRefused)
{
    CTempDir dir;
    const std::string import = dir.Put("in.csv", "a,b\r\n");
    // An argument cannot contain a NUL, so it arrives as the four characters of the escape and is
    // decoded by the program. Cut at the NUL, 'b\x00' would pass as a plain 'b'.
    const struct {
        const char* pszOption;
        const char* pszValue;
        const char* pszWhich;
    } cases[] = {
        {"--field-delim", "\\x00", "field"},
        {"--field-delim", "b\\x00", "field"},
        {"--record-delim", "\\x00", "record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszOption) + " " + c.pszValue);
        const CLI_RESULT result =
            RunCli({"convert", import, c.pszOption, c.pszValue, "--map", "1=Date", "--output", dir.m_path + "/o.qf"});
        EXPECT_EQ(result.nExit, 2);
        EXPECT_EQ(result.err, std::string("qfconvert-cli: the ") + c.pszWhich +
                                  " delimiter holds a NUL byte\nTry 'qfconvert-cli convert --help'.\n");
    }
}

// A signal while the import, a FIFO, waits for its writer cancels: nothing is written.
TEST(ConvertCli, ASignalWhileTheImportWaitsForAWriterCancels)
{
    CTempDir dir;
    const std::string fifo = dir.m_path + "/in.fifo";
    // Opening a FIFO for reading blocks until a writer comes, and none does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.m_path + "/out.qf";
    const std::string err = dir.m_path + "/err.txt";
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        const pid_t pid = StartCli({"convert", fifo, "--quiet", "--map", "1=To:Name", "--output", out}, err);
        ASSERT_TRUE(WaitForHandler(pid, nSignal));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the open
        ::kill(pid, nSignal);
        EXPECT_EQ(WaitFor(pid), 128 + nSignal);
        // The message names the output although the run was held up by the import.
        EXPECT_EQ(ReadWhole(err), "qfconvert-cli: cancelled; nothing was written to '" + out + "'\n");
        struct stat st {};
        EXPECT_NE(::lstat(out.c_str(), &st), 0);
    }
}

// A file that mixes CR LF and LF line ends (two files put together) is read with any line end:
// every line is a record, none merged into the City field before it, and the guess says so.
TEST(ConvertCli, MixedLineEndsAreEachARecord)
{
    CTempDir dir;
    // The lines of Anna and Cara end in a bare LF, the other three in CR LF. With CR LF as the
    // only line end, Anna's city field would run on into Bob's name.
    const std::string import = dir.Put("mixed.csv", "Name,City\r\nAnna,Boston\nBob,Denver\r\nCara,Austin\nDan,Miami\r\n");
    const std::string out = dir.m_path + "/mixed.qf";
    const CLI_RESULT result = RunCli({"convert", import, "--output", out, "--header", "--map", "City=To:City"});
    ASSERT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.err, "qfconvert-cli: delimiters from the file: --field-delim comma --record-delim any\n");
    const std::string doc = ReadWhole(out);
    // A city directly before the BR tag was ended at its own line; in a merged record the next
    // line's text would stand between them.
    for (const char* pszCity : {"Boston<BR>", "Denver<BR>", "Austin<BR>", "Miami<BR>"})
        EXPECT_NE(doc.find(pszCity), std::string::npos) << pszCity;
}
