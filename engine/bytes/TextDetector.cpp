#include "TextDetector.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ImportStart.h"

namespace {

constexpr std::size_t READ_BYTES = std::size_t{1} << 20;

bool IsContinuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence at p[0] (a byte above 127), 0 when it is not valid, or
// -1 when n bytes end inside it.
int SequenceLength(const unsigned char* p, std::size_t n)
{
    const unsigned char c = p[0];
    int nLen = 0;
    unsigned char nLow = 0x80, nHigh = 0xbf;  // the bounds of the second byte
    if (c >= 0xc2 && c <= 0xdf)
        nLen = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        nLen = 3;
        nLow = c == 0xe0 ? 0xa0 : 0x80;
        nHigh = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        nLen = 4;
        nLow = c == 0xf0 ? 0x90 : 0x80;
        nHigh = c == 0xf4 ? 0x8f : 0xbf;
    } else
        return 0;
    for (int k = 1; k < nLen; ++k) {
        if (static_cast<std::size_t>(k) >= n)
            return -1;
        if (k == 1 ? (p[1] < nLow || p[1] > nHigh) : !IsContinuation(p[k]))
            return 0;
    }
    return nLen;
}

// The bytes before the first above 127 at p (n when none), eight at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ull) != 0)
            break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// Adds what n bytes at p hold to tally; returns the bytes of a sequence their end cut (0 when
// none), which are not counted.
std::size_t Count(const unsigned char* p, std::size_t n, CTextDetector::TALLY& tally)
{
    for (std::size_t i = AsciiRun(p, n); i < n; i += AsciiRun(p + i, n - i)) {
        const int nLen = SequenceLength(p + i, n - i);
        if (nLen < 0)
            return n - i;
        if (nLen == 0) {
            ++tally.nInvalid;
            ++i;
        } else {
            ++tally.nValid;
            i += static_cast<std::size_t>(nLen);
        }
    }
    return 0;
}

// Reads up to n bytes at nOffset; the count (fewer only at the end or on an error, which sets
// nErrno).
std::size_t ReadAt(int fd, unsigned char* p, std::size_t n, int64_t nOffset, int& nErrno)
{
    std::size_t nGot = 0;
    while (nGot < n) {
        const ssize_t nRead = ::pread(fd, p + nGot, n - nGot, static_cast<off_t>(nOffset) + static_cast<off_t>(nGot));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0) {
            if (nRead < 0)
                nErrno = errno != 0 ? errno : EIO;
            break;
        }
        nGot += static_cast<std::size_t>(nRead);
    }
    return nGot;
}

// The offset of the first byte above 127 from nStart within nLimit bytes; -1 when none (or on
// a read error, which sets nErrno).
int64_t FirstHigh(int fd, int64_t nStart, std::size_t nLimit, int& nErrno)
{
    std::vector<unsigned char> buffer(READ_BYTES);
    for (std::size_t nDone = 0; nDone < nLimit;) {
        const std::size_t nWant = std::min(READ_BYTES, nLimit - nDone);
        const std::size_t nRead = ReadAt(fd, buffer.data(), nWant, nStart + static_cast<int64_t>(nDone), nErrno);
        if (const std::size_t nAscii = AsciiRun(buffer.data(), nRead); nAscii < nRead)
            return nStart + static_cast<int64_t>(nDone + nAscii);
        if (nRead < nWant)
            break;
        nDone += nRead;
    }
    return -1;
}

// The tally of a window from nFrom: read until it holds ENOUGH, WINDOW_BYTES are read, or the
// file ends (where a cut sequence counts as a stray byte).
CTextDetector::TALLY Window(int fd, int64_t nFrom, int& nErrno)
{
    CTextDetector::TALLY tally;
    std::vector<unsigned char> buffer(READ_BYTES + 4);
    std::size_t nHeld = 0, nTotal = 0;
    while (nTotal < CTextDetector::WINDOW_BYTES && tally.nValid + tally.nInvalid < CTextDetector::ENOUGH) {
        const std::size_t nRead = ReadAt(fd, buffer.data() + nHeld, READ_BYTES, nFrom + static_cast<int64_t>(nTotal), nErrno);
        nTotal += nRead;
        const std::size_t nCut = Count(buffer.data(), nHeld + nRead, tally);
        if (nRead < READ_BYTES) {
            tally.nInvalid += nCut > 0 && nErrno == 0;
            break;
        }
        std::memmove(buffer.data(), buffer.data() + nHeld + nRead - nCut, nCut);
        nHeld = nCut;
    }
    return tally;
}

}  // namespace

TEXT_FORMAT CTextDetector::TALLY::Format() const
{
    if (nValid + nInvalid == 0)
        return TEXT_FORMAT::ASCII;
    return nValid > nInvalid ? TEXT_FORMAT::UTF8 : TEXT_FORMAT::WINDOWS_1252;
}

TEXT_FORMAT CTextDetector::FromBytes(std::string_view bytes, bool bWhole)
{
    TALLY tally;
    const std::size_t nCut = Count(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), tally);
    if (nCut > 0)
        ++(bWhole ? tally.nInvalid : tally.nValid);
    return tally.Format();
}

CTextDetector::RESULT CTextDetector::FromStream(FILE* pFile, std::size_t nLimit)
{
    RESULT result = FromDescriptor(::fileno(pFile), CImportStart::Of(pFile), nLimit);
    std::clearerr(pFile);
    if (CImportStart::Seek(pFile, 0) != 0 && result.nReadErrno == 0) {
        result.nReadErrno = errno != 0 ? errno : EIO;
        result.format = TEXT_FORMAT::ASCII;
    }
    return result;
}

CTextDetector::RESULT CTextDetector::FromDescriptor(int fd, int64_t nStart, std::size_t nLimit)
{
    RESULT result;
    const int64_t nFirst = FirstHigh(fd, nStart, nLimit, result.nReadErrno);
    const TALLY tally = nFirst >= 0 && result.nReadErrno == 0 ? Window(fd, nFirst, result.nReadErrno) : TALLY{};
    if (result.nReadErrno == 0)
        result.format = tally.Format();
    return result;
}
