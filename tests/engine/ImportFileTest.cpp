/*
 * Checks what CImportFile::Open reports for a file with bytes, an empty one, a folder, a missing
 * path and a FIFO: the size, whether a stream comes back and the errno value. Each open runs in
 * its own thread under a time limit, so one that blocks shows as a failed check and not as a stuck
 * run.
 */
#include "ImportFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "ImportStart.h"
#include "engine/TempFile.h"

namespace {

struct OPENED {
    long nSize;
    bool bStream;
    int nError;
};

// Opens strPath as a refresh does. An open still waiting after a generous bound is released by
// a writer on the FIFO so that the test ends, and is reported as a hang.
OPENED OpenBounded(const std::string& strPath, bool& bHung)
{
    auto opening = std::async(std::launch::async, [strPath] {
        FILE* pFile = nullptr;
        // Starts at a value no case expects, so the 0 wanted for a readable or an empty file must
        // have been written by Open.
        int nError = -1;
        const long nSize = CImportFile::Open(strPath, pFile, nError, [](const char*) {});
        const OPENED opened{nSize, pFile != nullptr, nError};
        if (pFile)
            CImportStart::Close(pFile);
        return opened;
    });
    bHung = opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    // Opening the FIFO for writing pairs with the reader still waiting in the other thread, and
    // both opens return. Without it get() below would wait forever.
    if (bHung)
        ::close(::open(strPath.c_str(), O_WRONLY));
    return opening.get();
}

}  // namespace

TEST(ImportFile, TellsTheSizeOrWhyThereIsNoFileToReadWithoutWaiting)
{
    const CTempFile text("a,b\n");
    const CTempFile empty;
    const std::string strFolder = ::testing::TempDir();
    const std::string strFifo = text.Path() + ".fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    struct CASE {
        const char* pszName;
        std::string strPath;
        OPENED expected;
    };
    const CASE cases[] = {
        {"a file with content", text.Path(), {4, true, 0}},
        {"an empty file", empty.Path(), {0, false, 0}},
        {"a folder", strFolder, {-1, false, EISDIR}},
        {"no such file", text.Path() + ".missing", {-1, false, ENOENT}},
        {"a FIFO with no writer", strFifo, {-1, false, ESPIPE}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        bool bHung = false;
        const OPENED opened = OpenBounded(c.strPath, bHung);
        EXPECT_FALSE(bHung) << "the open waited for a writer";
        EXPECT_EQ(opened.nSize, c.expected.nSize);
        EXPECT_EQ(opened.bStream, c.expected.bStream);
        EXPECT_EQ(opened.nError, c.expected.nError);
    }
    ::unlink(strFifo.c_str());
}
