/*
 * Finds the byte offsets of the heading record and of the records after it, and serves the heading
 * record as a stream of its own. Split opens the import, has NextRecordOffset scan for the
 * delimiters, and keeps a duplicate descriptor with the offsets; it must succeed before OpenRecord
 * can give a stream. Each such stream has its own descriptor and byte range in a RECORD_COOKIE,
 * which ReadRecord and CloseRecord work on. StartAfter runs the same scan for a path and keeps
 * nothing.
 */
#include "HeadingRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ImportFile.h"
#include "ImportStart.h"

namespace {

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

// A stream over bytes [nAt, nEnd) of the file open at fd, which it owns.
struct RECORD_COOKIE {
    int fd = -1;
    int64_t nAt = 0, nEnd = 0;
};

ssize_t ReadRecord(void* pCookie, char* p, std::size_t n)
{
    RECORD_COOKIE& cookie = *static_cast<RECORD_COOKIE*>(pCookie);
    // Clipping to the range makes the record's end look like the end of a file: once nAt reaches
    // nEnd, n is 0 and so is the result.
    n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(n), cookie.nEnd - cookie.nAt));
    for (;;) {
        // Duplicated descriptors share one file position. pread leaves it alone, so several record
        // streams can be read side by side.
        const ssize_t nGot = n == 0 ? 0 : ::pread(cookie.fd, p, n, static_cast<off_t>(cookie.nAt));
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot > 0)
            cookie.nAt += nGot;
        return nGot;
    }
}

// Frees the cookie even when close fails, so it may run only once for each cookie.
int CloseRecord(void* pCookie)
{
    RECORD_COOKIE* pRecord = static_cast<RECORD_COOKIE*>(pCookie);
    const int nResult = ::close(pRecord->fd);
    delete pRecord;
    return nResult;
}

}  // namespace

CHeadingRecord::~CHeadingRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CHeadingRecord::Split(const std::string& strPath, const std::string& strName, const char* pszRecordDelim,
                           std::string& strError, int64_t nSkip, bool bHeadings)
{
    FILE* pFile = nullptr;
    int nError = 0;
    const long nSize = CImportFile::Open(strPath, pFile, nError, [](const char*) {});
    if (!pFile) {
        // An empty file and a failed open both come back without a stream; only the size tells
        // them apart.
        strError = nSize == 0 ? "import file " + Quoted(strName) + " is empty"
                              : "cannot open import file " + Quoted(strName) + ": " + std::strerror(nError);
        return false;
    }
    // Cleared so that an older value is not reported; a failure that sets none becomes EIO below.
    errno = 0;
    // With one record skipped in "x\nname,age\nAnn,3\n", nHeading is 2 and nNext is 11, so the
    // heading record is bytes 2 to 10. A negative nHeading is passed on as nNext, to be reported
    // below.
    const long long nHeading = nSkip > 0 && bHeadings ? NextRecordOffset(pFile, pszRecordDelim, nSkip) : 0;
    const long long nNext = nHeading < 0 ? nHeading : NextRecordOffset(pFile, pszRecordDelim, nSkip + (bHeadings ? 1 : 0));
    // Closing the stream closes its descriptor too; the duplicate keeps the same open file for
    // OpenRecord.
    const int fd = nNext >= 0 ? ::fcntl(::fileno(pFile), F_DUPFD_CLOEXEC, 0) : -1;
    const int64_t nText = CImportStart::Of(pFile);
    // Taken before the stream is closed, as closing may change errno.
    nError = errno != 0 ? errno : EIO;
    CImportStart::Close(pFile);
    if (nNext == READ_FAILED)
        strError = "read error on " + Quoted(strName) + ": " + std::strerror(nError);
    else if (nNext < 0 && bHeadings)
        strError = "import file " + Quoted(strName) + " holds no record after its headings";
    else if (nNext < 0)
        strError = "import file " + Quoted(strName) + " holds no record after the " + std::to_string(nSkip) +
                   " records skipped";
    else if (fd < 0)
        strError = "cannot open import file " + Quoted(strName) + ": " + std::strerror(nError);
    // The members change only after this point, so a failed Split leaves an earlier result usable.
    if (fd < 0)
        return false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_nText = nText;
    m_nHeading = bHeadings ? nHeading : nNext;  // without headings the heading record is empty
    m_nStart = nNext;
    return true;
}

FILE* CHeadingRecord::OpenRecord() const
{
    // The stream gets a descriptor of its own, so closing it leaves m_fd open for further calls,
    // and a later Split does not disturb it.
    const int fd = m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (m_fd < 0)
        errno = EBADF;
    if (fd < 0)
        return nullptr;
    auto* pCookie = new RECORD_COOKIE{fd, m_nText + m_nHeading, m_nText + m_nStart};
    // On success the stream owns the cookie and fclose releases it through CloseRecord; on failure
    // it must be released here, with errno kept for the caller.
    FILE* pFile = ::fopencookie(pCookie, "rb", {ReadRecord, nullptr, nullptr, CloseRecord});
    if (!pFile) {
        const int nError = errno;
        CloseRecord(pCookie);
        errno = nError;
    }
    return pFile;
}

long long CHeadingRecord::StartAfter(const std::string& strPath, const char* pszRecordDelim, int64_t nRecords,
                                     int& nError)
{
    if (nRecords <= 0)
        return 0;
    FILE* pFile = nullptr;
    CImportFile::Open(strPath, pFile, nError, [](const char*) {});
    if (!pFile) {
        // An empty file gives no stream and no errno, so ENODATA serves as the reason that goes
        // with READ_FAILED.
        nError = nError != 0 ? nError : ENODATA;
        return READ_FAILED;
    }
    errno = 0;
    const long long nStart = NextRecordOffset(pFile, pszRecordDelim, nRecords);
    nError = nStart == READ_FAILED ? (errno != 0 ? errno : EIO) : 0;
    CImportStart::Close(pFile);
    return nStart;
}

long long CHeadingRecord::NextRecordOffset(FILE* pFile, const char* pszRecordDelim, int64_t nRecords)
{
    if (nRecords <= 0)
        return 0;
    const std::size_t nDelim = std::strlen(pszRecordDelim);
    if (nDelim == 0)
        return -1;
    if (CImportStart::Seek(pFile, 0) != 0)
        return READ_FAILED;
    constexpr std::size_t CHUNK = 64 * 1024;
    // The extra nDelim bytes leave room for a full chunk behind the tail carried over from the
    // last round.
    std::vector<char> buffer(CHUNK + nDelim);
    std::size_t nLen = 0;     // bytes in the buffer
    long long nBase = 0;      // file offset of buffer[0]
    bool bQuoted = false, bEnd = false;
    for (;;) {
        // Fills up until one whole delimiter could fit, or until a read brings nothing.
        if (!bEnd && nLen < nDelim) {
            const std::size_t nRead = std::fread(buffer.data() + nLen, 1, buffer.size() - nLen, pFile);
            bEnd = nRead == 0;
            nLen += nRead;
            if (std::ferror(pFile))  // also after a short read that got some bytes
                return READ_FAILED;
            continue;
        }
        if (nLen == 0)
            return -1;
        // Bytes at i can be classified while a whole delimiter fits behind them, or at the end.
        std::size_t i = 0;
        for (; i < nLen && (bEnd || i + nDelim <= nLen); ++i) {
            const char c = buffer[i];
            if (c == '"') {
                bQuoted = !bQuoted;
            } else if (!bQuoted && c == pszRecordDelim[0] && i + nDelim <= nLen &&
                       std::memcmp(buffer.data() + i, pszRecordDelim, nDelim) == 0) {
                if (--nRecords > 0) {
                    // Together with the loop's ++i this lands just behind the delimiter: for a
                    // two-byte one at 5, i goes to 6 and then 7.
                    i += nDelim - 1;  // the next record starts after this delimiter
                    continue;
                }
                const long long nNext = nBase + static_cast<long long>(i + nDelim);
                const long long nEnd = std::fseek(pFile, 0, SEEK_END) == 0 ? std::ftell(pFile) : -1;
                if (nEnd < 0)
                    return READ_FAILED;
                // If the stream holds just "a\n", nNext is 2 and no byte follows, so the result is
                // -1.
                return nNext < CImportStart::SizeOf(pFile, nEnd) ? nNext : -1;
            }
        }
        if (bEnd)
            return -1;
        // Fewer than nDelim bytes are left, perhaps the front of a delimiter cut by the chunk's
        // end. They move to the front, and nBase grows by the bytes dropped, so that nBase + i
        // stays the offset in the text.
        std::memmove(buffer.data(), buffer.data() + i, nLen - i);
        nBase += static_cast<long long>(i);
        nLen -= i;
        const std::size_t nRead = std::fread(buffer.data() + nLen, 1, buffer.size() - nLen, pFile);
        if (std::ferror(pFile))
            return READ_FAILED;
        bEnd = nRead == 0;
        nLen += nRead;
    }
}
