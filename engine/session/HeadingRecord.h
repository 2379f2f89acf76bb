#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The first record of an import taken as headings: where the records after it start, and the
// heading record itself. The engine then reads the import from that start (see CImportStart), in
// the file itself: nothing is copied.
class CHeadingRecord {
public:
    CHeadingRecord() = default;
    ~CHeadingRecord();  // closes the descriptor Split kept
    CHeadingRecord(const CHeadingRecord&) = delete;
    CHeadingRecord& operator=(const CHeadingRecord&) = delete;

    // Finds the end of the first record of the import at strPath as the engine reads it (a UTF-8
    // file from past its byte-order mark, a file in UTF-16 as its decoded copy) and keeps a
    // descriptor of what it read. False with a one-line reason naming strName in strError: "cannot open import file
    // '<name>': <reason>", "import file '<name>' is empty", "read error on '<name>': <reason>",
    // or "import file '<name>' holds no record after its headings".
    // nSkip records before the headings are read as neither (see --skip); without bHeadings the
    // records start right after them, and a file that ends there "holds no record after the N
    // records skipped".
    bool Split(const std::string& strPath, const std::string& strName, const char* pszRecordDelim,
               std::string& strError, int64_t nSkip = 0, bool bHeadings = true);
    // Where the records after the headings start, in what the engine reads; 0 before a Split.
    int64_t Start() const { return m_nStart; }
    // A new stream that reads the heading record alone, with its delimiter, owned by the caller;
    // null with errno set when none can be made (or Split did not succeed).
    FILE* OpenRecord() const;

    // The offset of the first byte after the first record's delimiter, found as the record scan
    // passes over a record that is not the current one: a double quote switches recognition off
    // or on, and outside quotes the record delimiter ends the record, counted from the stream's
    // start (see CImportStart). -1 when no byte follows that delimiter or when there is none;
    // READ_FAILED, with errno set, when a read or seek of the stream fails. Reads from the
    // stream's start and leaves its position anywhere.
    // nRecords above 1: the byte after the nRecords-th record's delimiter, found alike; 0 for 0.
    static long long NextRecordOffset(FILE* pFile, const char* pszRecordDelim, int64_t nRecords = 1);
    // Where record nRecords + 1 of the import at strPath starts, as the engine reads the file (see
    // CImportFile::Open): NextRecordOffset of a fresh stream; -1 when the file is shorter or
    // READ_FAILED with nError set when it cannot be opened or read.
    static long long StartAfter(const std::string& strPath, const char* pszRecordDelim, int64_t nRecords,
                                int& nError);

    static constexpr long long READ_FAILED = -2;

private:
    int m_fd = -1;         // what Split read, kept so the heading record reads the same bytes
    int64_t m_nText = 0;   // where the text begins in m_fd: past a byte-order mark
    int64_t m_nHeading = 0;  // where the heading record begins, from m_nText (past skipped records)
    int64_t m_nStart = 0;  // the byte after the heading record's delimiter, from m_nText
};
