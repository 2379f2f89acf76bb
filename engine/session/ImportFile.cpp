#include "ImportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ImportStart.h"
#include "ImportText.h"

namespace {

// Takes O_NONBLOCK off fd, leaving its other flags as they are; false with errno set.
bool ClearNonBlocking(int fd)
{
    const int nFlags = ::fcntl(fd, F_GETFL);
    return nFlags >= 0 && ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) == 0;
}

// fopen(strPath, "rb") that never waits: a FIFO without a writer would block the open until one
// came. The stream reads blocking as usual; a folder is refused with EISDIR.
FILE* OpenForRead(const std::string& strPath)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    int nError = 0;
    if (::fstat(fd, &info) != 0)
        nError = errno;
    else if (S_ISDIR(info.st_mode))
        nError = EISDIR;  // opens on Linux, but holds no bytes to read
    else if (!ClearNonBlocking(fd))
        nError = errno;
    FILE* pFile = nError == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!pFile) {
        if (nError == 0)
            nError = errno;
        ::close(fd);
        errno = nError;
    }
    return pFile;
}

}  // namespace

long CImportFile::Open(const std::string& strPath, FILE*& pFile, int& nError, const TraceFn& trace, int64_t nStart)
{
    pFile = OpenForRead(strPath);
    if (!pFile) {
        nError = errno;
        trace("Import File not found");
        return -1;
    }
    nError = 0;
    trace("File Opened For Read");
    // A pipe or device cannot tell its size; a seek that fails on a file is an error, not empty.
    long nSize = std::fseek(pFile, 0, SEEK_END) == 0 ? std::ftell(pFile) : -1;
    if (nSize >= 0 && std::fseek(pFile, 0, SEEK_SET) != 0)
        nSize = -1;
    if (nSize < 0)
        nError = errno;
    // A UTF-8 file is read past its byte-order mark; a file in UTF-16 through its decoded copy.
    if (nSize >= 1)
        pFile = CImportText::Open(pFile, nSize, nError);
    if (!pFile)
        return -1;
    if (nStart > 0 && nSize >= 1)
        nSize = Skip(pFile, nSize, nStart, nError);
    if (nSize < 1) {
        CImportStart::Close(pFile);
        pFile = nullptr;
    }
    return nSize;
}

long CImportFile::Skip(FILE* pFile, long nSize, int64_t nStart, int& nError)
{
    if (nSize <= nStart)
        return 0;
    const int64_t nFrom = CImportStart::Of(pFile) + nStart;  // past a mark the text skips
    if (::fseeko(pFile, static_cast<off_t>(nFrom), SEEK_SET) != 0) {
        nError = errno;
        return -1;
    }
    CImportStart::Set(pFile, nFrom);
    return static_cast<long>(nSize - nStart);
}

long CImportFile::Measure(const std::string& strPath, int& nError, int64_t nStart)
{
    FILE* pFile = nullptr;
    const long nSize = Open(strPath, pFile, nError, [](const char*) {}, nStart);
    if (pFile)
        CImportStart::Close(pFile);
    return nSize;
}
