#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HeadingRecord.h"
#include "SheetReader.h"

// The import file as a call of the library works on it. A regular file is used where it stands. Standard
// input ("-"), a pipe, a FIFO or a socket is opened once and copied into an unlinked temporary
// file, since the engine reads its file many times. With headings, the engine reads the file from
// the byte after its first record (Start), where it stands. Temporary files vanish when the
// object goes.
class CImportSource {
public:
    CImportSource() = default;
    ~CImportSource();
    CImportSource(const CImportSource&) = delete;
    CImportSource& operator=(const CImportSource&) = delete;

    // Opens strImport and tells what it is; false with a one-line reason in strError (cannot
    // be opened, is a folder, is not a regular file, is empty), or, when cancel tells a cancel
    // before or while the open waits (a FIFO with no writer), with Cancelled() true.
    bool Open(const std::string& strImport, std::string& strError, const std::function<bool()>& cancel = {});
    // Whether Copy must run before the file can be used.
    bool NeedsCopy() const { return m_fdStream >= 0; }
    // Reads the stream to its end into a temporary file; false with the reason in strError, or
    // when cancel (asked between reads; may be empty) said so, with Cancelled() true.
    bool Copy(std::string& strError, const std::function<bool()>& cancel = {});
    bool Cancelled() const { return m_bCancelled; }

    // Replaces a file in UTF-16 by its decoded copy (see CImportText); a UTF-8 file with a
    // byte-order mark stays, the engine reading it past the mark. False with the reason in
    // strError (cannot be read or decoded, or holds only the mark).
    bool Decode(std::string& strError);

    // Replaces a spreadsheet (see CSheetFile) by the delimited copy of its sheet strSheet (empty:
    // the first; a name, else a number from 1), read as decoded text; other files stay. False
    // with the reason in strError: the spreadsheet cannot be read, has no such sheet or an empty
    // one, or a sheet was asked of a file that is none.
    bool Sheet(const std::string& strSheet, std::string& strError);
    // Whether Sheet read a spreadsheet, and what it found there.
    bool IsSheet() const { return m_bSheet; }
    const std::vector<std::string>& SheetNames() const { return m_sheetNames; }
    const SHEET_NOTICES& SheetNotices() const { return m_sheetNotices; }

    // Finds the end of the first record, the first record delimiter outside double quotes: the
    // engine reads from there on (Start). False with the reason when no record follows.
    // nSkip records before them are read as neither; without bHeadings only those are split off.
    bool SplitHeadings(const char* pszRecordDelim, std::string& strError, int64_t nSkip = 0, bool bHeadings = true);
    // Where the engine's import starts in Path(): 0 unless SplitHeadings succeeded.
    int64_t Start() const { return m_heading.Start(); }
    // A stream over the heading record alone, owned by the caller; null with errno set.
    FILE* OpenHeadings() const { return m_heading.OpenRecord(); }

    const std::string& Path() const { return m_strPath; }  // what the engine opens
    const std::string& Name() const { return m_strName; }  // what messages show
    // Whether Decode read the file as UTF-16 (its copy is UTF-8).
    bool FromUtf16() const { return m_bFromUtf16; }
    // Whether strPath leads to the file Open found (for standard input, what descriptor 0 was
    // before any copy), whatever links lead there.
    bool IsImportFile(const std::string& strPath) const;
    // An engine message with the quoted path of what the engine opened told as the quoted name.
    std::string ForUser(std::string strMessage) const;

private:
    int NewTemporary(std::string& strError);

    std::string m_strName, m_strPath;
    int m_fdStream = -1;        // the stream to copy, until Copy ran
    bool m_bFromUtf16 = false;  // Decode read the file as UTF-16
    bool m_bCancelled = false;  // Copy was cancelled
    bool m_bSheet = false;      // Sheet read a spreadsheet
    std::vector<std::string> m_sheetNames;
    SHEET_NOTICES m_sheetNotices;
    bool m_bKnown = false;      // the device and inode of what Open found
    unsigned long long m_nDev = 0, m_nIno = 0;
    std::vector<int> m_temporaries;
    CHeadingRecord m_heading;
};
