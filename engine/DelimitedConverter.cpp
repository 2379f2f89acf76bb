/*
 * Previews one record of a delimited file in the window's grid and keeps the window's list of
 * field mappings in step with the names typed there. LoadPreview takes the delimiters from the
 * window, has CRecordScanner feed the record's fields to CPreviewFill, and stores the counts that
 * the next call's clamps use. CollectMappings copies names from the grid to the list and
 * ShowMappings copies them back; both rely on the row numbers that a preview has filled in.
 */
#include "DelimitedConverter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ConvertWindow.h"
#include "FieldType.h"
#include "RecordScanner.h"

namespace {

// The delimiter that a choice text selects; null when the choice leaves the delimiter as it was.
// An empty text selects nothing for the field and is not listed for the record (unchanged).
struct DELIM_CHOICE {
    const char* pszChoice;
    const char* pszField;   // null: unchanged
    const char* pszRecord;  // null: unchanged
};

const DELIM_CHOICE g_delimChoices[] = {
    {"Comma", ",", nullptr},
    {"Semi-Colon", ";", ";"},
    {"CR/LF", "\r\n", "\r\n"},
    {"LF", nullptr, "\n"},
    {"Tab", "\t", "\t"},
    {"Page Break", nullptr, "\f"},
    {"", "", nullptr},
};

// Returns null for a text not in the table, which callers treat like a null delimiter: the old one
// stays.
const DELIM_CHOICE* FindChoice(const std::string& strChoice)
{
    for (const DELIM_CHOICE& choice : g_delimChoices)
        if (strChoice == choice.pszChoice)
            return &choice;
    return nullptr;
}

// Copies at most MAX_DELIMITER bytes of text, up to its first NUL, into a delimiter.
void SetDelimiter(char (&szDelim)[MAX_DELIMITER + 1], std::string_view text)
{
    // Without a NUL, find gives npos, which this min turns into MAX_DELIMITER; the next one keeps
    // the copy inside a shorter text.
    const size_t nLen = std::min(text.find('\0'), static_cast<size_t>(MAX_DELIMITER));
    const size_t nCopy = std::min(nLen, text.size());
    std::memcpy(szDelim, text.data(), nCopy);
    szDelim[nCopy] = '\0';
}

// A number label read as atoi reads it, saturated to the int range instead of overflowing.
int LabelNumber(const std::string& strLabel)
{
    // Text without a leading number gives 0, and strtol itself saturates to the range of long.
    const long nValue = std::strtol(strLabel.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(nValue, INT_MIN, INT_MAX));
}

std::string FormatInt(int n) { return std::to_string(n); }

// Fills the preview rows from the fields of the current record, as the scan meets them.
class CPreviewFill : public CScanSink {
public:
    CPreviewFill(CPreviewGrid& grid, int nFirst) : m_grid(grid), m_nFirst(nFirst) {}

    void OnFieldEnd(int, int nField, std::string_view text, bool bRecordEnd) override
    {
        // Keeps fields m_nFirst to m_nFirst + 11, for example 5 to 16. The long long sum cannot
        // overflow when m_nFirst is near INT_MAX.
        if (nField < m_nFirst || static_cast<long long>(nField) > m_nFirst + 11LL)
            return;
        PREVIEW_ROW& row = m_grid.m_rows[m_nRows++];
        Fill(row, nField, text);
        if (!bRecordEnd)
            row.bNameEnabled = true;
    }

    // The end-of-file row: the record's unended last field, whatever its number.
    void OnEndOfFile(int, int nField, std::string_view text) override
    {
        if (m_nRows >= PREVIEW_ROWS)
            return;
        PREVIEW_ROW& row = m_grid.m_rows[m_nRows++];
        Fill(row, nField, text);
        row.bNameEnabled = true;
    }

    // Blanks the rows the scan did not reach, so that a shorter record leaves nothing of the
    // previous one. It must follow the scan, when m_nRows is the number of rows filled.
    void ClearRest()
    {
        for (int r = m_nRows; r < PREVIEW_ROWS; ++r) {
            PREVIEW_ROW& row = m_grid.m_rows[r];
            row.strData.clear();
            row.bDataEnabled = false;
            row.strName.clear();
            row.bNameEnabled = false;
        }
    }

private:
    static void Fill(PREVIEW_ROW& row, int nField, std::string_view text)
    {
        row.strData.assign(text);
        row.bDataEnabled = true;
        row.strNumber = FormatInt(nField);
    }

    CPreviewGrid& m_grid;
    const int m_nFirst;
    // Rows filled so far, and so the index of the next one.
    int m_nRows = 0;
};

}  // namespace

CDelimitedConverter::CDelimitedConverter(CConvertWindow& window) : m_window(window) {}

CDelimitedConverter::~CDelimitedConverter()
{
    // The list belongs to the window, which must still exist when the converter is destroyed.
    m_window.m_mapList.clear();
    if (m_pFile)
        std::fclose(m_pFile);
}

// Sets each delimiter from the free text when the choice is "Other", else from the table. The two
// lists are handled apart because one choice can set the field delimiter and leave the record
// delimiter alone, as "Comma" does.
void CDelimitedConverter::UpdateDelimiters()
{
    const std::string strField = m_window.GetFieldDelimText();
    if (strField == "Other")
        SetDelimiter(m_szFieldDelim, m_window.GetFieldDelimOtherText());
    else if (const DELIM_CHOICE* pChoice = FindChoice(strField); pChoice && pChoice->pszField)
        SetDelimiter(m_szFieldDelim, pChoice->pszField);

    const std::string strRecord = m_window.GetRecordDelimText();
    if (strRecord == "Other")
        SetDelimiter(m_szRecordDelim, m_window.GetRecordDelimOtherText());
    else if (const DELIM_CHOICE* pChoice = FindChoice(strRecord); pChoice && pChoice->pszRecord)
        SetDelimiter(m_szRecordDelim, pChoice->pszRecord);
}

int CDelimitedConverter::EnableFieldDelimOther(const std::string& strChoice)
{
    m_window.EnableFieldDelimOther(strChoice == "Other");
    return 1;
}

int CDelimitedConverter::EnableRecordDelimOther(const std::string& strChoice)
{
    m_window.EnableRecordDelimOther(strChoice == "Other");
    return 1;
}

// Takes ownership of pFile: the next call or the destructor closes it. Null leaves no file loaded,
// which LoadPreview reports with a message.
int CDelimitedConverter::SetImportFile(FILE* pFile)
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = pFile;
    return 1;
}

int CDelimitedConverter::LoadPreview()
{
    if (!m_pFile) {
        m_window.ShowMessage("An error occured opening the import File");
        return 1;
    }
    std::fseek(m_pFile, 0, SEEK_SET);
    UpdateDelimiters();
    // Both clamps use the counts of the previous scan, since this file's counts are known only
    // after the scan below.
    const int nCur = ClampCurrentRecord();
    const int nFirst = ClampFirstField();

    CRecordScanner scanner(m_szFieldDelim, m_szRecordDelim);
    scanner.SetChunkSize(m_nScanChunk);
    CPreviewFill fill(m_window.m_grid, nFirst);
    const SCAN_RESULT result = scanner.Scan(m_pFile, nCur, fill);
    fill.ClearRest();

    CPreviewGrid& grid = m_window.m_grid;
    m_window.m_nFieldCount = result.nFieldCount;
    if (result.nFieldCount <= PREVIEW_ROWS) {
        grid.m_bScrollEnabled = false;
    } else {
        grid.m_bScrollEnabled = true;
        // The range is the number of fields that do not fit in the rows, so the last position
        // still shows a full grid.
        grid.SetScrollRange(result.nFieldCount - PREVIEW_ROWS);
    }
    m_window.m_nRecordCount = result.nRecordCount;
    grid.m_strRecordPos = FormatInt(nCur) + " of " + FormatInt(result.nRecordCount);

    // The scan can find fewer records than the clamp assumed, as after a change of file or
    // delimiter. With record 9 current and 4 found, the current record becomes 4 and the preview
    // is loaded again for it.
    if (m_window.m_nCurRecord > m_window.m_nRecordCount) {
        ClampCurrentRecord();
        LoadPreview();
    }
    return 1;
}

int CDelimitedConverter::ClampCurrentRecord()
{
    int& nCur = m_window.m_nCurRecord;
    if (nCur < 1)
        nCur = 1;
    // The upper limit comes last, so with no records the result is 0 and not 1.
    if (nCur > m_window.m_nRecordCount)
        nCur = m_window.m_nRecordCount;
    return nCur;
}

int CDelimitedConverter::ClampFirstField()
{
    int& nFirst = m_window.m_nFirstField;
    if (nFirst > m_window.m_nFieldCount)
        nFirst = m_window.m_nFieldCount;
    // Comes after the upper limit: a field count of 0 has just pulled nFirst down to 0, and field
    // numbers start at 1.
    if (nFirst == 0)
        nFirst = 1;
    return nFirst;
}

// Searches the table by exact name up to the entry with a null name. Returns 1 with the id and
// type filled in, or 0 with pMap untouched.
int CDelimitedConverter::LookupFieldType(CFieldMap* pMap) const
{
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType) {
        if (pMap->m_strName == pType->pszName) {
            pMap->m_nMapId = pType->nId;
            pMap->m_strType = pType->pszType;
            return 1;
        }
    }
    return 0;
}

// Keeps one mapping for each field number: a new one replaces the stored one at its place in the
// list, otherwise it goes to the end.
void CDelimitedConverter::AddMapping(std::unique_ptr<CFieldMap> pMap)
{
    if (!pMap)
        return;  // the list never holds a null record
    CMapList& list = m_window.m_mapList;
    for (std::unique_ptr<CFieldMap>& pStored : list) {
        if (!pStored)
            break;
        if (pStored->m_nField == pMap->m_nField) {
            pStored = std::move(pMap);
            return;
        }
    }
    list.push_back(std::move(pMap));
}

// Adds or replaces a mapping for each row with a name. A row without one is skipped, so emptying a
// name in the grid does not remove a mapping stored earlier.
int CDelimitedConverter::CollectMappings()
{
    for (const PREVIEW_ROW& row : m_window.m_grid.m_rows) {
        if (row.strName.empty())
            continue;
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_strName = row.strName;
        pMap->m_nField = LabelNumber(row.strNumber);
        AddMapping(std::move(pMap));
    }
    return 1;
}

int CDelimitedConverter::ShowMappings()
{
    CPreviewGrid& grid = m_window.m_grid;
    for (PREVIEW_ROW& row : grid.m_rows)
        row.strName.clear();
    for (const std::unique_ptr<CFieldMap>& pMap : m_window.m_mapList) {
        if (!pMap)
            break;
        // The first row's label tells which field the grid starts at. With 5 there, a mapping of
        // field 7 goes to row 2; mappings outside the rows stay in the list unseen. The long long
        // difference cannot overflow.
        const long long nStart = LabelNumber(grid.m_rows[0].strNumber);
        const long long nOffset = pMap->m_nField - nStart;
        if (nOffset >= 0 && nOffset < PREVIEW_ROWS)
            grid.m_rows[nOffset].strName = pMap->m_strName;
    }
    return 1;
}

// ---- export: owned by the export engineer ----

FILE* CDelimitedConverter::OpenOutput() { return nullptr; }

void CDelimitedConverter::WriteBodyStart(FILE*) {}

void CDelimitedConverter::WriteMeta(FILE*, const CFieldMap*) {}

void CDelimitedConverter::WriteBodyEnd(FILE*) {}

int CDelimitedConverter::CloseOutput(FILE*) { return 0; }

int CDelimitedConverter::Export() { return EXPORT_FAILED; }

// ---- end export ----
