/*
 * Serves bytes by file offset from one window that slides along the file: m_nBase is the offset of
 * its first byte and m_nLen the count of bytes it holds. At answers from the window itself and
 * comes to AtRefilled when the window is too short. Refill then slides the window and reads until
 * the request is met or the file ends.
 */
#include "ImportCursor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ImportStart.h"

CImportCursor::CImportCursor(FILE* pFile, std::size_t nBuffer)
    : m_pFile(pFile), m_buffer(std::max<std::size_t>(nBuffer, 256) + PAD)
{
}

const unsigned char* CImportCursor::AtRefilled(int64_t nPos, std::size_t nNeed, std::size_t& nAvail)
{
    if (m_nErrno != 0 || (m_abandon && m_abandon()) || !Refill(nPos, nNeed))
        return nullptr;
    nAvail = static_cast<std::size_t>(m_nBase + static_cast<int64_t>(m_nLen) - nPos);
    return m_buffer.Bytes() + (nPos - m_nBase);
}

bool CImportCursor::Refill(int64_t nPos, std::size_t nNeed)
{
    const std::size_t nRoom = m_buffer.size() - PAD;
    const int64_t nHeldEnd = m_nBase + static_cast<int64_t>(m_nLen);
    int64_t nStart = nPos;
    if (m_nHold >= 0 && m_nHold <= nPos && nPos - m_nHold <= static_cast<int64_t>(nRoom / 2))
        nStart = m_nHold;
    if (nStart >= m_nBase && nStart <= nHeldEnd) {
        const std::size_t nDrop = static_cast<std::size_t>(nStart - m_nBase);
        std::memmove(m_buffer.data(), m_buffer.data() + nDrop, m_nLen - nDrop);
        m_nLen -= nDrop;
    } else {
        m_nLen = 0;
    }
    m_nBase = nStart;
    const std::size_t nWant = std::min(static_cast<std::size_t>(nPos - nStart) + nNeed, nRoom);
    while (m_nLen < nWant && m_nBase + static_cast<int64_t>(m_nLen) < m_nEnd) {
        // Drops an error left on the shared stream, so the ferror below speaks for this read
        // alone.
        std::clearerr(m_pFile);
        errno = 0;
        if (CImportStart::Seek(m_pFile, m_nBase + static_cast<int64_t>(m_nLen)) != 0) {
            m_nErrno = errno != 0 ? errno : EIO;
            return false;
        }
        const std::size_t nGot = std::fread(m_buffer.data() + m_nLen, 1, nRoom - m_nLen, m_pFile);
        if (std::ferror(m_pFile)) {
            m_nErrno = errno != 0 ? errno : EIO;
            return false;
        }
        // A short read just goes round the loop again; a read of nothing marks the end, and At
        // then accepts fewer than nNeed bytes.
        if (nGot == 0)
            m_nEnd = m_nBase + static_cast<int64_t>(m_nLen);
        m_nLen += nGot;
    }
    return true;
}
