#pragma once

#include <cstdio>
#include <string_view>

#include "PreviewGrid.h"
#include "RecordScanner.h"
#include "ScanSink.h"

class CConvertWindow;

// Fills the preview rows from the fields of the record that a scan splits, as LoadPreview
// shows them: the fields first..first+11 ended by a delimiter in rows from the top, then the
// end-of-file row when the file ends inside that record.
class CPreviewFill : public CScanSink {
public:
    CPreviewFill(CPreviewGrid& grid, int64_t nFirst) : m_grid(grid), m_nFirst(nFirst) {}

    void OnFieldEnd(int64_t nRecord, int64_t nField, std::string_view text, bool bRecordEnd) override;
    void OnEndOfFile(int64_t nRecord, int64_t nField, std::string_view text) override;
    // The twelve fields from the first shown: the others are only counted.
    int64_t NextTextWanted(int64_t nRecord, int64_t nField) const override;

    // After the scan of record nCur: clears the rows not filled and sets the field and record
    // counts, the field scroll bar and the record position.
    void Finish(CConvertWindow& window, const SCAN_RESULT& result, int64_t nCur);

    // What a fresh window shows after LoadPreview, then m_nCurRecord = nRecord and
    // m_nFirstField = nFirst, then LoadPreview again, computed in one pass over the file.
    // Returns false and changes nothing when one pass cannot be exact: the window is not fresh
    // (counters and labels as created), nRecord is below 2 or beyond the record count, or
    // record bounds depend on which record is split. The scanner carries the delimiters and
    // text format; it reads pFile (not owned) from its start. lastScan gets the scan's counts
    // whenever the scan ran; *pFirstRecordFields (when given) the fields of record 1 ended by a
    // delimiter, when it returns true.
    static bool ScanPair(FILE* pFile, CRecordScanner& scanner, CConvertWindow& window, int64_t nRecord,
                         int64_t nFirst, SCAN_RESULT& lastScan, int64_t* pFirstRecordFields = nullptr);

private:
    void Fill(int64_t nField, std::string_view text);
    void ClearRest();

    CPreviewGrid& m_grid;
    const int64_t m_nFirst;
    int m_nRows = 0;
};
