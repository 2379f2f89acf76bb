#include "ImportText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "ImportStart.h"
#include "LetterModule.h"
#include "SheetFile.h"

namespace {

constexpr std::size_t COPY_BUFFER = 1 << 20;

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

struct FILE_KEY {
    uint64_t nDevice = 0, nInode = 0;
    int64_t nSize = 0, nModified = 0, nChanged = 0;
    bool operator==(const FILE_KEY&) const = default;
};

FILE_KEY KeyOf(const struct stat& info)
{
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size),
            Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// The copy kept for the last file decoded, and the copies that hold decoded UTF-16.
struct DECODED {
    std::recursive_mutex lock;
    FILE_KEY key;
    int fd = -1;
    std::string start;  // the file's first bytes
    std::set<std::pair<uint64_t, uint64_t>> fromUtf16;
    bool bSheet = false;                   // the copy is a spreadsheet's sheet
    std::string strSheet, strCopySheet;    // the sheet chosen; the one the copy holds
    std::vector<std::string> sheetNames;   // the copy's spreadsheet's sheets
    std::size_t nSheet = 0;                // the one copied
    std::string strSheetFailure;           // why the last spreadsheet met could not be read
};

// Closes the copy kept, which no longer counts as decoded text.
void Forget(DECODED& decoded)
{
    struct stat old {};
    if (decoded.fd >= 0 && ::fstat(decoded.fd, &old) == 0)
        decoded.fromUtf16.erase({static_cast<uint64_t>(old.st_dev), static_cast<uint64_t>(old.st_ino)});
    if (decoded.fd >= 0)
        ::close(decoded.fd);
    decoded.fd = -1;
}

DECODED& Decoded()
{
    static DECODED decoded;
    return decoded;
}

bool WriteAll(int fd, const char* p, std::size_t n)
{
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

// Reads up to n bytes at nAt; the count, or -1 with errno set.
ssize_t ReadAt(int fd, char* p, std::size_t n, off_t nAt)
{
    for (;;) {
        const ssize_t nGot = ::pread(fd, p, n, nAt);
        if (nGot >= 0 || errno != EINTR)
            return nGot;
    }
}

// Whether UTF-16 units (big-endian when bBig) decode as text: surrogates in pairs (one cut by
// the end allowed) and no control character but tab, line ends and form feed.
bool DecodesAsText(std::string_view units, bool bBig)
{
    const std::size_t nUnits = units.size() / 2;
    for (std::size_t k = 0; k < nUnits; ++k) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(units[i])); };
        const unsigned u = bBig ? byte(2 * k) << 8 | byte(2 * k + 1) : byte(2 * k + 1) << 8 | byte(2 * k);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            return false;
        if (u >= 0xdc00 && u <= 0xdfff)
            return false;  // a low surrogate alone
        if (u >= 0xd800 && u <= 0xdbff && k + 1 < nUnits) {
            const unsigned v = bBig ? byte(2 * k + 2) << 8 | byte(2 * k + 3) : byte(2 * k + 3) << 8 | byte(2 * k + 2);
            if (v < 0xdc00 || v > 0xdfff)
                return false;
            ++k;
        }
    }
    return true;
}

}  // namespace

IMPORT_ENCODING CImportText::Sniff(std::string_view start, std::size_t& nMark)
{
    nMark = 0;
    if (start.starts_with("\xef\xbb\xbf")) {
        nMark = 3;
        return IMPORT_ENCODING::UTF8_BOM;
    }
    if (start.starts_with("\xff\xfe") || start.starts_with("\xfe\xff")) {
        nMark = 2;
        return start[0] == '\xff' ? IMPORT_ENCODING::UTF16LE : IMPORT_ENCODING::UTF16BE;
    }
    // Without a mark: text of mostly ASCII letters, digits and delimiters has a NUL in the high
    // byte of most of its units, at one parity, and (nearly) never at the other.
    const std::size_t nUnits = std::min(start.size(), SNIFF_BYTES) / 2;
    std::size_t nZero[2] = {0, 0};
    for (std::size_t k = 0; k < nUnits; ++k) {
        const bool bLow = start[2 * k] == '\0', bHigh = start[2 * k + 1] == '\0';
        if (bLow && bHigh)
            return IMPORT_ENCODING::BYTES;  // U+0000 is no text
        nZero[0] += bLow;
        nZero[1] += bHigh;
    }
    // Half the units or more; the other parity's NULs rarer than one in 32 of them (a character
    // such as U+4E00 has one); and the units decode as text.
    for (const int nAt : {1, 0}) {
        const std::size_t nThis = nZero[nAt], nOther = nZero[1 - nAt];
        if (nThis >= 4 && nThis * 2 >= nUnits && nOther * 32 <= nThis && DecodesAsText(start.substr(0, 2 * nUnits), nAt == 0))
            return nAt == 1 ? IMPORT_ENCODING::UTF16LE : IMPORT_ENCODING::UTF16BE;
    }
    return IMPORT_ENCODING::BYTES;
}

FILE* CImportText::Open(FILE* pFile, long& nSize, int& nError)
{
    const int fd = ::fileno(pFile);
    struct stat info {};
    char start[SNIFF_BYTES];
    const ssize_t nRead = ::fstat(fd, &info) == 0 ? ReadAt(fd, start, sizeof start, 0) : -1;
    if (nRead < 0) {
        nError = errno;
        std::fclose(pFile);
        return nullptr;
    }
    std::size_t nMark = 0;
    const IMPORT_ENCODING stored = Sniff(std::string_view(start, static_cast<std::size_t>(nRead)), nMark);
    const std::string_view startRead(start, static_cast<std::size_t>(nRead));
    if (stored == IMPORT_ENCODING::BYTES && CSheetFile::Packaged(startRead) && CSheetFile::IsSheet(fd, ""))
        return SheetCopy(pFile, info, startRead, nSize, nError);
    if (stored == IMPORT_ENCODING::BYTES)
        return pFile;
    if (stored == IMPORT_ENCODING::UTF8_BOM)
        return SkipMark(pFile, static_cast<int64_t>(nMark), nSize, nError);
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    const FILE_KEY key = KeyOf(info);
    // The same file, unchanged by its times, size and first bytes, is read from the same copy:
    // a run that reopens its file then finds the stream it reads.
    if (decoded.fd < 0 || !(decoded.key == key) || decoded.start != std::string_view(start, static_cast<std::size_t>(nRead))) {
        IMPORT_ENCODING encoding = IMPORT_ENCODING::BYTES;
        std::string strError;
        const int fdCopy = DecodedCopy(fd, encoding, strError);
        if (fdCopy < 0 && !strError.empty()) {
            nError = errno != 0 ? errno : EIO;
            std::fclose(pFile);
            return nullptr;
        }
        if (fdCopy < 0)
            return pFile;  // no decoder in this build: read as bytes
        Forget(decoded);
        decoded.fd = fdCopy;
        decoded.bSheet = false;
        decoded.key = key;
        decoded.start.assign(start, static_cast<std::size_t>(nRead));
    }
    return ReadCopy(decoded.fd, pFile, nSize, nError);
}

FILE* CImportText::ReadCopy(int fdCopy, FILE* pFile, long& nSize, int& nError)
{
    // A description of its own: the copy's readers never move one another's position.
    const int fdRead = ::open(("/proc/self/fd/" + std::to_string(fdCopy)).c_str(), O_RDONLY | O_CLOEXEC);
    FILE* pCopy = fdRead >= 0 ? ::fdopen(fdRead, "rb") : nullptr;
    struct stat copy {};
    if (!pCopy || ::fstat(fdRead, &copy) != 0) {
        nError = errno != 0 ? errno : EIO;
        if (pCopy)
            std::fclose(pCopy);
        else if (fdRead >= 0)
            ::close(fdRead);
        std::fclose(pFile);
        return nullptr;
    }
    std::fclose(pFile);
    nSize = static_cast<long>(copy.st_size);
    return pCopy;
}

FILE* CImportText::SheetCopy(FILE* pFile, const struct stat& info, std::string_view start, long& nSize, int& nError)
{
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    const FILE_KEY key = KeyOf(info);
    if (decoded.fd < 0 || !(decoded.key == key) || decoded.start != start || !decoded.bSheet ||
        decoded.strCopySheet != decoded.strSheet) {
        std::vector<std::string> names;
        std::size_t nSheet = 0;
        SHEET_NOTICES notices;
        std::string strReason;
        int fdCopy = CSheetFile::DelimitedCopy(::fileno(pFile), decoded.strSheet, names, nSheet, notices, strReason);
        // A sheet chosen for an earlier file that this one lacks: its first sheet.
        if (fdCopy < 0 && !decoded.strSheet.empty() && !names.empty())
            fdCopy = CSheetFile::DelimitedCopy(::fileno(pFile), "", names, nSheet, notices, strReason);
        decoded.strSheetFailure = fdCopy < 0 ? strReason : "";
        if (fdCopy < 0) {
            nError = EINVAL;  // not a spreadsheet that can be read
            std::fclose(pFile);
            return nullptr;
        }
        Forget(decoded);
        decoded.fd = fdCopy;
        decoded.key = key;
        decoded.start.assign(start);
        decoded.bSheet = true;
        decoded.strCopySheet = decoded.strSheet;
        decoded.sheetNames = std::move(names);
        decoded.nSheet = nSheet;
    }
    return ReadCopy(decoded.fd, pFile, nSize, nError);
}

std::string CImportText::SheetFailure()
{
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    return decoded.strSheetFailure;
}

void CImportText::ChooseSheet(const std::string& strSheet)
{
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    decoded.strSheet = strSheet;
}

std::vector<std::string> CImportText::SheetNames(FILE* pFile, std::size_t& nSheet)
{
    struct stat info {}, copy {};
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    nSheet = decoded.nSheet;
    const bool bCopy = pFile && decoded.bSheet && decoded.fd >= 0 && ::fstat(::fileno(pFile), &info) == 0 &&
                       ::fstat(decoded.fd, &copy) == 0 && info.st_dev == copy.st_dev && info.st_ino == copy.st_ino;
    return bCopy ? decoded.sheetNames : std::vector<std::string>();
}

int CImportText::DecodedCopy(int fd, IMPORT_ENCODING& encoding, std::string& strError)
{
    char start[SNIFF_BYTES];
    const ssize_t nRead = ReadAt(fd, start, sizeof start, 0);
    if (nRead < 0) {
        strError = std::strerror(errno);
        return -1;
    }
    std::size_t nMark = 0;
    encoding = Sniff(std::string_view(start, static_cast<std::size_t>(nRead)), nMark);
    if (encoding == IMPORT_ENCODING::UTF8_BOM)
        return -1;  // read in place, past its mark
    if (encoding == IMPORT_ENCODING::BYTES || !CLetterModule::Get()) {
        encoding = IMPORT_ENCODING::BYTES;
        return -1;
    }
    const int fdCopy = NewTemporary(strError);
    if (fdCopy < 0)
        return -1;
    if (!CopyDecoded(fd, fdCopy, encoding, nMark, strError)) {
        const int nErrno = errno;
        ::close(fdCopy);
        errno = nErrno;
        return -1;
    }
    MarkFromUtf16(fdCopy);
    return fdCopy;
}

bool CImportText::CopyDecoded(int fdFrom, int fdTo, IMPORT_ENCODING encoding, std::size_t nMark,
                              std::string& strError)
{
    const CLetterModule* pModule = CLetterModule::Get();
    void* pWide = pModule->OpenWide(encoding == IMPORT_ENCODING::UTF16BE);
    if (!pWide) {
        strError = "cannot decode UTF-16";
        errno = EIO;
        return false;
    }
    std::string buffer(COPY_BUFFER, '\0'), out;
    off_t nAt = static_cast<off_t>(nMark);
    bool bDone = false, bFailed = false;
    while (!bDone && !bFailed) {
        const ssize_t nRead = ReadAt(fdFrom, buffer.data(), buffer.size(), nAt);
        if (nRead < 0) {
            strError = std::strerror(errno);
            bFailed = true;
            break;
        }
        nAt += nRead;
        bDone = nRead == 0;
        const std::string_view part(buffer.data(), static_cast<std::size_t>(nRead));
        out.clear();
        if (!pModule->FeedWide(pWide, part, bDone, out)) {
            strError = "cannot decode UTF-16";
            errno = EIO;
            bFailed = true;
        } else if (!WriteAll(fdTo, out.data(), out.size())) {
            strError = std::strerror(errno);
            bFailed = true;
        }
    }
    const int nErrno = errno;
    pModule->CloseWide(pWide);
    errno = nErrno;
    return !bFailed;
}

FILE* CImportText::SkipMark(FILE* pFile, int64_t nMark, long& nSize, int& nError)
{
    if (::fseeko(pFile, static_cast<off_t>(nMark), SEEK_SET) != 0) {
        nError = errno;
        std::fclose(pFile);
        return nullptr;
    }
    CImportStart::Set(pFile, nMark);
    nSize -= static_cast<long>(nMark);
    return pFile;
}

bool CImportText::FromUtf16(FILE* pFile)
{
    struct stat info {};
    if (!pFile || ::fstat(::fileno(pFile), &info) != 0)
        return false;
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    return decoded.fromUtf16.count({static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)}) > 0;
}

void CImportText::MarkFromUtf16(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    DECODED& decoded = Decoded();
    const std::lock_guard<std::recursive_mutex> hold(decoded.lock);
    decoded.fromUtf16.emplace(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino));
}

int CImportText::NewTemporary(std::string& strError)
{
    const char* pszDir = std::getenv("TMPDIR");
    const std::string strDir = pszDir && *pszDir ? pszDir : "/tmp";
    int fd = ::open(strDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string strPattern = strDir + "/qfconvert-XXXXXX";
        fd = ::mkostemp(strPattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(strPattern.c_str());
    }
    if (fd < 0)
        strError = "cannot create a temporary file in '" + strDir + "': " + std::strerror(errno);
    return fd;
}
