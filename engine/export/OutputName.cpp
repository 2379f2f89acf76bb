/*
 * Opens the output stream under a derived or a typed name. CreateDerived starts from DeriveBase
 * and tries numbered names until an exclusive create succeeds; OpenTyped opens the name given,
 * locks a regular file and only then empties it. Both return a stream that owns the descriptor, or
 * null with the cause in errno.
 */
#include "OutputName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
        const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);  // new, so free: held against a typed run onto it
            FILE* pOut = ::fdopen(fd, "wb");
            if (!pOut) {
                // close and unlink may overwrite errno, so the cause is saved first.
                const int nError = errno;
                ::close(fd);
                ::unlink(strPath.c_str());
                errno = nError;
            }
            return pOut;
        }
        if (errno != EEXIST)
            return nullptr;
        // The counter goes onto the base, not the last name tried: list.qf, list.qf0, list.qf1.
        strPath = strBase + std::to_string(nCounter);
    }
}

FILE* COutputName::OpenTyped(const std::string& strPath, bool bWait, bool bCreate)
{
    // A file this call creates is removed again if it cannot be made ready to write.
    const int nFlags = O_WRONLY | O_CLOEXEC | (bWait ? 0 : O_NONBLOCK);
    // The exclusive try tells whether this call made the file; after the fallback below bCreated
    // stays false, so a file that already stood there is not unlinked on failure.
    int fd = bCreate ? ::open(strPath.c_str(), nFlags | O_CREAT | O_EXCL, 0666) : -1;
    const bool bCreated = fd >= 0;
    if (!bCreate)
        fd = ::open(strPath.c_str(), nFlags);
    else if (fd < 0 && errno == EEXIST)
        fd = ::open(strPath.c_str(), nFlags | O_CREAT, 0666);
    if (fd < 0)
        return nullptr;
    int nError = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        nError = errno;
    else if (S_ISREG(info.st_mode)) {
        // Cut only once no other run writes the file: two runs at once would mix their documents.
        // A file system without locks is written as before.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            nError = EWOULDBLOCK;
        else if (::ftruncate(fd, 0) != 0)
            nError = errno;
    }
    // Only the open had to be non-blocking; left set, the flag would make later writes to a full
    // pipe fail with EAGAIN.
    if (nError == 0 && !bWait) {
        const int nNow = ::fcntl(fd, F_GETFL);
        if (nNow < 0 || ::fcntl(fd, F_SETFL, nNow & ~O_NONBLOCK) != 0)
            nError = errno;
    }
    FILE* pOut = nError == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!pOut) {
        if (nError == 0)
            nError = errno;
        ::close(fd);
        if (bCreated)
            ::unlink(strPath.c_str());
        errno = nError;
    }
    return pOut;
}

std::string COutputName::DeriveBase(const std::string& strImportPath)
{
    const std::size_t nSlash = strImportPath.rfind('/');
    const std::size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    // Searching from the name skips dots in directories: in "/home/a.b/list.tar.gz" the name
    // starts at 10 and the dot is at 14, giving "/home/a.b/list.qf". Without a dot, npos makes
    // substr keep the whole path.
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
