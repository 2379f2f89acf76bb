#pragma once

// For the next engineer: the byte rules (the double quote flips recognition and is never kept;
// field delimiters only in the record being split, tried before the record delimiter; '&' becomes
// "&amp;"; NUL and bytes above 127 go, except a delimiter's first byte kept after a partial
// match) live in these places:
//   - CBlockScanner (BlockScanner.h): the quote rule over blocks of 64 bytes, which every block
//     loop reads through: this scan, its record count, both exports' searches, detection;
//   - this scan's byte loops (RecordScanner.cpp) for the preview's texts and the bounds where
//     a block loop cannot go, and CFieldRender (FieldRender.cpp) for the document's texts;
//   - the test model (tests/model/ReferenceScan.cpp, ReferenceExport.cpp), byte at a time.
// What keeps them in step: the case tables of tests/cases (every case through the preview, both
// exports and the library), ScanModelTest and PreviewModelTest (random files, read sizes from
// one byte), ExportTest (against the literal model), BlockScannerTest, BlockMasksTest and
// ByteScanTest (each scanning path against byte loops), ctest's ScanPath runs (each narrower
// x86-64 path), the FuzzSeeds test and fuzz/run.sh, CI's second run on the plain path, and
// scripts/cross-arm64.sh for NEON. A rule changed changes here, in the model and in the help page.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "Constants.h"
#include "ScanSink.h"
#include "TextFormat.h"

inline constexpr size_t SCAN_READ = 4 * SCAN_CHUNK;

// What one scan counted.
struct SCAN_RESULT {
    int64_t nRecordCount = 1;  // records in the file (a delimiter that ends the file starts none)
    int64_t nFieldCount = 0;   // fields of the (first) split record ended by a delimiter
    uint64_t nBytes = 0;       // bytes read before the end (or the read error)
    int nReadErrno = 0;        // set when a read failed: the counts then cover only nBytes
    CTextFormat::LOSS loss;    // what the texts of the (first) split record left out
    CTextFormat::LOSS loss2;   // the same for the second split record
    bool bOpenQuote = false;   // the file ended inside double quotes (opened in the last record)
    bool bAbandoned = false;   // the abandon check ended the pass; the count is then UNCOUNTED
};

// One pass of the record scan over an import stream, by the preview's byte rules: the double
// quote turns delimiter recognition off and on and is never kept; field delimiters count only
// in the record being split, where they are tried before the record delimiter; in field texts
// '&' becomes "&amp;", NUL bytes are left out and bytes above 127 too, or, with a text format
// that keeps letters, each run of them is written in plain letters; a delimiter's first byte
// kept after a partial match stays as it is. Records that are not split are only counted; that
// part of the pass looks only at quotes and the record delimiter's first byte.
class CRecordScanner {
public:
    static constexpr size_t WHOLE_TEXT = static_cast<size_t>(-1);  // no cut of field texts

    // Delimiters: NUL-terminated, at most MAX_DELIMITER bytes are used; empty never matches.
    CRecordScanner(const char* pszFieldDelim, const char* pszRecordDelim);

    // Bytes read from the stream at a time (at least 1). Reads never show in the result; the
    // default, SCAN_READ, takes four SCAN_CHUNK pieces a read, which measured faster.
    void SetChunkSize(size_t nBytes);
    // Longest field text handed to the sink; the bytes beyond it are dropped. MAX_FIELD_TEXT
    // unless set; WHOLE_TEXT hands over every text whole.
    void SetTextLimit(size_t nBytes);
    // How bytes above 127 are read (null, the default: left out, as ASCII). Not owned.
    void SetTextFormat(CTextFormat* pFormat) { m_pFormat = pFormat; }
    // Whether a quote right after a quote that closed a quoted text is a quote character of the
    // text (see CDialect::QuoteEscapes); off unless set.
    void SetQuoteEscapes(bool bEscapes) { m_bQuoteEscapes = bEscapes; }

    // Also splits record nRecord (0: none) in the same pass, with its fields numbered from 1.
    // Record bounds then follow both split records' field delimiters; that equals a pass that
    // splits only one of them when the field delimiter holds no quote and not the record
    // delimiter's first byte (see BoundsIndependentOfSplit).
    void SetSecondRecord(int64_t nRecord) { m_nSecondRecord = nRecord; }

    // The stream stands at the start of record nRecord, outside quotes: records are numbered
    // from there on. 1 unless set.
    void SetFirstRecord(int64_t nRecord) { m_nFirstRecord = nRecord; }
    // Stops once the split record ended and a byte follows it; the count is then UNCOUNTED.
    void SetStopAfterSplit(bool bStop) { m_bStopAfterSplit = bStop; }
    // Asked after each read: true abandons the pass there, its count UNCOUNTED.
    void SetAbandonCheck(std::function<bool()> abandon) { m_abandon = std::move(abandon); }
    static constexpr int64_t UNCOUNTED = INT64_MAX;
    // Told after each read: the record being read (counted from the first) and the fields of
    // the record being split that have ended so far (0 outside it).
    void SetProgress(std::function<void(int64_t nRecord, int64_t nFields)> progress)
    {
        m_progress = std::move(progress);
    }

    // Whether records end at the same places whichever record is split.
    bool BoundsIndependentOfSplit() const;

    // Reads pFile from where it stands to its end and splits record nRecord (1-based). A read
    // error ends the pass as the end of the file would, and is reported in the result.
    // Allocates one read buffer and one text buffer.
    SCAN_RESULT Scan(FILE* pFile, int64_t nRecord, CScanSink& sink);
    // The same from nOffset bytes past the import's start (CImportStart). A seek that fails is
    // the pass's read error, with nothing read and nothing told to the sink.
    SCAN_RESULT ScanFrom(FILE* pFile, int64_t nOffset, int64_t nRecord, CScanSink& sink);

private:
    struct PASS;

    char m_szFieldDelim[MAX_DELIMITER + 1] = {};
    char m_szRecordDelim[MAX_DELIMITER + 1] = {};
    size_t m_nFieldDelimLen = 0;
    size_t m_nRecordDelimLen = 0;
    size_t m_nChunk = SCAN_READ;
    int64_t m_nSecondRecord = 0;
    int64_t m_nFirstRecord = 1;
    bool m_bStopAfterSplit = false;
    std::function<bool()> m_abandon;
    std::function<void(int64_t, int64_t)> m_progress;
    size_t m_nTextLimit = MAX_FIELD_TEXT;
    CTextFormat* m_pFormat = nullptr;
    bool m_bQuoteEscapes = false;
};
