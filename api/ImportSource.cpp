/*
 * Turns what the caller named as the import into a path that can be opened again and again. Open
 * comes first, and when it leaves a stream, Copy must run before any step that opens m_strPath.
 * Copy, Decode and Sheet each write a temporary file where needed and point m_strPath at it, so
 * each works on what the step before left, while m_strName keeps the caller's name for messages.
 * The temporaries' descriptors stay open until the destructor, because the /proc/self/fd paths
 * depend on them.
 */
#include "ImportSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ImportText.h"
#include "SheetFile.h"

namespace {

constexpr std::size_t COPY_BUFFER = 1 << 20;

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

// Writes all n bytes; false with errno set on failure.
bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t nDone = ::write(fd, p, n);
        if (nDone < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += nDone;
        n -= static_cast<std::size_t>(nDone);
    }
    return true;
}

}  // namespace

CImportSource::~CImportSource()
{
    // Descriptor 0 belongs to the process, so only a stream that Open itself opened is closed; -1
    // means there is none.
    if (m_fdStream > STDIN_FILENO)
        ::close(m_fdStream);
    for (const int fd : m_temporaries)
        ::close(fd);
}

bool CImportSource::Open(const std::string& strImport, std::string& strError, const std::function<bool()>& cancel)
{
    m_strName = m_strPath = strImport;
    const std::string strWhat = "import file " + Quoted(strImport);
    // A FIFO's open waits for a writer; a signal that breaks into it is a cancel when the
    // caller says so, and is otherwise waited past.
    int fd = strImport == "-" ? STDIN_FILENO : ::open(strImport.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR) {
        if (cancel && cancel()) {
            m_bCancelled = true;
            strError = "cancelled";
            return false;
        }
        fd = ::open(strImport.c_str(), O_RDONLY | O_CLOEXEC);
    }
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        strError = "cannot open " + strWhat + ": " + std::strerror(strImport.empty() ? ENOENT : errno);
        return false;
    }
    // The identity is taken before any copy is made, so IsImportFile goes on comparing with the
    // caller's file after m_strPath has moved to a temporary.
    m_bKnown = true;
    m_nDev = info.st_dev;
    m_nIno = info.st_ino;
    // A regular file that cannot seek (ESPIPE) is read as a stream; a seek that fails otherwise
    // is the file's error.
    const bool bUnseekable = S_ISREG(info.st_mode) && ::lseek(fd, 0, SEEK_CUR) < 0;
    // errno is still the one lseek set on the line above. Standard input is exempt because it is
    // read as a stream whatever it is.
    if (bUnseekable && errno != ESPIPE && fd != STDIN_FILENO) {
        strError = "cannot open " + strWhat + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Standard input is streamed even when it is redirected from a regular file. This return skips
    // the size check below, so an empty stream is found only by Copy.
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || fd == STDIN_FILENO || bUnseekable) {
        m_fdStream = fd;
        return true;
    }
    ::close(fd);
    if (S_ISDIR(info.st_mode))
        strError = strWhat + " is a folder";
    else if (!S_ISREG(info.st_mode))
        strError = strWhat + " is not a regular file";
    else if (info.st_size == 0)
        strError = strWhat + " is empty";
    // The message doubles as the result here, as in Decode and Sheet: the caller must pass
    // strError in empty, or text left from before counts as a failure.
    return strError.empty();
}

bool CImportSource::Copy(std::string& strError, const std::function<bool()>& cancel)
{
    const int fdCopy = NewTemporary(strError);
    if (fdCopy < 0)
        return false;
    std::string buffer(COPY_BUFFER, '\0');
    off_t nTotal = 0;
    for (;;) {
        // Asked again after an interrupted read too, since the retry below returns to the top of
        // the loop; a signal can thus end a wait on a silent pipe.
        if (cancel && cancel()) {
            m_bCancelled = true;
            strError = "cancelled";
            return false;
        }
        const ssize_t nRead = ::read(m_fdStream, buffer.data(), buffer.size());
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            strError = "read error on " + Quoted(m_strName) + ": " + std::strerror(errno);
            return false;
        }
        if (nRead == 0)
            break;
        if (!WriteAll(fdCopy, buffer.data(), static_cast<std::size_t>(nRead))) {
            strError = "cannot copy " + Quoted(m_strName) + " to a temporary file: " + std::strerror(errno);
            return false;
        }
        nTotal += nRead;
    }
    // Reached only when the stream was read to its end. Setting -1 makes NeedsCopy false and keeps
    // the destructor from closing the same number twice.
    if (m_fdStream > STDIN_FILENO)
        ::close(m_fdStream);
    m_fdStream = -1;
    m_strPath = FdPath(fdCopy);
    if (nTotal == 0) {
        strError = "import file " + Quoted(m_strName) + " is empty";
        return false;
    }
    return true;
}

// There are three outcomes: a reason means failure, a descriptor means a decoded copy that
// replaces the path, and neither means the file is read where it stands.
bool CImportSource::Decode(std::string& strError)
{
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        strError = "cannot open import file " + Quoted(m_strName) + ": " + std::strerror(errno);
        return false;
    }
    IMPORT_ENCODING encoding = IMPORT_ENCODING::BYTES;
    std::string strReason;
    const int fdCopy = CImportText::DecodedCopy(fd, encoding, strReason);
    struct stat info {};
    // A UTF-8 file is read where it stands, past its mark: it needs text after the mark.
    const bool bMarkOnly = fdCopy < 0 && encoding == IMPORT_ENCODING::UTF8_BOM && ::fstat(fd, &info) == 0 &&
                           info.st_size <= static_cast<off_t>(CImportText::UTF8_MARK);
    ::close(fd);
    if (!strReason.empty())
        strError = "cannot decode import file " + Quoted(m_strName) + ": " + strReason;
    else if (bMarkOnly)
        strError = "import file " + Quoted(m_strName) + " is empty";
    if (fdCopy < 0)
        return strError.empty();
    m_temporaries.push_back(fdCopy);
    m_strPath = FdPath(fdCopy);
    m_bFromUtf16 = true;
    // The input had bytes, but decoding them left no text.
    if (::fstat(fdCopy, &info) == 0 && info.st_size == 0)
        strError = "import file " + Quoted(m_strName) + " is empty";
    return strError.empty();
}

bool CImportSource::Sheet(const std::string& strSheet, std::string& strError)
{
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        strError = "cannot open import file " + Quoted(m_strName) + ": " + std::strerror(errno);
        return false;
    }
    // For a file that is no spreadsheet, success depends on the request: with no sheet named it
    // stays as it is, while a named sheet is an error.
    if (!CSheetFile::IsSheet(fd, m_strName)) {
        ::close(fd);
        if (!strSheet.empty())
            strError = "import file " + Quoted(m_strName) + " is not a spreadsheet: it has no sheets to choose";
        return strSheet.empty();
    }
    std::string strReason;
    std::size_t nSheet = 0;
    const int fdCopy = CSheetFile::DelimitedCopy(fd, strSheet, m_sheetNames, nSheet, m_sheetNotices, strReason);
    ::close(fd);
    if (fdCopy < 0) {
        strError = "import file " + Quoted(m_strName) + " " + strReason;
        return false;
    }
    m_temporaries.push_back(fdCopy);
    m_strPath = FdPath(fdCopy);
    // The copy holds decoded text, so FromUtf16 answers true for a spreadsheet as well.
    m_bSheet = m_bFromUtf16 = true;
    struct stat info {};
    if (::fstat(fdCopy, &info) == 0 && info.st_size == 0)
        strError = "sheet " + Quoted(m_sheetNames[nSheet]) + " of import file " + Quoted(m_strName) + " is empty";
    return strError.empty();
}

bool CImportSource::SplitHeadings(const char* pszRecordDelim, std::string& strError, int64_t nSkip, bool bHeadings)
{
    // The offset found counts bytes of the current m_strPath, so this must follow Copy, Decode and
    // Sheet; a path changed later would leave Start pointing into another file.
    return m_heading.Split(m_strPath, m_strName, pszRecordDelim, strError, nSkip, bHeadings);
}

int CImportSource::NewTemporary(std::string& strError)
{
    const int fd = CImportText::NewTemporary(strError);
    if (fd >= 0)
        m_temporaries.push_back(fd);
    return fd;
}

// stat follows symbolic links, and hard links share an inode, so device and inode together match
// under another name. False until Open has found a file, and for a path that does not exist.
bool CImportSource::IsImportFile(const std::string& strPath) const
{
    struct stat info {};
    return m_bKnown && ::stat(strPath.c_str(), &info) == 0 && info.st_dev == m_nDev && info.st_ino == m_nIno;
}

std::string CImportSource::ForUser(std::string strMessage) const
{
    const std::string strPath = Quoted(m_strPath), strName = Quoted(m_strName);
    // The quotes are part of the search, so '/proc/self/fd/7' is not found inside
    // '/proc/self/fd/71'. The search resumes after the inserted name, which lets the loop end even
    // when path and name are equal, as for a regular file used where it stands.
    for (std::size_t n = strMessage.find(strPath); n != std::string::npos;
         n = strMessage.find(strPath, n + strName.size()))
        strMessage.replace(n, strPath.size(), strName);
    return strMessage;
}
