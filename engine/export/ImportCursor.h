#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

#include "BulkBuffer.h"

// Reads an import stream forward from any offset through a buffer of its own, so several readers
// can walk one file: each refill seeks the stream to the offset it needs and reads a large piece.
// Bytes from a held offset on are kept across refills while they fit in half the buffer.
class CImportCursor {
public:
    // pFile is not owned and must be seekable; nBuffer bytes are read at a time.
    CImportCursor(FILE* pFile, std::size_t nBuffer);

    // Makes up to nNeed bytes from nPos readable; returns a pointer to nPos's byte and sets
    // nAvail to the bytes readable from there (fewer than nNeed only where the file ends; at
    // least 64 more bytes after them may be read, whatever they hold). Null after a read error,
    // or when the abandon check, asked before each read, returns true (GetErrno is then 0).
    const unsigned char* At(int64_t nPos, std::size_t nNeed, std::size_t& nAvail)
    {
        const int64_t nHeldEnd = m_nBase + static_cast<int64_t>(m_nLen);
        if (nPos >= m_nBase && nPos <= nHeldEnd &&
            (nHeldEnd - nPos >= static_cast<int64_t>(nNeed) || nHeldEnd >= m_nEnd)) {
            nAvail = static_cast<std::size_t>(nHeldEnd - nPos);
            return m_buffer.Bytes() + (nPos - m_nBase);
        }
        return AtRefilled(nPos, nNeed, nAvail);
    }
    void SetAbandonCheck(std::function<bool()> abandon) { m_abandon = std::move(abandon); }
    // Keeps the bytes from nPos on when the next refills can.
    void Hold(int64_t nPos) { m_nHold = nPos; }
    // The errno of the first failed read, 0 while none failed.
    int GetErrno() const { return m_nErrno; }
    // Where a read met the file's end, -1 while none did.
    int64_t GetEnd() const { return m_nEnd == INT64_MAX ? -1 : m_nEnd; }

    static constexpr std::size_t PAD = 64;

private:
    const unsigned char* AtRefilled(int64_t nPos, std::size_t nNeed, std::size_t& nAvail);
    bool Refill(int64_t nPos, std::size_t nNeed);

    FILE* m_pFile;
    CBulkBuffer m_buffer;
    int64_t m_nBase = 0;      // file offset of m_buffer[0]
    std::size_t m_nLen = 0;   // bytes held
    int64_t m_nHold = -1;
    int64_t m_nEnd = INT64_MAX;  // the file's end, once a read met it
    int m_nErrno = 0;
    std::function<bool()> m_abandon;
};
