/*
 * Keeps one record count together with the file's identity, size, import start, times and both
 * delimiters, and hands it back only while all of them still agree. Remember drops the old count
 * before its checks, so a refusal leaves nothing to recall.
 */
#include "CountMemo.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>

#include "ImportStart.h"
#include "OnePassExport.h"

namespace {

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

bool CCountMemo::Recall(FILE* pFile, const char* pszFieldDelim, const char* pszRecordDelim, int64_t& nCount,
                        bool& bOpenQuote) const
{
    struct stat info {};
    if (!m_bValid || !pFile || ::fstat(::fileno(pFile), &info) != 0)
        return false;
    if (m_nDevice != info.st_dev || m_nInode != info.st_ino || m_nSize != info.st_size ||
        m_nStart != CImportStart::Of(pFile) ||
        m_nModified != Nanoseconds(info.st_mtim) || m_nChanged != Nanoseconds(info.st_ctim) ||
        m_strFieldDelim != pszFieldDelim || m_strRecordDelim != pszRecordDelim)
        return false;
    nCount = m_nCount;
    bOpenQuote = m_bOpenQuote;
    return true;
}

void CCountMemo::Remember(FILE* pFile, const char* pszFieldDelim, const char* pszRecordDelim, int64_t nCount,
                          bool bOpenQuote)
{
    m_bValid = false;
    struct stat info {};
    timespec now {};
    if (!pFile || !COnePassExport::IsExact(pszFieldDelim, pszRecordDelim) ||
        ::fstat(::fileno(pFile), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return;
    // The change time counts too: a program can set the modification time back, but doing so moves
    // the change time.
    const int64_t nLatest = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    // With the 3 s default, a file changed 2 s ago is refused and one changed 3 s ago is kept. A
    // time in the future gives a negative age and is refused as well.
    if (Nanoseconds(now) - nLatest < m_settle.count())
        return;
    m_bValid = true;
    m_nDevice = static_cast<uint64_t>(info.st_dev);
    m_nInode = static_cast<uint64_t>(info.st_ino);
    m_nSize = static_cast<int64_t>(info.st_size);
    m_nStart = CImportStart::Of(pFile);
    m_nModified = Nanoseconds(info.st_mtim);
    m_nChanged = Nanoseconds(info.st_ctim);
    m_strFieldDelim = pszFieldDelim;
    m_strRecordDelim = pszRecordDelim;
    m_nCount = nCount;
    m_bOpenQuote = bOpenQuote;
}
