/*
 * Derives an output name from the import path and opens output files. CreateDerived claims a new
 * name and never opens an existing file, while OpenTyped empties what it opens. A caller that must
 * spare the import file therefore has to ask IsSameFile before OpenTyped.
 */
#include "OutputName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// lstat looks at a link itself, so one that leads nowhere still counts as taken.
bool COutputName::IsTaken(const std::string& strPath)
{
    struct stat st;
    return ::lstat(strPath.c_str(), &st) == 0;
}

FILE* COutputName::CreateDerived(const std::string& strImportPath, std::string& strPath)
{
    const std::string strBase = DeriveBase(strImportPath);
    strPath = strBase;
    for (long long nCounter = 0;; ++nCounter) {
        // O_EXCL tests for the name and creates the file in one step, so two runs at once cannot
        // get the same name.
        const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FILE* pOut = ::fdopen(fd, "wb");
            if (!pOut) {
                // close and unlink may change errno, and the caller needs the reason fdopen
                // failed.
                const int nError = errno;
                ::close(fd);
                ::unlink(strPath.c_str());
                errno = nError;
            }
            return pOut;
        }
        if (errno != EEXIST)
            return nullptr;
        strPath = strBase + std::to_string(nCounter);
    }
}

FILE* COutputName::OpenTyped(const std::string& strPath, bool bWait)
{
    if (bWait)
        return std::fopen(strPath.c_str(), "wb");
    // Opening a named pipe for writing waits until a reader comes; with O_NONBLOCK it fails at
    // once.
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    // The flag was for the opening only: later writes should wait for a slow reader, not fail.
    FILE* pOut = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!pOut) {
        const int nError = errno;
        ::close(fd);
        errno = nError;
    }
    return pOut;
}

std::string COutputName::DeriveBase(const std::string& strImportPath)
{
    const std::size_t nSlash = strImportPath.rfind('/');
    const std::size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    // The search starts after the last slash, so dots in directory names do not count. A name
    // starting with a dot is cut to nothing: "/home/.list" gives "/home/.qf".
    const std::size_t nDot = strImportPath.find('.', nNameStart);
    return strImportPath.substr(0, nDot) + ".qf";
}

bool COutputName::IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    struct stat a, b;
    if (::stat(strPathA.c_str(), &a) != 0 || ::stat(strPathB.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool COutputName::IsSameFile(FILE* pStream, const std::string& strPath)
{
    struct stat a, b;
    if (::fstat(::fileno(pStream), &a) != 0 || ::stat(strPath.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
