#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace {

// A folder under /tmp with files put in it; removed with what it holds.
class CBatchDir {
public:
    CBatchDir()
    {
        std::string pattern = "/tmp/qfbatchXXXXXX";
        m_path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~CBatchDir() { std::system(("rm -rf " + ShellQuoted(m_path)).c_str()); }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
        FILE* pFile = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        return path;
    }
    bool Exists(const std::string& name) const
    {
        struct stat info {};
        return ::stat((m_path + "/" + name).c_str(), &info) == 0;
    }
    std::string m_path;
};

// Converted alone with -o: what each document of a run of several must hold.
std::string AloneAs(const std::string& strImport, std::vector<std::string> args)
{
    args.insert(args.begin(), {"convert", strImport, "-q", "-o", "-"});
    return RunCli(args).out;
}

}  // namespace

// One run writes each file's document into the folder under the file's name without its last
// extension, mapping by each file's own headings, replacing what was there; the paths are
// printed in order, and each document is what the file alone gives.
TEST(BatchCli, ConvertsEachFileIntoTheFolderWithItsOwnHeadings)
{
    CBatchDir dir;
    const std::string a = dir.Put("in/data.v1.csv", "Name,Town\r\nAda,London\r\nBob,Paris\r\n");
    const std::string b = dir.Put("in/data.v2.csv", "town;NAME\nRome;Cy\n");  // other order, case, delimiters
    const std::string c = dir.Put("in/notes", "Name\tTown\nDi\tOslo\n");
    const std::string out = dir.m_path + "/out";
    dir.Put("out/data.v1.qf", "an earlier document, longer than the new one will be ...........................");
    const std::vector<std::string> maps = {"--header", "--map", "Name=To:Name", "--map", "Town=To:City"};
    std::vector<std::string> args = {"convert", a, b, c, "--output-dir", out, "-q"};
    args.insert(args.end(), maps.begin(), maps.end());
    const CLI_RESULT result = RunCli(args);
    ASSERT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, out + "/data.v1.qf\n" + out + "/data.v2.qf\n" + out + "/notes.qf\n");
    for (const auto& [strImport, strDocument] : {std::pair{a, "data.v1.qf"}, {b, "data.v2.qf"}, {c, "notes.qf"}}) {
        SCOPED_TRACE(strDocument);
        const std::string strAlone = AloneAs(strImport, maps);
        EXPECT_NE(strAlone.find("<BR>"), std::string::npos);
        EXPECT_EQ(ReadWhole(out + "/" + strDocument), strAlone);
    }
    EXPECT_NE(ReadWhole(out + "/data.v2.qf").find("Cy<BR>"), std::string::npos);
    EXPECT_FALSE(dir.Exists("out/data.v1.qf0"));

    // The paths from standard input, one a line, with the notes of each file named by it.
    const std::string list = a + "\n\n" + c + "\n";
    std::vector<std::string> listed = {"convert", "-", "--output-dir", out + "/listed"};
    listed.insert(listed.end(), maps.begin(), maps.end());
    const CLI_RESULT fromList = RunCli(listed, &list);
    ASSERT_EQ(fromList.nExit, 0) << fromList.err;
    EXPECT_EQ(fromList.out, out + "/listed/data.v1.qf\n" + out + "/listed/notes.qf\n");
    EXPECT_EQ(fromList.err, "qfconvert-cli: '" + a + "': delimiters from the file: --field-delim comma --record-delim crlf\n"
                            "qfconvert-cli: '" + c + "': delimiters from the file: --field-delim tab --record-delim lf\n");
}

// A file that cannot be converted is named with its reason and the others go on; the run exits
// with 1 and says how many were not converted.
TEST(BatchCli, AFailingFileIsNamedAndTheOthersGoOn)
{
    CBatchDir dir;
    const std::string good = dir.Put("good.csv", "Name,Town\nAda,London\n");
    const std::string noHeading = dir.Put("other.csv", "Who,Town\nBob,Paris\n");
    const std::string missing = dir.m_path + "/missing.csv";
    const std::string later = dir.Put("later.csv", "Town,Name\nRome,Cy\n");
    const CLI_RESULT result = RunCli({"convert", good, noHeading, missing, later, "-q", "--header", "--map",
                                      "Name=To:Name", "--output-dir", dir.m_path + "/out"});
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.out, dir.m_path + "/out/good.qf\n" + dir.m_path + "/out/later.qf\n");
    EXPECT_EQ(result.err,
              "qfconvert-cli: '" + noHeading + "' not converted: no heading 'Name' in the first record of '" + noHeading +
                  "'; its headings: 'Who', 'Town'\n"
                  "qfconvert-cli: '" + missing + "' not converted: cannot open import file '" + missing +
                  "': No such file or directory\n"
                  "qfconvert-cli: 2 of 4 import files not converted\n");
    EXPECT_FALSE(dir.Exists("out/other.qf"));
    EXPECT_TRUE(dir.Exists("out/later.qf"));
}

// Mistakes in the plan are refused before anything is written: not even the folder is made.
TEST(BatchCli, APlanThatWouldLoseAFileIsRefusedFirst)
{
    CBatchDir dir;
    const std::string a = dir.Put("a/data.csv", "x\n");
    const std::string b = dir.Put("b/data.csv", "y\n");
    const std::string doc = dir.Put("out/old.qf", "z\n");
    const std::string c = dir.Put("c/old.csv", "w\n");
    const std::string out = dir.m_path + "/new";
    const std::string empty;
    const struct {
        std::vector<std::string> args;
        std::string err;
        const std::string* pInput = nullptr;
    } cases[] = {
        {{a, b, "--output-dir", out}, "'" + a + "' and '" + b + "' would both be written to '" + out + "/data.qf'"},
        {{a, a, "--output-dir", out}, "'" + a + "' and '" + a + "' would both be written to '" + out + "/data.qf'"},
        {{doc, c, "--output-dir", dir.m_path + "/out"},
         "'" + doc + "' and '" + c + "' would both be written to '" + dir.m_path + "/out/old.qf'"},
        {{doc, "--output-dir", dir.m_path + "/out"}, "the document of '" + doc + "' would replace the import file '" + doc + "'"},
        {{a, b}, "several import files need '--output-dir DIR'"},
        {{a, "--output-dir", out, "-o", "x.qf"}, "option '--output' conflicts with '--output-dir'"},
        {{"-", "--output-dir", out}, "no import file listed on standard input", &empty},
    };
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.err);
        std::vector<std::string> args = kase.args;
        args.insert(args.begin(), "convert");
        args.insert(args.end(), {"--map", "1=Text"});
        const CLI_RESULT result = RunCli(args, kase.pInput);
        EXPECT_EQ(result.nExit, 2);
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "qfconvert-cli: " + kase.err);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(dir.Exists("new"));
    }
    EXPECT_EQ(ReadWhole(doc), "z\n");
}
