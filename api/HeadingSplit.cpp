/*
 * Cuts an import file in two at the offset CHeadingRecord finds: the bytes before it go to one
 * temporary file and the remainder to a second, through one stream and one buffer. The second copy
 * does no seek of its own, so it must run right after the first, which leaves the stream at the
 * cut. The paths handed out are /proc/self/fd names, which lead to the temporaries only while this
 * object holds their descriptors open. They are set only once both copies succeeded.
 */
#include "HeadingSplit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HeadingRecord.h"
#include "ImportText.h"

namespace {

constexpr std::size_t COPY_BUFFER = std::size_t{1} << 20;

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

bool WriteAll(int fd, const char* p, std::size_t n)
{
    // A write may take fewer bytes than asked, so the loop goes on from the first byte not yet
    // written.
    while (n > 0) {
        const ssize_t nDone = ::write(fd, p, n);
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0)
            return false;
        p += nDone;
        n -= static_cast<std::size_t>(nDone);
    }
    return true;
}

// Copies nCount bytes of pFile (all up to its end when negative) to fd; false when a read or a
// write failed or the file ended first (errno set for a failed write).
bool CopyTo(FILE* pFile, int fd, long long nCount, std::string& buffer)
{
    while (nCount != 0) {
        // The sign is tested first, because a negative count cast to unsigned would look huge. A
        // count of 1500000 is read as 1048576 bytes and then 451424.
        const std::size_t nWant = nCount < 0 || static_cast<unsigned long long>(nCount) > buffer.size()
                                      ? buffer.size() : static_cast<std::size_t>(nCount);
        const std::size_t nRead = std::fread(buffer.data(), 1, nWant, pFile);
        if (nRead > 0 && !WriteAll(fd, buffer.data(), nRead))
            return false;
        if (nCount > 0)
            nCount -= static_cast<long long>(nRead);
        // A short read means end of file or an error. The end completes a copy of everything, but
        // leaves a counted copy without bytes it was promised.
        if (nRead < nWant)
            return nCount < 0 && !std::ferror(pFile);
    }
    return true;
}

}  // namespace

CHeadingSplit::~CHeadingSplit()
{
    for (const int fd : m_temporaries)
        ::close(fd);
}

bool CHeadingSplit::Split(const std::string& strPath, const std::string& strName, const char* pszRecordDelim,
                          std::string& strError)
{
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (!pFile) {
        strError = "cannot open import file " + Quoted(strName) + ": " + std::strerror(errno);
        return false;
    }
    const long long nNext = CHeadingRecord::NextRecordOffset(pFile, pszRecordDelim);
    bool bDone = false;
    if (nNext == CHeadingRecord::READ_FAILED) {
        strError = "read error on " + Quoted(strName) + ": " + std::strerror(errno);
    } else if (nNext < 0) {
        strError = "import file " + Quoted(strName) + " holds no record after its headings";
    } else {
        std::string buffer(COPY_BUFFER, '\0');
        // Cleared so that a failed read that sets no errno is reported as EIO below, not with a
        // stale reason.
        errno = 0;
        const bool bRewound = std::fseek(pFile, 0, SEEK_SET) == 0;
        // Each step runs only if the one before it succeeded; -1 or false passes down the chain to
        // bDone.
        const int fdHeading = bRewound ? NewTemporary(strError) : -1;
        const bool bHeading = fdHeading >= 0 && CopyTo(pFile, fdHeading, nNext, buffer);
        const int fdRest = bHeading ? NewTemporary(strError) : -1;
        bDone = fdRest >= 0 && CopyTo(pFile, fdRest, -1, buffer);
        if (bDone) {
            m_strHeadingPath = FdPath(fdHeading);
            m_strRestPath = FdPath(fdRest);
        } else if (strError.empty() && (!bRewound || std::ferror(pFile))) {
            strError = "read error on " + Quoted(strName) + ": " + std::strerror(errno ? errno : EIO);
        } else if (strError.empty() && std::feof(pFile)) {  // cut since its headings were found
            strError = "import file " + Quoted(strName) + " changed while it was read";
        } else if (strError.empty()) {
            strError = "cannot copy " + Quoted(strName) + " to a temporary file: " + std::strerror(errno);
        }
    }
    std::fclose(pFile);
    return bDone;
}

int CHeadingSplit::NewTemporary(std::string& strError)
{
    const int fd = CImportText::NewTemporary(strError);
    // Recorded at once, so the destructor closes it even when a later step of Split fails.
    if (fd >= 0)
        m_temporaries.push_back(fd);
    return fd;
}
