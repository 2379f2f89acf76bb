// Over 500 lines: scan, run checks and output all act on the one import stream it holds.
#include "DelimitedConverter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "ConvertWindow.h"
#include "CountMemo.h"
#include "DelimiterChoices.h"
#include "DialectReading.h"
#include "DocumentWriter.h"
#include "ExportPlan.h"
#include "FieldType.h"
#include "GeneralExport.h"
#include "ImportFile.h"
#include "ImportStart.h"
#include "ImportText.h"
#include "TextDetector.h"
#include "WindowRunPort.h"
#include "OnePassExport.h"
#include "OutputFile.h"
#include "OutputName.h"
#include "PreviewFill.h"
#include "PreviewTrail.h"
#include "RecordScanner.h"
#include "RunInput.h"

namespace {

// Copies at most MAX_DELIMITER bytes of text, up to its first NUL, into a delimiter.
void SetDelimiter(char (&szDelim)[MAX_DELIMITER + 1], std::string_view text)
{
    // Without a NUL, find gives npos, the largest size_t, so the limit and then the text's own
    // length decide. A NUL at the start gives an empty delimiter.
    const size_t nLen = std::min(text.find('\0'), static_cast<size_t>(MAX_DELIMITER));
    const size_t nCopy = std::min(nLen, text.size());
    std::memcpy(szDelim, text.data(), nCopy);
    szDelim[nCopy] = '\0';
}

// A number label read as atoi reads it; strtoll saturates instead of overflowing.
int64_t LabelNumber(const std::string& strLabel)
{
    // An empty label, or one that does not start with a number, gives 0.
    return std::strtoll(strLabel.c_str(), nullptr, 10);
}

}  // namespace

CDelimitedConverter::CDelimitedConverter(CConvertWindow& window)
    : m_window(window), m_pTextFormat(std::make_unique<CTextFormat>(TEXT_FORMAT::ASCII))
{
}

void CDelimitedConverter::SetTextFormatFromFile(std::function<TEXT_FORMAT()> decide)
{
    // While this flag is set, SetImportFile leaves the format alone instead of putting
    // m_chosenFormat back over the deciding one.
    m_bFormatFromFile = true;
    m_chosenFormat = TEXT_FORMAT::ASCII;
    m_pTextFormat = std::make_unique<CTextFormat>(std::move(decide));
}

// Keeps the format asked for in m_chosenFormat apart from the one in force, so that SetImportFile
// can apply it anew to each file. With Windows-1252 chosen, a file decoded from UTF-16 is read as
// UTF-8, and the next plain file as Windows-1252 again.
void CDelimitedConverter::SetTextFormat(TEXT_FORMAT format)
{
    // A format that decides from the file goes first, so that the comparison below asks one whose
    // answer is fixed.
    if (m_bFormatFromFile)
        m_pTextFormat = std::make_unique<CTextFormat>(format);
    m_bFormatFromFile = false;
    m_chosenFormat = format;
    // Decoded UTF-16 is UTF-8 text, which either letter format keeps.
    if (m_bFromUtf16 && format == TEXT_FORMAT::WINDOWS_1252)
        format = TEXT_FORMAT::UTF8;
    if (format != m_pTextFormat->Format())
        m_pTextFormat = std::make_unique<CTextFormat>(format);
}

// Losses of the last scan are put down to the record on show, hence a count of one. An open quote
// is put down to the last record, because a quote left open runs to the end of the file.
IMPORT_NOTICES CDelimitedConverter::PreviewNotices() const
{
    IMPORT_NOTICES notices;
    notices.loss = m_lastScan.loss;
    if (notices.loss.Any()) {
        notices.nLossRecords = 1;
        notices.nFirstLossRecord = m_window.m_nCurRecord;
    }
    if (m_lastScan.bOpenQuote)
        notices.nOpenQuoteRecord = m_window.m_nRecordCount;
    NoteFileText(notices);
    return notices;
}

// Adds what the file's own bytes tell. The caller must have filled in notices.loss before, since
// it decides whether an ASCII reading is looked into at all.
void CDelimitedConverter::NoteFileText(IMPORT_NOTICES& notices) const
{
    if (!m_pFile)
        return;
    // Read at offsets of their own: the stream's position and buffer stay as they were.
    const int fd = ::fileno(m_pFile);
    char start[64];
    const ssize_t nRead = CImportStart::ReadAt(m_pFile, start, sizeof start, 0);
    // A failed read gives -1, which is taken as no bytes rather than as a huge length.
    notices.bLooksUtf16 = IMPORT_NOTICES::LooksUtf16(std::string_view(start, nRead > 0 ? static_cast<size_t>(nRead) : 0));
    // Decoded UTF-16 is UTF-8 and either letter format keeps it; other files are looked at only
    // where a notice needs it: a loss in ASCII, or a file read as Windows-1252.
    const TEXT_FORMAT chosen = m_bFormatFromFile ? m_pTextFormat->Format() : m_chosenFormat;
    const bool bAscii = chosen == TEXT_FORMAT::ASCII && notices.loss.nBytes > 0;
    if (m_bFromUtf16 || (!bAscii && chosen != TEXT_FORMAT::WINDOWS_1252))
        return;
    const TEXT_FORMAT detected = CTextDetector::FromDescriptor(fd, CImportStart::Of(m_pFile), CTextDetector::NOTICE_BYTES).format;
    // The format proposed is one of the two that keep letters: whatever is not detected as
    // Windows-1252, plain ASCII included, becomes UTF-8.
    notices.keeping = detected == TEXT_FORMAT::WINDOWS_1252 ? TEXT_FORMAT::WINDOWS_1252 : TEXT_FORMAT::UTF8;
    notices.bLooksUtf8 = chosen == TEXT_FORMAT::WINDOWS_1252 && detected == TEXT_FORMAT::UTF8;
}

// Empties the list in the window, so the window must outlive the converter. An output stream still
// held here was never passed on to a COutputFile, so it is closed here.
CDelimitedConverter::~CDelimitedConverter()
{
    m_window.m_mapList.clear();
    DropCopy();
    if (m_pFile)
        CImportStart::Close(m_pFile);
    if (m_pGivenOutput)
        std::fclose(m_pGivenOutput);
}

// Reads the delimiter choices from the window into the two buffers. A run keeps the delimiters it
// began with, and a choice for which CDelimiterChoices has no bytes leaves the former delimiter in
// place.
void CDelimitedConverter::UpdateDelimiters()
{
    if (m_run.Active())
        return;
    const std::string strField = m_window.GetFieldDelimText();
    if (strField == CDelimiterChoices::OTHER)
        SetDelimiter(m_szFieldDelim, m_window.GetFieldDelimOtherText());
    else if (const char* pszField = CDelimiterChoices::Bytes(strField, true))
        SetDelimiter(m_szFieldDelim, pszField);

    const std::string strRecord = m_window.GetRecordDelimText();
    m_dialect.bAnyLineEnd = strRecord == CDelimiterChoices::ANY_LINE_END;
    if (m_dialect.bAnyLineEnd)
        SetDelimiter(m_szRecordDelim, "\n");  // until the file tells which line end it holds
    else if (strRecord == CDelimiterChoices::OTHER)
        SetDelimiter(m_szRecordDelim, m_window.GetRecordDelimOtherText());
    else if (const char* pszRecord = CDelimiterChoices::Bytes(strRecord, false))
        SetDelimiter(m_szRecordDelim, pszRecord);
}

void CDelimitedConverter::EnableFieldDelimOther(const std::string& strChoice)
{
    m_window.EnableFieldDelimOther(strChoice == CDelimiterChoices::OTHER);
}

void CDelimitedConverter::EnableRecordDelimOther(const std::string& strChoice)
{
    m_window.EnableRecordDelimOther(strChoice == CDelimiterChoices::OTHER);
}

// Takes over the stream, closing the one held before unless it is the same. During a run the new
// stream is closed instead, because the run goes on reading its own; if it is another file than
// the run's, the run is made to fail.
void CDelimitedConverter::SetImportFile(FILE* pFile)
{
    // Export compares this number before and after its refresh to learn whether a file was handed
    // over at all; a null stream does not count.
    if (pFile)
        ++m_nHandOvers;
    if (m_run.Active()) {
        if (pFile && !m_run.IsRunFile(pFile))
            m_run.Fail(ImportText("changed during the conversion"));
        if (pFile && pFile != m_pFile)
            CImportStart::Close(pFile);
        return;
    }
    if (m_pFile && m_pFile != pFile)
        CImportStart::Close(m_pFile);
    // DropCopy sets m_pRead back to the old stream, which is already closed, so the new one must
    // be assigned after it. When the same stream is handed over again, an existing copy stays and
    // is still what is read.
    if (m_pFile != pFile)
        DropCopy();
    m_pFile = pFile;
    if (!m_pCopy)
        m_pRead = pFile;
    if (pFile) {
        m_bFromUtf16 = CImportText::FromUtf16(pFile);
        if (!m_bFormatFromFile)
            SetTextFormat(m_chosenFormat);
    }
}

void CDelimitedConverter::LoadPreview() { LoadPreviewFrom(0, 1); }

// Scans the import for the current record and fills the grid from it. nRecord is the record that
// starts at byte nOffset, a known place from which the scan may resume; 0 and 1 mean the start. A
// failure sets m_bScanFailed, which Export looks at after its refresh.
void CDelimitedConverter::LoadPreviewFrom(int64_t nOffset, int64_t nRecord)
{
    if (!m_pFile) {
        m_window.ShowMessage("An error occured opening the import File");
        return;
    }
    UpdateDelimiters();
    if (!PrepareReading()) {
        m_bScanFailed = true;
        return;
    }
    const int64_t nCur = ClampCurrentRecord();
    const int64_t nFirst = ClampFirstField();
    // Going on from a known offset works only forward. With record 500 known, a current record of
    // 800 is reached from there, while 300 needs a scan from the start.
    const bool bResume = nRecord > 1 && nCur >= nRecord;

    CRecordScanner scanner(m_szFieldDelim, m_szRecordDelim);
    if (m_nScanChunk)
        scanner.SetChunkSize(m_nScanChunk);
    scanner.SetTextFormat(m_pTextFormat.get());
    scanner.SetQuoteEscapes(m_dialect.QuoteEscapes());
    if (bResume)
        scanner.SetFirstRecord(nRecord);
    int64_t nRecalled = 0;
    bool bRecalledOpenQuote = false;
    // A count still good for this file spares the rest of the scan, which then stops once the
    // current record is split. While the count is put off, the memo is not asked.
    const bool bRecalled =
        !m_bCountLater && m_countMemo.Recall(m_pRead, m_szFieldDelim, m_szRecordDelim, nRecalled, bRecalledOpenQuote);
    scanner.SetStopAfterSplit(m_bCountLater || bRecalled);
    if (!m_run.Active())
        scanner.SetProgress([this](int64_t nRecord, int64_t nFields) { m_window.ScanProgress(nRecord, nFields); });
    // Only the first scan of an export may be given up half way; Export then finishes the output
    // as cancelled.
    if (m_bOpeningRun)
        scanner.SetAbandonCheck([this] { return m_window.CancelWaiting(); });
    CPreviewFill fill(m_window.m_grid, nFirst);
    SCAN_RESULT result = scanner.ScanFrom(m_pRead, bResume ? nOffset : 0, nCur, fill);
    // The scan counts from where it began, but CheckRunScan compares with the size of the whole
    // file: 500 bytes read from offset 1000 make 1500.
    if (bResume)
        result.nBytes += static_cast<uint64_t>(nOffset);
    const bool bStopped = result.nRecordCount == CRecordScanner::UNCOUNTED;
    if (bStopped && bRecalled) {
        result.nRecordCount = nRecalled;
        result.bOpenQuote = bRecalledOpenQuote;
    } else if (!bStopped && result.nReadErrno == 0) {
        // Only a count that ran to its end without a read error is worth keeping for later scans.
        m_countMemo.Remember(m_pRead, m_szFieldDelim, m_szRecordDelim, result.nRecordCount, result.bOpenQuote);
    }
    m_lastScan = result;
    fill.Finish(m_window, result, nCur);
    m_bScanFailed = result.nReadErrno != 0;
    if (m_bScanFailed)
        m_strLastError = ReadErrorText(result.nReadErrno);
    // A scan that stopped early has read just a part, so its byte count would wrongly look like a
    // file that shrank.
    if (m_run.Active() && !bStopped)
        CheckRunScan(result);

    // The count may come out lower than the current record, as when the file shrank from 10
    // records to 4 while record 10 was on show. The number is then clamped to 4 and the preview is
    // scanned again from the start, as record 4 has not been split yet.
    if (m_window.m_nCurRecord > m_window.m_nRecordCount) {
        ClampCurrentRecord();
        LoadPreview();
    }
}

// Works on m_pRead and the delimiters as the last LoadPreview left them; it neither asks the
// window for its choices nor prepares the file, so a preview must have been loaded before.
bool CDelimitedConverter::LoadPreviewPair(int64_t nRecord, int64_t nFirst, int64_t* pFirstRecordFields)
{
    CRecordScanner scanner(m_szFieldDelim, m_szRecordDelim);
    scanner.SetTextFormat(m_pTextFormat.get());
    scanner.SetQuoteEscapes(m_dialect.QuoteEscapes());
    return CPreviewFill::ScanPair(m_pRead, scanner, m_window, nRecord, nFirst, m_lastScan, pFirstRecordFields);
}

// Corrects the window's own counter in place. The upper bound is applied last and wins: with a
// record count of 0 the result is 0, not 1.
int64_t CDelimitedConverter::ClampCurrentRecord()
{
    int64_t& nCur = m_window.m_nCurRecord;
    if (nCur < 1)
        nCur = 1;
    if (nCur > m_window.m_nRecordCount)
        nCur = m_window.m_nRecordCount;
    return nCur;
}

int64_t CDelimitedConverter::ClampFirstField()
{
    int64_t& nFirst = m_window.m_nFirstField;
    if (nFirst > m_window.m_nFieldCount)
        nFirst = m_window.m_nFieldCount;
    // Tested after the cap, so that a record without fields, which brings the number down to 0,
    // still shows from field 1.
    if (nFirst == 0)
        nFirst = 1;
    return nFirst;
}

int CDelimitedConverter::LookupFieldType(CFieldMap* pMap) const { return pMap->Lookup() ? 1 : 0; }

// Keeps at most one mapping for each field number: a new one for a known field takes the old one's
// place in the list, and others go to the end. The order is thus that in which the fields were
// first mapped.
void CDelimitedConverter::AddMapping(std::unique_ptr<CFieldMap> pMap)
{
    if (!pMap || m_run.Active())
        return;  // the list never holds a null record, and stays as a run found it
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

// Adds the names on show to the list, which is not emptied first: mappings of fields outside the
// visible rows survive, and so does one whose name cell was cleared.
void CDelimitedConverter::CollectMappings()
{
    if (m_run.Active())
        return;
    for (const PREVIEW_ROW& row : m_window.m_grid.m_rows) {
        if (row.strName.empty())
            continue;
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_strName = row.strName;
        pMap->m_nField = LabelNumber(row.strNumber);
        AddMapping(std::move(pMap));
    }
}

void CDelimitedConverter::ShowMappings()
{
    CPreviewGrid& grid = m_window.m_grid;
    for (PREVIEW_ROW& row : grid.m_rows)
        row.strName.clear();
    for (const std::unique_ptr<CFieldMap>& pMap : m_window.m_mapList) {
        if (!pMap)
            break;
        const int64_t nStart = LabelNumber(grid.m_rows[0].strNumber);
        // Unsigned: the distance between any two 64-bit numbers, without overflow.
        const uint64_t nOffset = static_cast<uint64_t>(pMap->m_nField) - static_cast<uint64_t>(nStart);
        // With 13 as the first label, field 15 goes to row 2, counted from 0. Field 5 must fail
        // the first test, because its unsigned distance has wrapped round. Mappings outside the
        // rows stay in the list without being shown.
        if (pMap->m_nField >= nStart && nOffset < PREVIEW_ROWS) {
            grid.m_rows[nOffset].strName = pMap->m_strName;
        }
    }
}

// ---- export ----

namespace {

std::string Quoted(const std::string& strPath) { return "'" + strPath + "'"; }

}  // namespace

// Opens the output in one of three ways: the stream handed in by SetOutput, a name given or typed,
// or a name derived from the import file. The document's header is written at once. On null,
// m_strLastError tells the reason, except after a cancel, which sets m_bOpenCancelled instead.
FILE* CDelimitedConverter::OpenOutput()
{
    m_strLastError.clear();
    m_bOpenCancelled = m_bOldKept = false;
    const std::string strImport = m_window.GetImportPathText();
    const std::string strExport = m_strGivenOutput.empty() ? m_window.GetExportPathText() : m_strGivenOutput;
    m_pOutput = std::make_unique<COutputFile>();
    if (m_pGivenOutput) {
        m_strOutputPath = strExport;
        // A stream onto the import file would feed the run its own document without end.
        if (COutputName::IsSameFile(m_pGivenOutput, strImport)) {
            m_strLastError = "output " + Quoted(strExport) + " is the import file";
            return nullptr;
        }
        // The exchange passes ownership on, so that neither SetOutput nor the destructor closes
        // the stream a second time.
        m_pOutput->Adopt(std::exchange(m_pGivenOutput, nullptr), strExport);
    } else if (!m_strGivenOutput.empty() || COutputName::IsTyped(strExport)) {
        m_strOutputPath = strExport;
        if (COutputName::IsSameFile(strExport, strImport)) {
            m_strLastError = "output " + Quoted(strExport) + " is the import file";
            return nullptr;
        }
        // A name given to the command line may wait for a reader; the window's must not hang.
        const bool bWait = !m_strGivenOutput.empty();
        if (!m_pOutput->OpenTyped(strExport, bWait, [this] { return m_window.CancelWaiting(); })) {
            // Saved at once, since the cancel check and the stat below may change errno.
            const int nError = errno;
            // A cancel that came while the open waited (or broke into it) ends the run as a cancel.
            if (nError == ECANCELED || m_window.CancelWaiting()) {
                m_bOpenCancelled = true;
                return nullptr;
            }
            struct stat info {};
            if (!m_pOutput->Refusal().empty())
                m_strLastError = m_pOutput->Refusal();
            else if (nError == EWOULDBLOCK)
                m_strLastError = "output " + Quoted(strExport) + " is being written by another conversion";
            else if (nError == ENXIO && ::stat(strExport.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
                m_strLastError = "output " + Quoted(strExport) + " is a pipe that nothing reads";
            else
                m_strLastError = "cannot open output " + Quoted(strExport) + ": " + std::strerror(nError);
            return nullptr;
        }
    } else if (!m_pOutput->CreateDerived(m_strDeriveFrom.empty() ? strImport : m_strDeriveFrom)) {
        // Taken on failure too, so that the message can tell which name was tried.
        m_strOutputPath = m_pOutput->Name();
        m_strLastError = "cannot open output " + Quoted(m_strOutputPath) + ": " + std::strerror(errno);
        return nullptr;
    }
    m_strOutputPath = m_pOutput->Name();
    FILE* pOut = m_pOutput->Stream();
    CDocumentWriter(pOut).Header();
    return pOut;
}

// Takes ownership of pOut and closes an earlier stream that no run has used. An empty path with a
// null stream goes back to the window's own export path.
void CDelimitedConverter::SetOutput(const std::string& strPath, FILE* pOut)
{
    if (m_pGivenOutput)
        std::fclose(m_pGivenOutput);
    m_strGivenOutput = strPath;
    m_pGivenOutput = pOut;
}

// Runs a whole export: checks the mappings and the import, opens the output, has the window
// refresh, which hands the file back through SetImportFile and scans record 1, and then writes the
// document. Once the output is open, each way out goes through FinishOutput, which closes it and
// keeps or drops it.
int CDelimitedConverter::Export()
{
    m_strLastError.clear();
    m_nRecordsWritten = 0;
    if (m_window.m_mapList.empty()) {
        m_strLastError = "no field is mapped for " + Quoted(m_window.GetImportPathText());
        return EXPORT_FAILED;
    }
    // Checked before OpenOutput, so that a missing or empty import does not bring an output file
    // into being.
    if (!CheckImportFile())
        return EXPORT_FAILED;
    FILE* pOut = OpenOutput();
    if (!pOut)
        return m_bOpenCancelled ? EXPORT_CANCELLED : EXPORT_FAILED;
    m_window.m_nCurRecord = 1;
    m_window.m_nFirstField = 1;
    const long long nHandOvers = m_nHandOvers;
    // A run that shows no progress needs no count before its first record; the one-pass
    // export counts the records as it goes, the general one with its first record.
    UpdateDelimiters();
    m_bCountLater = !m_window.ShowsProgress();
    m_bOpeningRun = true;
    try {
        m_window.Refresh();
    } catch (const std::bad_alloc&) {
        // Cleared on this path too, or later previews would go on without a count and could be
        // abandoned.
        m_bCountLater = m_bOpeningRun = false;
        m_strLastError = OutOfMemoryText();
        return FinishOutput(EXPORT_FAILED, 0);
    }
    m_bCountLater = m_bOpeningRun = false;
    // No new stream since the number was noted means that the refresh could not open the import,
    // even if an older stream is still held.
    if (m_nHandOvers == nHandOvers || !m_pFile) {
        m_strLastError = ImportRefusal();
        return FinishOutput(EXPORT_FAILED, 0);
    }
    // LoadPreviewFrom has already put the reason into m_strLastError.
    if (m_bScanFailed)
        return FinishOutput(EXPORT_FAILED, 0);
    if (m_lastScan.bAbandoned)
        return CancelFirstRecord(pOut);
    // From here until End, the delimiters, the mappings and the stream stay as they are: the
    // methods that would change them test m_run.Active() first.
    m_run.Begin(m_pRead, m_window.GetImportPathText());
    const int nResult = RunExport(pOut);
    // EndPass ends a run that was read without error; this covers the ways that do not reach it,
    // such as a read error or a lack of memory.
    m_run.End();
    return nResult;
}

// Finishes a run cancelled before record 1 was split: the document gets the start of its body and
// no records. The inner braces end the writer before FinishOutput closes the stream beneath it.
int CDelimitedConverter::CancelFirstRecord(FILE* pOut)
{
    int nWriteErrno = 0;
    {
        CDocumentWriter writer(pOut);
        writer.BodyStart();
        nWriteErrno = writer.GetErrno();
    }
    return FinishOutput(EXPORT_CANCELLED, nWriteErrno);
}

int CDelimitedConverter::RunExport(FILE* pOut)
{
    int nResult = EXPORT_FAILED, nWriteErrno = 0;
    try {
        nResult = WriteDocument(pOut, nWriteErrno);
    } catch (const std::bad_alloc&) {
        // Memory ran out part way: the run fails, and its document goes as after any failure.
        m_strLastError = OutOfMemoryText();
        nResult = EXPORT_FAILED;
    }
    return FinishOutput(nResult, nWriteErrno);
}

// Runs the export over all records and settles its result, error text and notices. nWriteErrno is
// set only at the end, so an exception on the way leaves the caller's 0. The trailer is written
// for a complete run alone.
int CDelimitedConverter::WriteDocument(FILE* pOut, int& nWriteErrno)
{
    const CExportPlan plan(m_window.m_mapList);
    CDocumentWriter writer(pOut, CDocumentWriter::RUN_BUFFER);
    CPreviewTrail trail(m_window, plan);
    m_notices = IMPORT_NOTICES{};
    int nResult = IsOnePass() ? RunOnePass(plan, writer, trail) : RunGeneral(plan, writer, trail);
    // The general run leaves its open quote in m_lastScan, while the notices of a one-pass run are
    // taken whole from its result.
    if (!IsOnePass() && m_lastScan.bOpenQuote)
        m_notices.nOpenQuoteRecord = m_window.m_nRecordCount;
    // A count left open by the opening refresh is taken now where the run did not settle it
    // and the window shows it.
    if (m_window.m_nRecordCount == CRecordScanner::UNCOUNTED && m_window.KeepsPreview())
        CountRecords();
    // The run's fault is a last resort: a text set by the pass itself is closer to the cause.
    if (nResult == EXPORT_FAILED && m_strLastError.empty())
        m_strLastError = m_run.Fault();
    if (nResult == EXPORT_OK && !m_pTextFormat->LettersFault().empty()) {
        // Letters the run could not decode were left out: the document is not the file's.
        m_strLastError = "cannot read the letters of " + Quoted(m_window.GetImportPathText()) + ": " +
                         m_pTextFormat->LettersFault();
        nResult = EXPORT_FAILED;
    }
    // Has to follow the run, whose losses decide what is looked for in the file.
    NoteFileText(m_notices);
    if (nResult == EXPORT_OK)
        writer.Trailer();
    writer.Flush();  // the writer hands nothing more to the stream once it is closed
    nWriteErrno = writer.GetErrno();
    return nResult;
}

int CDelimitedConverter::RunOnePass(const CExportPlan& plan, CDocumentWriter& writer, CPreviewTrail& trail)
{
    CWindowRunPort port(m_window, trail);
    COnePassExport pass(m_pRead, m_szFieldDelim, m_szRecordDelim, plan, writer, port, m_pacing,
                        *m_pTextFormat);
    pass.SetQuoteEscapes(m_dialect.QuoteEscapes());
    const COnePassExport::RESULT result = pass.Run();
    // Taken before the result is judged, so that a failed or cancelled run tells its whole records
    // too.
    m_nRecordsWritten = port.WholeRecords();
    m_notices = result.notices;
    if (ReadFailed(result.nReadErrno, result.bShort, result.nBytesAtEnd))
        return EXPORT_FAILED;
    if (result.nResult == EXPORT_OK) {
        trail.Close(result.nRecords, result.nLastStart);
        if (m_window.m_nRecordCount == CRecordScanner::UNCOUNTED)
            m_window.m_nRecordCount = result.nRecords;  // the run read every record
    }
    return EndPass(result.nResult, pass.LookedUp(), trail);
}

int CDelimitedConverter::RunGeneral(const CExportPlan& plan, CDocumentWriter& writer, CPreviewTrail& trail)
{
    CWindowRunPort port(m_window, trail);
    CGeneralExport run(m_pRead, m_szFieldDelim, m_szRecordDelim, plan, writer, port, m_pacing);
    run.SetTextFormat(*m_pTextFormat);
    run.SetQuoteEscapes(m_dialect.QuoteEscapes());
    // Noted before the run, which may put a real count in its place.
    const bool bCountHere = m_window.m_nRecordCount == CRecordScanner::UNCOUNTED;
    const CGeneralExport::RESULT result = run.Run();
    m_nRecordsWritten = port.WholeRecords();
    if (bCountHere)
        m_lastScan.bOpenQuote = run.OpenQuote();  // the opening scan stopped after record 1
    m_notices.loss = run.Notices().loss;
    m_notices.nLossRecords = run.Notices().nLossRecords;
    m_notices.nFirstLossRecord = run.Notices().nFirstLossRecord;
    m_notices.nTagFields = run.Notices().nTagFields;
    m_notices.nFirstTagRecord = run.Notices().nFirstTagRecord;
    if (ReadFailed(result.nReadErrno, false, result.nBytesAtEnd))
        return EXPORT_FAILED;
    if (result.nResult == EXPORT_OK)
        trail.Close(0, result.nLastStart);
    return EndPass(result.nResult, run.LookedUp(), trail);
}

// Tells whether the input failed the run, and sets the text for it. If the file had 1000 bytes at
// the start and ended after 900, it changed; if all 1000 were read, m_run.Changed still has the
// last word. A negative nBytesAtEnd skips both checks.
bool CDelimitedConverter::ReadFailed(int nReadErrno, bool bShort, int64_t nBytesAtEnd)
{
    if (nReadErrno != 0) {
        m_strLastError = ReadErrorText(nReadErrno);
        return true;
    }
    if (bShort || (nBytesAtEnd >= 0 && (nBytesAtEnd < m_run.Size() ||
                                        m_run.Changed(m_pRead)))) {
        m_strLastError = ImportText("changed during the conversion");
        return true;
    }
    return false;
}

int CDelimitedConverter::EndPass(int nResult, bool bLookedUp, CPreviewTrail& trail)
{
    // The step-by-step run looks every mapping up once its first record's first turn passed.
    if (bLookedUp)
        for (const auto& pMap : m_window.m_mapList)
            LookupFieldType(pMap.get());
    m_run.End();  // the file is read: the closing scan or refresh may take a fresh stream
    // The trail decides where the closing preview starts and calls back with a byte offset and its
    // record, so a long file need not be scanned again from the start.
    trail.Apply(m_window, [this](int64_t nOffset, int64_t nRecord) { LoadPreviewFrom(nOffset, nRecord); });
    return nResult;
}

// One mapping with a negative field number, or delimiters that IsExact turns down, sends the whole
// run through RunGeneral.
bool CDelimitedConverter::IsOnePass() const
{
    const bool bNegative = std::any_of(m_window.m_mapList.begin(), m_window.m_mapList.end(),
                                       [](const auto& pMap) { return pMap->m_nField < 0; });
    return m_bOnePassAllowed && COnePassExport::IsExact(m_szFieldDelim, m_szRecordDelim) && !bNegative;
}

void CDelimitedConverter::CountRecords()
{
    // Records are counted alike whichever record is split where the one-pass export runs.
    class CNoSink : public CScanSink {
        void OnFieldEnd(int64_t, int64_t, std::string_view, bool) override {}
        void OnEndOfFile(int64_t, int64_t, std::string_view) override {}
    } sink;
    // Records count from 1, so asking for record 0 has none of them split; the sink ignores
    // whatever it is told, as just the count is wanted.
    const SCAN_RESULT result = CRecordScanner(m_szFieldDelim, m_szRecordDelim).ScanFrom(m_pRead, 0, 0, sink);
    if (result.nReadErrno != 0)
        return;  // a count cut short by a failed read is no count: the label stays as it was
    m_window.m_nRecordCount = result.nRecordCount;
    m_window.m_grid.SetRecordPos(m_window.m_nCurRecord, result.nRecordCount);
}

// Makes the run fail when a full scan read less than the file held at its start, such as 900 bytes
// of 1000. The size is tested for being negative before the cast, which would turn -1 into a huge
// number.
void CDelimitedConverter::CheckRunScan(const SCAN_RESULT& result)
{
    if (result.nReadErrno != 0)
        m_run.Fail(ReadErrorText(result.nReadErrno));
    else if (m_run.Size() >= 0 && result.nBytes < static_cast<uint64_t>(m_run.Size()))
        m_run.Fail(ImportText("changed during the conversion"));
}

std::string CDelimitedConverter::ImportText(const std::string& strWhat) const
{
    return "import file " + Quoted(m_window.GetImportPathText()) + " " + strWhat;
}

std::string CDelimitedConverter::OutOfMemoryText() const
{
    return "out of memory converting " + Quoted(m_window.GetImportPathText());
}

std::string CDelimitedConverter::ReadErrorText(int nErrno) const
{
    return "read error on " + Quoted(m_window.GetImportPathText()) + ": " + std::strerror(nErrno);
}

// Finds the reason why a refresh brought no usable file. The error of the refresh's own open comes
// first; without one the file is measured anew, and may by now be missing, empty or filled again.
std::string CDelimitedConverter::ImportRefusal() const
{
    const std::string strPath = m_window.GetImportPathText();
    int nError = m_window.m_nOpenError;
    const long nSize = nError != 0 ? -1 : CImportFile::Measure(strPath, nError, m_window.m_nImportStart);
    if (nSize < 0)
        return "cannot open import file " + Quoted(strPath) + ": " + std::strerror(nError);
    if (m_run.Active())
        return ImportText("changed during the conversion");
    // Content that the refresh did not find came in since.
    return ImportText(nSize == 0 ? "is empty" : "cannot be read or is empty");
}

bool CDelimitedConverter::CheckImportFile()
{
    const std::string strPath = m_window.GetImportPathText();
    if (strPath.empty()) {
        m_strLastError = "cannot open import file " + Quoted(strPath) + ": no path given";
        return false;
    }
    int nError = 0;
    const long nSize = CImportFile::Measure(strPath, nError, m_window.m_nImportStart);
    if (nSize < 0)
        m_strLastError = "cannot open import file " + Quoted(strPath) + ": " + std::strerror(nError);
    else if (nSize == 0)
        m_strLastError = ImportText("is empty");
    return nSize > 0;
}

int CDelimitedConverter::FinishOutput(int nResult, int nWriteErrno)
{
    // Whatever happened, the document is handed to the file and closed now; a write, flush or
    // close that fails turns the run into a failed one. A complete run puts the document under
    // its name, and so does a cancelled one under a new name; a failed run, or a cancelled one
    // over an existing file, leaves no document of its own behind and that file as it was.
    const int nCloseErrno = m_pOutput->Close();
    // The first error is the cause and a failing close often just its echo, so the close counts
    // only when the writing went well.
    if (nWriteErrno == 0)
        nWriteErrno = nCloseErrno;
    if (nWriteErrno != 0) {
        // A run that had already failed keeps its own reason; a complete or cancelled one becomes
        // a write error.
        if (nResult != EXPORT_FAILED || m_strLastError.empty())
            m_strLastError = "write error on " + Quoted(m_strOutputPath) + ": " + std::strerror(nWriteErrno);
        nResult = EXPORT_FAILED;
    }
    // A cancel leaves an existing file as it was: its replacement is dropped.
    m_bOldKept = nResult == EXPORT_CANCELLED && m_pOutput->Kind() == COutputFile::KIND::REPLACE;
    std::string strError;
    // Keep is told whether the run was complete, as a cancelled document is kept in another way.
    // If it fails, the run counts as failed and the output is discarded below.
    if (nResult != EXPORT_FAILED && !m_bOldKept && !m_pOutput->Keep(nResult == EXPORT_OK, strError)) {
        m_strLastError = strError;
        nResult = EXPORT_FAILED;
    }
    if (nResult == EXPORT_FAILED)
        m_strLastError += m_pOutput->Discard();
    else if (m_bOldKept)
        m_pOutput->Discard();
    m_strOutputPath = m_pOutput->Name();  // a derived name taken since moves on
    return nResult;
}

// Goes back to reading the import stream itself. Clearing the key makes the next PrepareReading
// work out the reading afresh.
void CDelimitedConverter::DropCopy()
{
    if (m_pCopy)
        CImportStart::Close(m_pCopy);
    m_pCopy = nullptr;
    m_pRead = m_pFile;
    m_strReadKey.clear();
}

// Settles what the scans read: the import stream itself, or a temporary copy when its quoting or
// line ends call for one. It sets m_pRead and the record delimiter, so it must come after
// UpdateDelimiters and before a scan.
bool CDelimitedConverter::PrepareReading()
{
    if (m_run.Active())
        return true;  // a run keeps the stream it reads
    m_dialect.strField = m_szFieldDelim;
    // With any line end chosen, the buffer holds just a placeholder, which must not pass for the
    // user's delimiter.
    if (!m_dialect.bAnyLineEnd)
        m_dialect.strRecord = m_szRecordDelim;
    // Quotes that merely toggle, with a fixed record delimiter, are what the scanner reads as it
    // is, so no plan is needed.
    if (m_dialect.Quotes() == QUOTE_RULE::TOGGLE && !m_dialect.bAnyLineEnd) {
        DropCopy();
        return true;
    }
    const int fd = ::fileno(m_pFile);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        m_strLastError = ReadErrorText(errno);
        return false;
    }
    const int64_t nStart = CImportStart::Of(m_pFile);
    // The key holds what the plan and the copy depend on: the file as it stands, where the import
    // starts, the quote rule and the delimiters. A change in one of them brings a new plan.
    std::string strKey = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                         std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                         std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(nStart) + ":" +
                         std::to_string(static_cast<int>(m_dialect.quotes)) + ":" +
                         (m_dialect.bAnyLineEnd ? "any" : m_dialect.strRecord) + ":" + m_dialect.strField;
    if (strKey == m_strReadKey && m_pRead) {
        // UpdateDelimiters has just put the placeholder or the typed delimiter back, so the one
        // found for this file must be restored even though nothing else changed.
        SetDelimiter(m_szRecordDelim, m_strReadRecord.c_str());
        return true;
    }
    // This clears the old key as well, and the new one is set only at the very end, so a failure
    // on the way is tried again at the next call.
    DropCopy();
    const CDialectReading::PLAN plan = CDialectReading::Plan(fd, nStart, m_dialect);
    if (plan.nErrno != 0) {
        m_strLastError = ReadErrorText(plan.nErrno);
        return false;
    }
    if (plan.bCopy) {
        std::string strError;
        const int fdCopy = CImportText::NewTemporary(strError);
        FILE* pCopy = fdCopy >= 0 ? ::fdopen(fdCopy, "rb") : nullptr;
        // The copy is written through fdCopy, which shares its file offset with pCopy; without
        // going back to 0, reading would begin at the copy's end.
        if (!pCopy || !CDialectReading::Copy(fd, nStart, m_dialect, fdCopy) || std::fseek(pCopy, 0, SEEK_SET) != 0) {
            m_strLastError = strError.empty() ? ReadErrorText(errno != 0 ? errno : EIO) : strError;
            // Once fdopen has succeeded the stream owns the descriptor, and fclose closes both;
            // closing fdCopy as well would close it twice.
            if (pCopy)
                std::fclose(pCopy);
            else if (fdCopy >= 0)
                ::close(fdCopy);
            return false;
        }
        // The mark carries over to the copy that its text came from UTF-16, which its bytes alone
        // no longer show.
        if (m_bFromUtf16)
            CImportText::MarkFromUtf16(fdCopy);
        // The import stream stays open beside the copy: the next call compares its state with the
        // key, and NoteFileText reads its bytes.
        m_pCopy = m_pRead = pCopy;
    }
    m_strReadRecord = plan.strRecord;
    SetDelimiter(m_szRecordDelim, m_strReadRecord.c_str());
    m_strReadKey = strKey;
    return true;
}
