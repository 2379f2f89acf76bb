#include "HeadingRecord.h"

#include <cstring>
#include <vector>

long long CHeadingRecord::NextRecordOffset(FILE* pFile, const char* pszRecordDelim)
{
    const std::size_t nDelim = std::strlen(pszRecordDelim);
    if (nDelim == 0)
        return -1;
    if (std::fseek(pFile, 0, SEEK_SET) != 0)
        return READ_FAILED;
    constexpr std::size_t CHUNK = 64 * 1024;
    std::vector<char> buffer(CHUNK + nDelim);
    std::size_t nLen = 0;     // bytes in the buffer
    long long nBase = 0;      // file offset of buffer[0]
    bool bQuoted = false, bEnd = false;
    for (;;) {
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
                const long long nNext = nBase + static_cast<long long>(i + nDelim);
                const long long nSize = std::fseek(pFile, 0, SEEK_END) == 0 ? std::ftell(pFile) : -1;
                if (nSize < 0)
                    return READ_FAILED;
                return nNext < nSize ? nNext : -1;
            }
        }
        if (bEnd)
            return -1;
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
