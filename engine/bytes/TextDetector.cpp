#include "TextDetector.h"

#include <unistd.h>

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

// What bytes hold: none above 127, all in valid UTF-8, or some not. nCut gets the bytes of a
// sequence their end cut.
enum class HIGH { NONE, UTF8, OTHER };

HIGH Classify(const unsigned char* p, std::size_t n, std::size_t& nCut)
{
    nCut = 0;
    HIGH high = HIGH::NONE;
    for (std::size_t i = 0; i < n;) {
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int nLen = SequenceLength(p + i, n - i);
        if (nLen == 0)
            return HIGH::OTHER;
        if (nLen < 0) {
            nCut = n - i;
            return high == HIGH::NONE ? HIGH::UTF8 : high;
        }
        high = HIGH::UTF8;
        i += static_cast<std::size_t>(nLen);
    }
    return high;
}

}  // namespace

TEXT_FORMAT CTextDetector::FromBytes(std::string_view bytes, bool bWhole)
{
    std::size_t nCut = 0;
    const HIGH high = Classify(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nCut);
    if (high == HIGH::NONE)
        return TEXT_FORMAT::ASCII;
    return high == HIGH::UTF8 && !(bWhole && nCut > 0) ? TEXT_FORMAT::UTF8 : TEXT_FORMAT::WINDOWS_1252;
}

namespace {

// Samples up to nLimit bytes from the start of a file through read(p, n, nErrno), which returns
// the bytes it read (fewer than n only at the end or on an error, which sets nErrno).
template <class Read>
CTextDetector::RESULT Sample(Read read, std::size_t nLimit)
{
    CTextDetector::RESULT result;
    std::vector<unsigned char> buffer(READ_BYTES + 4);
    std::size_t nHeld = 0, nTotal = 0;  // nHeld: bytes of a cut sequence carried to the next read
    HIGH seen = HIGH::NONE;
    while (nTotal < nLimit && seen != HIGH::OTHER) {
        const std::size_t nWant = std::min(READ_BYTES, nLimit - nTotal);
        const std::size_t nRead = read(buffer.data() + nHeld, nWant, result.nReadErrno);
        nTotal += nRead;
        std::size_t nCut = 0;
        const HIGH high = Classify(buffer.data(), nHeld + nRead, nCut);
        if (high != HIGH::NONE)
            seen = high;
        if (nRead < nWant) {
            if (nCut > 0 && result.nReadErrno == 0)
                seen = HIGH::OTHER;  // the file ends inside a sequence
            break;
        }
        std::memmove(buffer.data(), buffer.data() + nHeld + nRead - nCut, nCut);
        nHeld = nCut;
    }
    if (result.nReadErrno == 0)
        result.format = seen == HIGH::NONE ? TEXT_FORMAT::ASCII
                                           : (seen == HIGH::UTF8 ? TEXT_FORMAT::UTF8 : TEXT_FORMAT::WINDOWS_1252);
    return result;
}

}  // namespace

CTextDetector::RESULT CTextDetector::FromStream(FILE* pFile, std::size_t nLimit)
{
    if (CImportStart::Seek(pFile, 0) != 0) {
        RESULT result;
        result.nReadErrno = errno != 0 ? errno : EIO;
        return result;
    }
    const RESULT result = Sample(
        [pFile](unsigned char* p, std::size_t n, int& nErrno) {
            const std::size_t nRead = std::fread(p, 1, n, pFile);
            if (std::ferror(pFile))
                nErrno = errno != 0 ? errno : EIO;
            return nRead;
        },
        nLimit);
    std::clearerr(pFile);
    CImportStart::Seek(pFile, 0);
    return result;
}

CTextDetector::RESULT CTextDetector::FromDescriptor(int fd, int64_t nStart, std::size_t nLimit)
{
    off_t nOffset = static_cast<off_t>(nStart);
    return Sample(
        [fd, &nOffset](unsigned char* p, std::size_t n, int& nErrno) {
            std::size_t nGot = 0;
            while (nGot < n) {
                const ssize_t nRead = ::pread(fd, p + nGot, n - nGot, nOffset);
                if (nRead < 0 && errno == EINTR)
                    continue;
                if (nRead <= 0) {
                    if (nRead < 0)
                        nErrno = errno != 0 ? errno : EIO;
                    break;
                }
                nGot += static_cast<std::size_t>(nRead);
                nOffset += nRead;
            }
            return nGot;
        },
        nLimit);
}
