/*
 * Writes one document body per record, taking field texts from the preview grid. Run moves the
 * window to the next record and reloads the preview after each body. WriteRecord gathers mappings
 * with the same id into one group, and FetchFieldText turns the preview page when a field lies
 * outside it. Scans report failure through the converter, so RunFailed is asked after each step
 * that may read.
 */
#include "StepExport.h"

#include <cstdlib>
#include <set>

#include "ConvertWindow.h"
#include "DelimitedConverter.h"
#include "DocumentWriter.h"
#include "RecordScanner.h"

namespace {

// Catches the whole text of one field of the record a scan splits.
class CFieldCatch : public CScanSink {
public:
    explicit CFieldCatch(int64_t nField) : m_nField(nField) {}

    void OnFieldEnd(int64_t, int64_t nField, std::string_view text, bool) override { Take(nField, text); }
    // The file's end closes a field too, so the last one is caught even without a delimiter after
    // it.
    void OnEndOfFile(int64_t, int64_t nField, std::string_view text) override { Take(nField, text); }

    std::string m_strText;

private:
    void Take(int64_t nField, std::string_view text)
    {
        if (nField == m_nField)
            m_strText.assign(text);
    }

    const int64_t m_nField;
};

}  // namespace

CStepExport::CStepExport(CDelimitedConverter& converter, CConvertWindow& window,
                         CDocumentWriter& writer, std::chrono::nanoseconds pacing)
    : m_converter(converter), m_window(window), m_writer(writer), m_turnPacer(pacing),
      m_progressPacer(pacing)
{
}

// A write error ends the loop but still gives EXPORT_OK, so the caller must ask the writer as
// well.
int CStepExport::Run()
{
    for (int64_t nRecord = 1; nRecord <= m_window.m_nRecordCount && !m_writer.Failed(); ++nRecord) {
        bool bCancelled = false;
        WriteRecord(bCancelled);
        if (m_converter.RunFailed())
            return EXPORT_FAILED;
        if (bCancelled)
            return EXPORT_CANCELLED;
        ++m_window.m_nCurRecord;
        m_window.m_nFirstField = 1;
        m_converter.LoadPreview();
        if (m_converter.RunFailed())
            return EXPORT_FAILED;
    }
    return EXPORT_OK;
}

void CStepExport::WriteRecord(bool& bCancelled)
{
    m_writer.BodyStart();
    std::set<int32_t> done;
    const CMapList& list = m_window.m_mapList;
    for (auto it = list.begin(); it != list.end(); ++it) {
        CFieldMap& map = **it;
        // The pacer is asked first, so most rounds skip the turn. A cancel leaves the group list
        // and the body unclosed.
        if (m_turnPacer.Due() && m_window.UserInterfaceTurn()) {
            bCancelled = true;
            return;
        }
        m_converter.LookupFieldType(&map);
        // An id already in the set was written with its first mapping. For ids 5, 7, 5 the first
        // round writes both fields of 5, the second writes 7 and the third is skipped.
        if (!done.insert(map.m_nMapId).second)
            continue;
        m_writer.GroupHead(map.m_strType, map.m_nMapId);
        m_writer.Text(FetchFieldText(map.m_nField));
        if (m_converter.RunFailed())
            return;
        for (auto later = std::next(it); later != list.end(); ++later) {
            // Later mappings may not have their id yet, so it is looked up before the comparison.
            m_converter.LookupFieldType(later->get());
            if ((*later)->m_nMapId != map.m_nMapId)
                continue;
            const std::string strText = FetchFieldText((*later)->m_nField);
            if (m_converter.RunFailed())
                return;
            // The group's first text is written even when empty, a later one only when it has
            // content, so no stray blank appears.
            if (!strText.empty()) {
                m_writer.Blank();
                m_writer.Text(strText);
            }
        }
        m_writer.GroupEnd();
    }
    m_writer.BodyEnd();
    const int64_t nCur = m_window.m_nCurRecord, nCount = m_window.m_nRecordCount;
    // The last record is reported whatever the pacer says, so progress reaches its end.
    if (nCur >= nCount || m_progressPacer.Due())
        m_window.ReportProgress(nCur, std::to_string(nCur) + " of " + std::to_string(nCount));
}

std::string CStepExport::FetchFieldText(int64_t nField)
{
    // A reference, so that the page turn below changes the window itself and the refresh's own
    // change to it is seen here.
    int64_t& nFirst = m_window.m_nFirstField;
    // With first field 1, fields 1 to 12 stay on the page; field 13 makes the page start at 13.
    if (nField < nFirst || nField - 11 > nFirst) {
        nFirst = nField;
        m_converter.RefreshDuringRun();
        if (m_converter.RunFailed())
            return {};
    }
    // The refresh may have settled on another first field, so the range is tested again before the
    // rows are indexed.
    if (nField < nFirst || nField - nFirst >= PREVIEW_ROWS)
        return {};
    const int64_t r = nField - nFirst;
    const PREVIEW_ROW& row = m_window.m_grid.m_rows[r];
    // A text that fills the limit may have been cut, so it is read again, even if it was exactly
    // that long.
    if (row.strData.size() < static_cast<std::size_t>(MAX_FIELD_TEXT))
        return row.strData;
    return WholeText(std::strtoll(row.strNumber.c_str(), nullptr, 10));
}

std::string CStepExport::WholeText(int64_t nField)
{
    // The preview keeps MAX_FIELD_TEXT bytes of a field; the document gets all of them.
    CRecordScanner scanner(m_converter.m_szFieldDelim, m_converter.m_szRecordDelim);
    scanner.SetTextLimit(CRecordScanner::WHOLE_TEXT);
    CFieldCatch catcher(nField);
    // The scan counts records from the start of the stream, so it must begin there.
    std::fseek(m_converter.m_pFile, 0, SEEK_SET);
    m_converter.CheckRunScan(scanner.Scan(m_converter.m_pFile, m_window.m_nCurRecord, catcher));
    // Stays empty when the record has no such field.
    return catcher.m_strText;
}
