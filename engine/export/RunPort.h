#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What an export needs of the session that runs it: the record count it runs to, the record
// shapes it passes, progress, the user-interface turn and cancel. The session implements it
// over its window and its preview trail; an export holds a reference for the run and owns
// nothing behind it.
class CRunPort {
public:
    // What the scan of a record depends on, beyond the counters.
    struct SHAPE {
        int64_t nFields = 0;        // fields ended by a delimiter
        bool bLast = false;         // the record is the last one of the file
        bool bRecordEnded = false;  // its last ended field was ended by the record delimiter
        bool operator==(const SHAPE&) const = default;
    };
    // How the scan before a record's body went, where record bounds depend on the record split.
    struct SCAN {
        int64_t nScanCur = 0;      // the current record set before the scan, unclamped
        int64_t nCur = 0;          // the current record the scan (and any rescan) settled on
        bool bRescan = false;      // nScanCur lay past the file's records: scanned again at nCur
        int64_t nCountBefore = 0;  // the record count the scan clamped against
        int64_t nCountAfter = 0;   // the record count it left
    };

    virtual ~CRunPort() = default;

    // The record count the run goes to (CRecordScanner::UNCOUNTED: the run counts them), and
    // the count it found or settled on.
    virtual int64_t RecordCount() const = 0;
    virtual void SetRecordCount(int64_t nCount) = 0;
    // The record the run has written last, from 1.
    virtual void SetCurrentRecord(int64_t nRecord) = 0;

    // Record k (from 1) was written up to, not including, group nGroups of the plan, after a
    // scan that went as scan says.
    virtual void RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan) = 0;
    // The same where the scan settled on record k and left the count the run began with.
    virtual void RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups) = 0;

    // Whether progress is shown at all; a port that shows none may get no reports.
    virtual bool ShowsProgress() const = 0;
    // Progress after a record: the bar's position and the status text.
    virtual void ReportProgress(int64_t nPos, const std::string& strText) = 0;
    // Gives the user interface a turn; true when it met a cancel request.
    virtual bool UserInterfaceTurn() = 0;
    // Whether a cancel request waits that the next turn will meet, told without a turn.
    virtual bool CancelWaiting() = 0;
};
