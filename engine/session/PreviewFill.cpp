#include "PreviewFill.h"

#include <cstdint>
#include <optional>
#include <string>

#include "ConvertWindow.h"

void CPreviewFill::OnFieldEnd(int64_t, int64_t nField, std::string_view text, bool bRecordEnd)
{
    if (nField < m_nFirst || nField - 11 > m_nFirst)
        return;
    PREVIEW_ROW& row = m_grid.m_rows[m_nRows];
    Fill(nField, text);
    if (!bRecordEnd)
        row.bNameEnabled = true;
}

int64_t CPreviewFill::NextTextWanted(int64_t, int64_t nField) const
{
    if (nField < m_nFirst)
        return m_nFirst;
    return nField - 11 > m_nFirst ? INT64_MAX : nField;
}

void CPreviewFill::OnEndOfFile(int64_t, int64_t nField, std::string_view text)
{
    if (m_nRows >= PREVIEW_ROWS)
        return;
    PREVIEW_ROW& row = m_grid.m_rows[m_nRows];
    Fill(nField, text);
    row.bNameEnabled = true;
}

void CPreviewFill::Fill(int64_t nField, std::string_view text)
{
    PREVIEW_ROW& row = m_grid.m_rows[m_nRows++];
    row.strData.assign(text);
    row.bDataEnabled = true;
    row.strNumber = std::to_string(nField);
}

void CPreviewFill::ClearRest()
{
    for (int r = m_nRows; r < PREVIEW_ROWS; ++r) {
        PREVIEW_ROW& row = m_grid.m_rows[r];
        row.strData.clear();
        row.bDataEnabled = false;
        row.strName.clear();
        row.bNameEnabled = false;
    }
}

void CPreviewFill::Finish(CConvertWindow& window, const SCAN_RESULT& result, int64_t nCur)
{
    ClearRest();
    window.m_nFieldCount = result.nFieldCount;
    if (result.nFieldCount <= PREVIEW_ROWS) {
        m_grid.m_bScrollEnabled = false;
    } else {
        m_grid.m_bScrollEnabled = true;
        m_grid.SetScrollRange(result.nFieldCount - PREVIEW_ROWS);
    }
    window.m_nRecordCount = result.nRecordCount;
    m_grid.SetRecordPos(nCur, result.nRecordCount);
}

namespace {

bool IsFresh(const CConvertWindow& window)
{
    if (window.m_nCurRecord != 1 || window.m_nRecordCount != 1 || window.m_nFieldCount != 0 ||
        window.m_nFirstField != 1 || window.m_grid.m_bScrollEnabled || window.m_grid.m_nScrollMax != 0)
        return false;
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        if (window.m_grid.m_rows[r].strNumber != std::to_string(r + 1))
            return false;
    return true;
}

// Splits record 1 only to count its fields, and record nRecord into a copy of the grid, from
// the first field as the clamp against record 1's count gives it.
class CPairFill : public CScanSink {
public:
    CPairFill(const CPreviewGrid& grid, int64_t nRecord, int64_t nFirst)
        : m_grid(grid), m_nRecord(nRecord), m_nFirst(nFirst)
    {
    }

    void OnFieldEnd(int64_t nRecord, int64_t nField, std::string_view text, bool bRecordEnd) override
    {
        if (nRecord == m_nRecord)
            Fill().OnFieldEnd(nRecord, nField, text, bRecordEnd);
        else
            m_nFirstRecordFields = nField;
    }

    void OnEndOfFile(int64_t nRecord, int64_t nField, std::string_view text) override
    {
        if (nRecord == m_nRecord)
            Fill().OnEndOfFile(nRecord, nField, text);
    }

    // Record 1 is split only for its count, which its last field's end tells.
    int64_t NextTextWanted(int64_t nRecord, int64_t nField) const override
    {
        if (nRecord != m_nRecord)
            return INT64_MAX;
        return m_fill ? m_fill->NextTextWanted(nRecord, nField) : nField;
    }

    CPreviewFill& Fill()
    {
        if (!m_fill) {
            // ClampFirstField against record 1's count, as the second refresh does it.
            if (m_nFirst > m_nFirstRecordFields)
                m_nFirst = m_nFirstRecordFields;
            if (m_nFirst == 0)
                m_nFirst = 1;
            m_fill.emplace(m_grid, m_nFirst);
        }
        return *m_fill;
    }

    CPreviewGrid m_grid;
    const int64_t m_nRecord;
    int64_t m_nFirst;
    int64_t m_nFirstRecordFields = 0;
    std::optional<CPreviewFill> m_fill;
};

}  // namespace

bool CPreviewFill::ScanPair(FILE* pFile, CRecordScanner& scanner, CConvertWindow& window, int64_t nRecord,
                            int64_t nFirst, SCAN_RESULT& lastScan, int64_t* pFirstRecordFields)
{
    if (!pFile || nRecord < 2 || !IsFresh(window) || !scanner.BoundsIndependentOfSplit())
        return false;
    scanner.SetSecondRecord(1);
    CPairFill pair(window.m_grid, nRecord, nFirst);
    const SCAN_RESULT result = scanner.ScanFrom(pFile, 0, nRecord, pair);
    lastScan = result;
    if (result.nRecordCount < nRecord || result.nReadErrno != 0)
        return false;  // the two scans one at a time, which report a read error

    // What the first scan (record 1 from field 1) leaves for the second: the counts it compares
    // with and the scroll range, kept when the second record has twelve fields or fewer.
    CPreviewGrid& grid = pair.m_grid;
    if (pair.m_nFirstRecordFields > PREVIEW_ROWS) {
        grid.m_bScrollEnabled = true;
        grid.SetScrollRange(pair.m_nFirstRecordFields - PREVIEW_ROWS);
    }
    pair.Fill().Finish(window, result, nRecord);
    window.m_grid = grid;
    window.m_nCurRecord = nRecord;
    window.m_nFirstField = pair.m_nFirst;
    if (pFirstRecordFields)
        *pFirstRecordFields = pair.m_nFirstRecordFields;
    return true;
}
