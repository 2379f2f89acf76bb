#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// The record count of the last full scan, for the import file as it stood then. Where records
// are counted alike whichever record is split, a later scan of the same unchanged file stops
// after its current record and takes this count. A file changed less than the settle time
// before its count is never kept: a change within the same timestamp could go unseen.
// The streams handed in stay the caller's.
class CCountMemo {
public:
    // How long a file must stand unchanged before its count is kept (3 s unless set).
    void SetSettle(std::chrono::nanoseconds settle) { m_settle = settle; }

    // True, with the count and whether the file ended inside double quotes, when the count kept
    // is for pFile as it stands now, read with these delimiters; false (nothing set) otherwise.
    bool Recall(FILE* pFile, const char* pszFieldDelim, const char* pszRecordDelim, int64_t& nCount,
                bool& bOpenQuote) const;
    // Keeps nCount for pFile read with these delimiters, forgetting the count kept before; keeps
    // nothing for a file that is not regular, changed within the settle time, or whose
    // delimiters let the count depend on the record split.
    void Remember(FILE* pFile, const char* pszFieldDelim, const char* pszRecordDelim, int64_t nCount,
                  bool bOpenQuote);

private:
    bool m_bValid = false;
    uint64_t m_nDevice = 0, m_nInode = 0;
    int64_t m_nSize = 0, m_nStart = 0, m_nModified = 0, m_nChanged = 0;  // bytes, the import's start, times in ns
    std::string m_strFieldDelim, m_strRecordDelim;
    int64_t m_nCount = 0;
    bool m_bOpenQuote = false;  // the file ended inside double quotes
    std::chrono::nanoseconds m_settle = std::chrono::seconds(3);
};
