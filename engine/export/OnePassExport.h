#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BulkBuffer.h"
#include "ExportRun.h"
#include "FieldRender.h"
#include "ImportNotices.h"
#include "RunPort.h"

class CBlockMasks;

// The export in one pass: reads the import file once, front to back, through a fixed buffer,
// and writes each record's body as soon as the record ends. Field texts are written whole,
// from the buffer or, for a record too long to keep, read back from the file.
// Exact only for the delimiter pairs IsExact accepts and plans with no field number below 0.
class COnePassExport : public CExportRun {
public:
    struct RESULT {
        int nResult;  // EXPORT_OK, EXPORT_FAILED (read error or write error) or EXPORT_CANCELLED
        int nReadErrno;   // set when reading the import file failed
        int64_t nRecords; // bodies begun
        bool bShort;      // the file ended before the records the port counted
        int64_t nBytesAtEnd;  // bytes of the file when its end was read; -1 if it was not
        int64_t nLastStart;   // where the last record begun starts
        IMPORT_NOTICES notices;  // what the texts written left out; a quote left open
    };

    COnePassExport(FILE* pImport, const std::string& strFieldDelim,
                   const std::string& strRecordDelim, const CExportPlan& plan,
                   CDocumentWriter& writer, CRunPort& port,
                   std::chrono::nanoseconds pacing, CTextFormat& format);

    // Every record has the same bounds and quote state whichever record is current: the field
    // delimiter holds neither the double quote nor the record delimiter's first byte (a
    // delimiter that starts with the double quote never matches and counts as empty).
    static bool IsExact(const std::string& strFieldDelim, const std::string& strRecordDelim);

    // Writes the bodies of records 1 to the port's record count; the stream is read from
    // its first byte.
    RESULT Run();

private:
    using FETCH = CBodyPlan::FETCH;
    using SOURCE = CBodyPlan::SOURCE;

    struct RANGE {
        int64_t nBegin, nEnd;  // file offsets
    };

    // The delimiters as the block scan takes them.
    struct DELIMS {
        std::size_t nField, nRecord;  // their lengths
        bool bOneByteField;
        bool bRestartAfterRecord;  // the record delimiter holds a quote
        int64_t nFirstWant;        // the first needed field number, 0 when none
    };
    // Where the block scan stands between blocks: in quotes, all records written, stopped by a
    // read error.
    struct BLOCK_STATE {
        bool bQuoted = false, bDone = false, bStop = false;
    };
    // A block's delimiter first bytes outside quotes, its field delimiter first bytes, and
    // whether the byte after it is inside quotes.
    struct BLOCK_BITS {
        uint64_t candidates, fieldBits;
        bool bNextQuoted;
    };

    // The candidates of the block of nSpan bytes at m_nPos, entered inside quotes when bQuoted.
    [[gnu::always_inline]] inline BLOCK_BITS Candidates(CBlockMasks& masks, std::size_t nSpan, bool bQuoted) const;
    // Reads the block at m_nPos: ends its fields and records and moves m_nPos past it, or to
    // just after a record delimiter where the block must start again.
    [[gnu::always_inline]] inline void ScanBlock(const DELIMS& d, CBlockMasks& masks, BLOCK_STATE& state);
    // The record that ended at m_nPos written and the next begun. True when the block scan must
    // start again at m_nPos: after a refill, at the end of the run, or after a quote.
    [[gnu::always_inline]] inline bool EndRecord(const DELIMS& d, BLOCK_STATE& state);
    // The end of the run: the record the file ended inside (unless bDone), and the result.
    RESULT Finish(bool bDone, bool bQuoted);
    // The one-byte field delimiters among a block's candidates before its first record
    // delimiter candidate end a field each (the block's first byte is at nBlockStart); returns
    // the candidates left.
    [[gnu::always_inline]] inline uint64_t EndFields(uint64_t candidates, uint64_t fieldBits, int64_t nBlockStart,
                                                     int64_t& nFields, int64_t& nFieldStart, int64_t& nWant);
    bool Refill();
    // A cancel waits (CRunPort::CancelWaiting) while a record is read: the run ends as the
    // record's first turn would end it, its body begun and empty, without reading on.
    bool CancelledInRecord();
    // Field nField spans [nStart, nEnd): kept when it is the next needed one.
    void NoteField(int64_t nField, int64_t nStart, int64_t nEnd);
    // The same for the field m_nWant, known to be the next needed one.
    void TakeField(int64_t nStart, int64_t nEnd);
    bool EmitRecord(const CRunPort::SHAPE& shape);
    // The record's body; returns the groups written before a cancel, or all.
    [[gnu::always_inline]] inline std::size_t WriteBody();
    // The whole body at one reserve of the writer, for a record whose texts are all held in the
    // buffer and short; false, with nothing written, for any other.
    [[gnu::always_inline]] inline bool WriteBodyAtOnce();
    // A held field's text rendered at pOut (after a blank when bBlank); returns its end, or pOut
    // when the text is empty.
    // Counts the mapped fields of record nRecord that hold document tag text.
    void NoteTags(int64_t nRecord);
    [[gnu::always_inline]] inline char* RenderHeld(char* pOut, const RANGE& range, bool bBlank, std::size_t nBound);
    // The same in a text format that keeps letters, for a text the short step did not take. A
    // letter to keep ends the reserve: the text then goes piecewise, and a new reserve of nBound
    // follows.
    [[gnu::noinline]] char* RenderKeepingLetters(char* pOut, const RANGE& range, bool bBlank, std::size_t nBound);
    // Writes a field's text, after one blank when bBlank; an empty text writes nothing.
    void WriteField(const RANGE& range, bool bBlank);
    // The same for a text not held in the buffer, or too long to render at once, or with
    // letters above 127 to keep: kept out of line, so that the common case stays small.
    [[gnu::noinline]] void WriteFieldPiecewise(const RANGE& range, bool bBlank);
    template <class Fn> bool ForEachPiece(const RANGE& range, Fn fn);

    bool m_bKeepsLetters;  // the text format keeps letters above 127
    bool m_bShortWide;     // short texts take the render's 64-byte step

    // The read buffer holds file bytes [m_nBase, m_nBase + m_nLen).
    CBulkBuffer m_buffer;
    std::vector<char> m_spill;  // bytes read back for a record that left the buffer
    int64_t m_nBase = 0;
    std::size_t m_nLen = 0;
    std::size_t m_nPos = 0;
    bool m_bEof = false;

    // The record being read.
    int64_t m_nRecord = 0;  // records begun so far
    int64_t m_nRecordCount;  // the port's count when the run began
    int64_t m_nRecordStart = 0, m_nFieldStart = 0;
    int64_t m_nLastStart = 0;  // start of the last record begun
    int64_t m_nFields = 0;       // fields ended so far
    std::size_t m_nNextSlot = 0; // next entry of m_needed to reach
    int64_t m_nWant = 0;         // its field number, 0 when all are reached
    const std::vector<int64_t>& m_needed;  // mapped field numbers above 0, ascending, once each
    std::vector<int64_t> m_wants;          // the same followed by 0
    std::vector<RANGE> m_slots;     // their ranges in the record being read
    std::size_t m_nSlotBytes = 0;   // the bytes of those ranges
    const CBodyPlan::FETCHES& m_direct;  // every record's fetches and body: m_body.ByNumber()
    std::size_t m_nMostUses = 0;  // the most groups' fields that name one field number
    bool m_bFailed = false;
};
