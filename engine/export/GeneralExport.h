#pragma once

#include <array>
#include <memory>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BodyPlan.h"
#include "ExportRun.h"
#include "FieldRender.h"
#include "ImportNotices.h"
#include "ImportCursor.h"
#include "RunPort.h"
#include "StartWalks.h"
#include "StopFinder.h"

// The export for every delimiter pair and mapping list, in time that grows linearly with the
// file. Records before the current one are always read by the other-record rules, so record
// starts come from one walk by those rules; each record is then split from its start by the
// current-record rules to its own end, and the records counted after it come from a walk by the
// other-record rules from that end. Walks that reach a position in a state an earlier walk had
// there share the earlier walk's totals and delimiters instead of reading on, so no stretch of
// the file is read over and over; the walk for record starts is that walk wherever a record ends
// on it. Walks look for delimiter bytes outside quotes 64 bytes at a time. The document, progress
// reports, user-interface turns and the record shapes told to the port are those of the
// step-by-step run, which pages the preview record by record.
class CGeneralExport : public CExportRun {
public:
    struct RESULT {
        int nResult;     // EXPORT_OK, EXPORT_FAILED (read or write error) or EXPORT_CANCELLED
        int nReadErrno;  // set when reading the import file failed
        int64_t nLastStart;  // where the last record written starts
        int64_t nBytesAtEnd;  // where a read met the file's end (the least such), -1 if none did
    };

    CGeneralExport(FILE* pImport, const std::string& strFieldDelim,
                   const std::string& strRecordDelim, const CExportPlan& plan,
                   CDocumentWriter& writer, CRunPort& port,
                   std::chrono::nanoseconds pacing);

    // Runs from the port's record count after the run's opening refresh, reading the import stream
    // it was given (seekable) and no other. The port is told every record's course.
    RESULT Run();

    // For a run that counted the records itself (the port's count was
    // CRecordScanner::UNCOUNTED): whether the file ends inside double quotes, as that count's
    // scan would have found.
    bool OpenQuote() const { return m_bOpenQuote; }
    // What the texts written left out, and the bodies that lost something (the quote notice
    // is OpenQuote's).
    const IMPORT_NOTICES& Notices() const { return m_notices; }

private:
    struct RANGE {
        int64_t nBegin = 0, nEnd = 0;  // file offsets
    };
    // What a split record comes to beyond its needed fields.
    struct TOTALS {
        int64_t nFields = 0;        // fields ended by a delimiter
        bool bRecordEnded = false;  // its record delimiter was found
        int64_t nEnd = 0;           // just past that delimiter, or the file's end
        int64_t nLastStart = 0;     // start of the text after its last delimiter
        bool bLast = false;         // nothing follows it
        int64_t nAfter = 0;         // records counted after it
    };
    // A split record as the export needs it.
    struct RECORD {
        TOTALS totals;
        int64_t nStart = 0;
        std::vector<RANGE> slots;  // ranges of the needed fields that ended
        std::size_t nSlots = 0;    // slots filled, in the order of m_body.Needed()
    };
    using SOURCE = CBodyPlan::SOURCE;
    using FETCH = CBodyPlan::FETCH;
    using BODY_STEP = CBodyPlan::BODY_STEP;
    using FETCHES = CBodyPlan::FETCHES;

    // Splits the record at nStart; nNext is the next record's start (-1: none).
    bool Split(int64_t nStart, int64_t nNext, RECORD& record);
    // A split under way: where it stands, the field it is in, and what it found so far.
    struct SPLIT {
        int64_t nPos = 0, nFieldStart = 0;
        bool bQuoted = false;
        int64_t nFields = 0;
        TOTALS totals;
    };
    // Ends the field at the delimiter at nAt and steps past it; true when it ended the record.
    bool PassDelimiter(SPLIT& split, RECORD& record, int64_t nAt, bool bField);
    // Reads the split on from the bytes at its place, no further than nUntil (-1: no bound), to
    // its next delimiter: the record goes on, was done, or a read failed.
    enum class STEP { ON, DONE, FAILED };
    STEP ReadOn(SPLIT& split, RECORD& record, int64_t nUntil);
    // The record's totals: its own, found to its end (bDone), else the shared walk's past
    // nOffset of its fields; counts the records after it. False on a read error.
    bool Conclude(bool bDone, TOTALS totals, int64_t nFields, int64_t nStart, int64_t nOffset, RECORD& record);
    // Starts the split of a record at nStart: on the path of the walk before it (shared), or
    // on a path of its own.
    void FollowPath(bool bShared, int64_t nStart);
    // Keeps a delimiter the split found at nBegin, for later records on its path; called only
    // while no step was left out (the split stands at the path's end and it is not full).
    void KeepStep(int64_t nBegin, bool bField);
    // Finds the next record start and splits the record at nStart; false on a read error or a
    // cancel that abandoned the walks.
    bool Read(int64_t nStart, RECORD& record);
    RESULT Failed(int64_t nWrittenStart) const;
    // What a Read that returned false ends the run with.
    RESULT Stopped(int64_t nStart);
    int64_t BytesAtEnd() const;
    // A cursor over the run's stream that a waiting cancel abandons while the run reads.
    std::unique_ptr<CImportCursor> Cursor(std::size_t nBuffer);

    // Body start and the groups written before a cancel, or all and the body's end; false on a
    // read error.
    bool WriteRecord(const RECORD& record, std::size_t& nGroups);
    // Counts the texts body nRecord shows that hold document tags; false on a read error.
    bool NoteTags(const RECORD& record, int64_t nRecord);
    // The whole body to its end at one reserve of the writer, for a record whose texts lie within
    // AT_ONCE_SPAN bytes of the file and hold no letter above 127 to keep; false, with nothing
    // written, for any other, and with bFailed set on a read error.
    bool WriteBodyAtOnce(const RECORD& record, const FETCHES& entry, bool& bFailed);
    // The stretch of the file that the body's texts lie in: the record, unless it is long.
    RANGE TextStretch(const RECORD& record, const FETCHES& entry) const;
    RANGE SourceRange(const FETCH& fetch, const RECORD& record) const;
    bool WriteRange(const RANGE& range, bool bBlank);

    // The split, its field texts and the walk for record starts read one stretch of the file
    // in turn, through one cursor.
    std::unique_ptr<CImportCursor> m_pSplit;
    CStartWalks m_walks;  // record starts ahead, and records counted after an end
    int64_t m_nNext = -1;  // the start after the record being split, -1: none
    CStopFinder m_splitStops;

    // The last record split to its end, whose totals later records on its path share: the
    // next record lies on it when its split reached the next start outside quotes.
    TOTALS m_shared;
    bool m_bNextShares = false;
    int64_t m_nSharedNext = -1;  // that next start
    int64_t m_nSharedOffset = 0;  // fields the shared walk ended before it
    // The delimiters the walks on one path found, from the current record's start on, in order, so that a record on
    // its path steps from one to the next instead of reading the bytes between them again.
    struct PATH_STEP {
        int64_t nBegin;  // where the delimiter starts
        bool bField;     // a field delimiter, else the record delimiter (the path's last)
    };
    std::vector<PATH_STEP> m_path;
    std::size_t m_nPathAt = 0;  // the next step the split has not passed
    bool m_bPathFull = false;   // steps after the last kept one were left out

    // Keeps a short field's rendered text (and what it left out) for records that show it again.
    void Remember(const RANGE& range, const char* pText, const char* pEnd, const CTextFormat::LOSS& loss);
    RANGE m_rendered;  // the last short field rendered, its text and what its text left out
    std::string m_renderedText;
    CTextFormat::LOSS m_renderedLoss;
    std::vector<uint64_t> m_tagMarks;  // per needed field (and the unended text): the last stamp it was looked at
    uint64_t m_nTagStamp = 0;

    // The walks that find and split the next record are under way; a cancel that waits
    // (CRunPort::CancelWaiting) abandons them.
    bool m_bReading = false, m_bAbandoned = false;
    bool m_bOpenQuote = false;  // what OpenQuote says
};
