// The export's failures and its output: what a run that cannot finish reports and keeps, and
// how the document reaches its name.
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DocumentWriter.h"
#include "OutputName.h"
#include "PlainWindow.h"
#include "engine/ExportBench.h"
#include "engine/ExpectSameAsModel.h"
#include "engine/MadeStream.h"
#include "engine/TempFile.h"


namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}


// ---- failures ----

TEST(ExportFailure, EmptyMappingListOpensNothing)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {}};
    CExportBench bench(s);
    std::remove(bench.m_output.Path().c_str());
    bench.m_window.m_nCurRecord = 5;
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "no field is mapped for '" + bench.m_import.Path() + "'");
    EXPECT_FALSE(Exists(bench.m_output.Path()));
    EXPECT_EQ(bench.m_window.m_nCurRecord, 5);
}

TEST(ExportFailure, ImportFileGoneOrEmpty)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string path = bench.m_import.Path();
    bench.m_import.Write("");
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "import file '" + path + "' is empty");
    std::remove(path.c_str());
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "cannot open import file '" + path + "': No such file or directory");
    const struct {
        std::string path, error;
    } others[] = {{"/tmp", "cannot open import file '/tmp': Is a directory"},
                  {"", "cannot open import file '': no path given"}};
    for (const auto& c : others) {
        bench.m_window.m_strImportPath = c.path;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED) << c.path;
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), c.error);
    }
}

TEST(ExportFailure, OutputThatCannotBeOpened)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    bench.m_window.m_strExportPath = "/nonexistent-dir/out.qf";
    bench.m_window.m_nCurRecord = 1;
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "cannot open output '/nonexistent-dir/out.qf': No such file or directory");
}

TEST(ExportFailure, WriteErrorIsReported)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    for (int i = 0; i < 3; ++i) {
        CExportBench bench(s);
        bench.m_window.m_strExportPath = "/dev/full";
        EXPECT_EQ(bench.Export(i == 2 ? 0 : -1), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "write error on '/dev/full': No space left on device");
        s.recordChoice = "Other";  // the second round takes the general path
        s.recordOther = ",";
    }
}

TEST(ExportFailure, OutputNamingTheImportFile)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string path = bench.m_import.Path();
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string hard = path + ".hard", soft = path + ".soft";
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), soft.c_str()), 0);
    for (const std::string& out : {path, dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/" + name, hard, soft}) {
        SCOPED_TRACE(out);
        bench.m_window.m_strExportPath = out;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "output '" + out + "' is the import file");
        EXPECT_EQ(ReadFile(path), "a,b\r\n");
    }
    std::remove(hard.c_str());
    std::remove(soft.c_str());
}

TEST(ExportOutput, DerivedNameCutsTheFileNameAtItsFirstDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a.b/list.txt", "/home/a.b/list.qf"},
        {"/home/a.b/list", "/home/a.b/list.qf"},
        {"list.tar.gz", "list.qf"},
        {"dir.x/", "dir.x/.qf"},
        {"/tmp/.hidden", "/tmp/.qf"},
        {"", ".qf"},
    };
    for (const auto& [import, expected] : cases)
        EXPECT_EQ(COutputName::DeriveBase(import), expected) << import;
}

// The window's typed name never waits for a FIFO's reader; a file is created or cut as "wb",
// but not while another run writes it.
TEST(ExportOutput, ATypedNameOpensWithoutWaitingForAReader)
{
    const CTempFile file("old text");
    const std::string strFifo = file.Path() + ".fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);

    FILE* pOut = COutputName::OpenTyped(file.Path(), false);
    ASSERT_NE(pOut, nullptr);
    std::fputs("first run", pOut);
    std::fflush(pOut);
    for (const bool bWait : {false, true}) {
        errno = 0;
        EXPECT_EQ(COutputName::OpenTyped(file.Path(), bWait), nullptr) << bWait;
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_EQ(ReadFile(file.Path()), "first run");
    std::fclose(pOut);

    std::string strDerived;
    pOut = COutputName::CreateDerived(file.Path() + "-derived.csv", strDerived);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(COutputName::OpenTyped(strDerived, true), nullptr) << "a derived document is locked too";
    EXPECT_EQ(errno, EWOULDBLOCK);
    std::fclose(pOut);
    std::remove(strDerived.c_str());

    pOut = COutputName::OpenTyped(file.Path(), true);
    ASSERT_NE(pOut, nullptr);
    std::fclose(pOut);
    EXPECT_EQ(ReadFile(file.Path()), "");

    errno = 0;
    EXPECT_EQ(COutputName::OpenTyped(strFifo, false), nullptr);
    EXPECT_EQ(errno, ENXIO);

    const int fdRead = ::open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);
    pOut = COutputName::OpenTyped(strFifo, false);
    ASSERT_NE(pOut, nullptr);
    std::fputs("doc", pOut);
    std::fclose(pOut);
    char text[8] = {};
    EXPECT_EQ(::read(fdRead, text, sizeof text), 3);
    EXPECT_STREQ(text, "doc");
    ::close(fdRead);
    ::unlink(strFifo.c_str());
}

// A run whose document was removed or replaced under its name fails; one written through a
// link to its file is complete.
TEST(ExportOutput, ADocumentNoLongerUnderItsNameFailsTheRun)
{
    SETUP s{"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    const struct {
        const char* pszWhat;
        void (*change)(const std::string& strPath);
    } cases[] = {
        {"removed", [](const std::string& strPath) { std::remove(strPath.c_str()); }},
        {"replaced", [](const std::string& strPath) {
             std::ofstream(strPath + ".new") << "x";
             std::rename((strPath + ".new").c_str(), strPath.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CExportBench bench(s);
        const std::string strOut = bench.m_output.Path();
        bench.m_duringTurn = [&](int nTurn) {
            if (nTurn == 1)
                c.change(strOut);
        };
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "output '" + strOut + "' was removed or replaced during the conversion");
    }
    CExportBench linked(s);
    const std::string strLink = linked.m_output.Path() + ".link";
    ASSERT_EQ(::symlink(linked.m_output.Path().c_str(), strLink.c_str()), 0);
    linked.m_window.m_strExportPath = strLink;
    EXPECT_EQ(linked.Export(), EXPORT_OK) << linked.m_window.m_pConverter->GetLastError();
    EXPECT_NE(linked.Document().find("</HTML>"), std::string::npos);
    std::remove(strLink.c_str());
}

// Memory that runs out at the opening refresh or part way through either export fails the run
// with a message, and the file under the name is left as it was.
TEST(ExportOutput, MemoryRunningOutFailsTheRunAndKeepsTheOldFile)
{
    const SETUP pairs[] = {
        {"a,b\r\nc,d\r\ne,f\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}, {2, "Time"}}},
        {"a,\"b\r\nc,\"d\r\n", "Other", ",\"", "CR/LF", "", {{1, "Date"}, {2, "Time"}}},  // general export
    };
    for (const SETUP& s : pairs) {
        for (const int nTurn : {-1, 0, 3}) {  // -1: at the export's own refresh
            SCOPED_TRACE(s.fieldChoice + " at turn " + std::to_string(nTurn));
            CExportBench bench(s);
            bool bRunning = false;
            bench.m_window.m_afterRefresh = [&] {
                if (nTurn < 0 && !std::exchange(bRunning, true))
                    throw std::bad_alloc();
            };
            bench.m_duringTurn = [&](int n) {
                if (n == nTurn)
                    throw std::bad_alloc();
            };
            EXPECT_EQ(bench.Export(), EXPORT_FAILED);
            EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                      "out of memory converting '" + bench.m_import.Path() + "'");
            EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
        }
    }
}

TEST(ExportOutput, DerivedNameSkipsTakenNames)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string base = bench.m_import.Path() + ".qf";  // the temporary name has no dot
    bench.m_window.m_strExportPath = "ab";                   // under 3 characters: derived
    CTempFile taken0;
    ASSERT_EQ(std::rename(taken0.Path().c_str(), base.c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (base + "0").c_str()), 0);
    ASSERT_EQ(::chmod(base.c_str(), 0), 0);
    ASSERT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_EQ(bench.m_window.m_pConverter->GetOutputPath(), base + "1");
    EXPECT_NE(ReadFile(base + "1").find("<BODY>"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(base.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);  // the unreadable file was not truncated or written
    for (const std::string& p : {base, base + "0", base + "1"})
        std::remove(p.c_str());
}

TEST(ExportOutput, DerivedNameIsNeverOpenedThroughALink)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string base = bench.m_import.Path() + ".qf";
    bench.m_window.m_strExportPath = "";
    CTempFile mine("mine");
    ASSERT_EQ(::symlink(mine.Path().c_str(), base.c_str()), 0);
    ASSERT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_EQ(bench.m_window.m_pConverter->GetOutputPath(), base + "0");
    EXPECT_EQ(ReadFile(mine.Path()), "mine");
    for (const std::string& p : {base, base + "0"})
        std::remove(p.c_str());
}

// The ways a typed name leads to a file: the file itself, a symbolic or a hard link to it, a
// name with nothing under it, a link to nothing.
enum class NAME_KIND { FILE, SYMLINK, HARDLINK, NEW, DANGLING };

// Makes strTarget's name of the kind; returns the name to type.
std::string NameFor(NAME_KIND kind, const std::string& strTarget)
{
    switch (kind) {
    case NAME_KIND::FILE:
        return strTarget;
    case NAME_KIND::SYMLINK:
        EXPECT_EQ(::symlink(strTarget.c_str(), (strTarget + ".link").c_str()), 0);
        return strTarget + ".link";
    case NAME_KIND::HARDLINK:
        EXPECT_EQ(::link(strTarget.c_str(), (strTarget + ".hard").c_str()), 0);
        return strTarget + ".hard";
    case NAME_KIND::NEW:
        return strTarget + ".new";
    case NAME_KIND::DANGLING:
        EXPECT_EQ(::symlink((strTarget + ".nowhere").c_str(), (strTarget + ".dangling").c_str()), 0);
        return strTarget + ".dangling";
    }
    return strTarget;
}

bool IsLink(const std::string& strPath)
{
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A run that fails part-way leaves whatever the name leads to as it was: an existing file keeps
// its bytes and mode (under both names of a hard link), a link stays a link, and what the run
// created is removed.
TEST(ExportOutput, AFailedRunLeavesWhatTheNameLeadsToAsItWas)
{
    const SETUP s{Letters(3000), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    const NAME_KIND kinds[] = {NAME_KIND::FILE, NAME_KIND::SYMLINK, NAME_KIND::HARDLINK, NAME_KIND::NEW};
    for (const NAME_KIND kind : kinds)
        for (const bool bReadError : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (bReadError ? ", read error" : ", out of memory"));
            CExportBench bench(s);
            CDelimitedConverter& converter = *bench.m_window.m_pConverter;
            const std::string strTarget = bench.m_output.Path();
            ASSERT_EQ(::chmod(strTarget.c_str(), 0640), 0);
            const std::string strName = NameFor(kind, strTarget);
            bench.m_window.m_strExportPath = strName;
            bench.m_window.m_afterRefresh = [&] {
                if (bReadError && !converter.IsExporting())
                    converter.SetImportFile(MADE_STREAM::Open({s.file, s.file.size(), s.file.size() / 2}));
            };
            bench.m_duringTurn = [&](int nTurn) {
                if (!bReadError && nTurn == 100)
                    throw std::bad_alloc();
            };
            EXPECT_EQ(bench.Export(), EXPORT_FAILED);
            EXPECT_EQ(converter.GetLastError(), bReadError ? "read error on '" + bench.m_import.Path() + "': Input/output error"
                                                           : "out of memory converting '" + bench.m_import.Path() + "'");
            EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
            EXPECT_EQ(ModeOf(strTarget), 0640u);
            EXPECT_TRUE(FilesBeside(strName).empty());
            if (kind == NAME_KIND::HARDLINK) {
                EXPECT_EQ(ReadFile(strName), CExportBench::OLD_DOCUMENT);
            }
            if (kind == NAME_KIND::SYMLINK) {
                EXPECT_TRUE(IsLink(strName));
            }
            if (kind == NAME_KIND::NEW) {
                EXPECT_FALSE(Exists(strName));
            }
            if (strName != strTarget)
                std::remove(strName.c_str());
        }
}

// A complete run replaces the file the name leads to with a new one that takes its mode (and
// owner and group, where the process may set them); a symbolic link stays a link, the other name
// of a hard link keeps the old file. A cancelled run leaves that file byte for byte (the same
// file, nothing beside it), and under a new name keeps the records it wrote.
TEST(ExportOutput, AKeptRunReplacesTheFileTheNameLeadsTo)
{
    const SETUP s{Letters(20), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    const bool bRoot = ::geteuid() == 0;
    for (const NAME_KIND kind : {NAME_KIND::FILE, NAME_KIND::SYMLINK, NAME_KIND::HARDLINK, NAME_KIND::NEW})
        for (const bool bCancel : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (bCancel ? ", cancelled" : ", complete"));
            CExportBench bench(s);
            CDelimitedConverter& converter = *bench.m_window.m_pConverter;
            const std::string strOld = bench.m_output.Path();
            ASSERT_EQ(::chmod(strOld.c_str(), 0604), 0);
            if (bRoot) {
                ASSERT_EQ(::chown(strOld.c_str(), 1234, 5678), 0);
            }
            struct stat before {};
            ASSERT_EQ(::stat(strOld.c_str(), &before), 0);
            const std::string strName = NameFor(kind, strOld);
            bench.m_window.m_strExportPath = strName;
            EXPECT_EQ(bench.Export(bCancel ? 7 : -1), bCancel ? EXPORT_CANCELLED : EXPORT_OK) << converter.GetLastError();
            EXPECT_EQ(converter.OldFileKept(), bCancel && kind != NAME_KIND::NEW);

            // The file written: the one the link leads to, or the name's own.
            const std::string strWritten = kind == NAME_KIND::SYMLINK ? strOld : strName;
            EXPECT_TRUE(FilesBeside(strWritten).empty());
            if (kind == NAME_KIND::SYMLINK) {
                EXPECT_TRUE(IsLink(strName));
            }
            if (kind == NAME_KIND::HARDLINK || kind == NAME_KIND::NEW) {
                EXPECT_EQ(ReadFile(strOld), CExportBench::OLD_DOCUMENT);
            }
            const std::string doc = ReadFile(strWritten);
            if (bCancel && kind != NAME_KIND::NEW) {
                EXPECT_EQ(doc, CExportBench::OLD_DOCUMENT);
                struct stat after {};
                ASSERT_EQ(::stat(strWritten.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "the old file itself";
                EXPECT_EQ(after.st_mode & 07777, 0604u);
            } else {
                EXPECT_EQ(doc.rfind(CDocumentWriter::HEADER, 0), 0u);
                EXPECT_EQ(doc.find(CDocumentWriter::TRAILER) != std::string::npos, !bCancel);
            }
            if (!bCancel && kind != NAME_KIND::NEW) {
                struct stat after {};
                ASSERT_EQ(::stat(strWritten.c_str(), &after), 0);
                EXPECT_NE(after.st_ino, before.st_ino) << "a new file, renamed over the old";
                EXPECT_EQ(after.st_mode & 07777, 0604u);
                if (bRoot) {
                    EXPECT_EQ(after.st_uid, 1234u);
                    EXPECT_EQ(after.st_gid, 5678u);
                }
            }
            if (strName != strOld)
                std::remove(strName.c_str());
        }
}

// A link to nothing is refused before anything is created where it leads; so is a link in a
// sticky folder that all may write when it belongs to neither this user nor the folder's owner
// (the kernel's fs.protected_symlinks rule, kept also where the setting is off).
TEST(ExportOutput, LinksThatTheKernelWouldNotFollowAreRefused)
{
    const SETUP s{Letters(3), "Comma", "", "CR/LF", "", {{1, "To:Name"}}};
    {
        CExportBench bench(s);
        const std::string strName = NameFor(NAME_KIND::DANGLING, bench.m_output.Path());
        bench.m_window.m_strExportPath = strName;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "output '" + strName + "' is a link to a missing file");
        EXPECT_FALSE(Exists(bench.m_output.Path() + ".nowhere"));
        EXPECT_TRUE(IsLink(strName));
        std::remove(strName.c_str());
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to make";
    std::string strSticky = "/tmp/qfstickyXXXXXX";
    ASSERT_NE(::mkdtemp(strSticky.data()), nullptr);
    ASSERT_EQ(::chmod(strSticky.c_str(), 01777), 0);
    for (const uid_t nOwner : {65534u, 0u}) {
        SCOPED_TRACE(nOwner);
        CExportBench bench(s);
        const std::string strLink = strSticky + "/out.qf";
        ASSERT_EQ(::symlink(bench.m_output.Path().c_str(), strLink.c_str()), 0);
        ASSERT_EQ(::lchown(strLink.c_str(), nOwner, nOwner), 0);
        bench.m_window.m_strExportPath = strLink;
        const bool bOthers = nOwner != 0;
        EXPECT_EQ(bench.Export(), bOthers ? EXPORT_FAILED : EXPORT_OK);
        if (bOthers) {
            EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "cannot open output '" + strLink + "': Permission denied");
        }
        EXPECT_EQ(bench.KeptOldDocument(), bOthers);
        std::remove(strLink.c_str());
    }
    ::rmdir(strSticky.c_str());
}

// A run that was killed leaves its hidden file beside the name; a later run onto the name
// removes it, but not one another run still holds (locked), nor a file of another naming.
TEST(ExportOutput, ALaterRunRemovesTheFilesAKilledRunLeftBeside)
{
    const SETUP s{Letters(3), "Comma", "", "CR/LF", "", {{1, "To:Name"}}};
    CExportBench bench(s);
    const std::string strOut = bench.m_output.Path();
    const std::string strFolder = strOut.substr(0, strOut.rfind('/') + 1);
    const std::string strBase = strOut.substr(strOut.rfind('/') + 1);
    const std::string strLeft = strFolder + "." + strBase + ".qfconvert-Ab3dEf";
    const std::string strHeld = strFolder + "." + strBase + ".qfconvert-Held00";
    const std::string strOther = strFolder + "." + strBase + ".qfconvert-Ab3dEf7";
    for (const std::string& strPath : {strLeft, strHeld, strOther})
        std::ofstream(strPath) << "part of a document";
    const int fdHeld = ::open(strHeld.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fdHeld, LOCK_EX), 0);
    EXPECT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_FALSE(Exists(strLeft));
    EXPECT_TRUE(Exists(strHeld));
    EXPECT_TRUE(Exists(strOther));
    ::close(fdHeld);
    for (const std::string& strPath : {strLeft, strHeld, strOther})
        std::remove(strPath.c_str());
}

// A small file system that fills part-way: the run fails with the write error and the file under
// the name, or the one its link leads to, keeps its bytes. Needs the right to mount one.
TEST(ExportOutput, AFullFileSystemFailsTheRunAndKeepsTheOldFile)
{
    std::string strDir = "/tmp/qffullXXXXXX";
    ASSERT_NE(::mkdtemp(strDir.data()), nullptr);
    if (::mount("tmpfs", strDir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        const int nError = errno;
        ::rmdir(strDir.c_str());
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(nError);
    }
    const std::string strOld = strDir + "/keep.qf";
    std::ofstream(strOld, std::ios::binary) << CExportBench::OLD_DOCUMENT;
    const SETUP s{Letters(20000), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    for (const NAME_KIND kind : {NAME_KIND::FILE, NAME_KIND::SYMLINK}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CExportBench bench(s);
        const std::string strName = NameFor(kind, strOld);
        bench.m_window.m_strExportPath = strName;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "write error on '" + strName + "': No space left on device");
        EXPECT_EQ(ReadFile(strOld), CExportBench::OLD_DOCUMENT);
        EXPECT_TRUE(FilesBeside(strOld).empty());
    }
    ::umount2(strDir.c_str(), MNT_DETACH);
    ::rmdir(strDir.c_str());
}


}  // namespace
