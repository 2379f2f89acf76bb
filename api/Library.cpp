// The library's two calls over the engine.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "ApiSession.h"
#include "ApiValues.h"
#include "HeadingMatch.h"
#include "MessageLine.h"
#include "OutputName.h"
#include "qfconvert/qfconvert.h"

namespace qfconvert {

namespace {

constexpr auto PACING = std::chrono::milliseconds(30);  // cancel checks and progress reports
constexpr const char* STANDARD_STREAM = "-";

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

// What the session read the file with, told also when opening failed after the guess.
template <class RESULT>
Code TakeSetup(CApiSession& session, Code code, RESULT& result)
{
    result.fieldDelimiter = session.FieldDelimiter();
    result.recordDelimiter = session.RecordDelimiter();
    result.format = session.Format();
    return code;
}

// A spreadsheet's error cells among the counts.
void TakeSheetNotices(const CApiSession& session, NoticeCounts& counts)
{
    counts.errorCells = session.Source().SheetNotices().nErrorCells;
    counts.firstErrorCell = session.Source().SheetNotices().strFirstError;
}

// The record the window shows as plain values: its counters, the texts of its rows, the
// mappings and the notices.
void TakeView(CApiSession& session, bool bMoved, PreviewResult& result)
{
    const CPlainWindow& window = session.Window();
    result.record = window.m_nCurRecord;
    result.recordCount = window.m_nRecordCount;
    result.fieldCount = window.m_nFieldCount;
    result.firstField = window.m_nFirstField;
    result.firstRecordFieldCount = bMoved ? window.m_nFirstRecordFields : window.m_nFieldCount;
    // The rows filled from the top hold the fields shown; the window shows "&" as "&amp;".
    for (const PREVIEW_ROW& row : window.m_grid.m_rows) {
        if (!row.bDataEnabled)
            break;
        result.shown.push_back({std::stoll(row.strNumber), CHeadingMatch::RawText(row.strData)});
    }
    for (const auto& pMap : window.m_mapList) {
        if (!pMap)
            break;
        result.mapped.emplace_back(pMap->m_nField, pMap->m_strName);
    }
    result.headings = session.Headings();
    const IMPORT_NOTICES notices = session.Converter().PreviewNotices();
    result.notices = session.NoticeLines(notices);
    result.noticeCounts = CApiValues::Counts(notices);
    TakeSheetNotices(session, result.noticeCounts);
}

PreviewResult PreviewChecked(const std::string& path, const Options& options, std::int64_t record, std::int64_t field,
                             bool bTexts)
{
    PreviewResult result;
    CApiSession session(path, options, result.guessed);
    if ((result.code = TakeSetup(session, session.Open(result.message, false, bTexts), result)) != Code::Ok ||
        (result.code = session.AddMappings(result.message, false)) != Code::Ok)
        return result;
    CPlainWindow& window = session.Window();
    // Record 1 and field 1 are where the first refresh leaves the counters in any case.
    const bool bMoved = record != 1 || field != 1;
    if (bMoved)
        window.RefreshAndMove(record, field);
    else
        window.Refresh();
    const std::string& strName = session.Source().Name();
    if (!window.m_bImportControlsEnabled) {
        result.code = Code::ImportError;
        result.message = window.m_nOpenError
                             ? "cannot open import file " + Quoted(strName) + ": " + std::strerror(window.m_nOpenError)
                             : "import file " + Quoted(strName) + " is empty";
        return result;
    }
    if (session.Converter().ScanFailed()) {
        result.code = Code::ImportError;
        result.message = session.ForUser(session.Converter().GetLastError());
        return result;
    }
    session.SettleFormat();
    result.format = session.Format();
    if (bTexts && !session.RecordTexts(window.m_nCurRecord, result.fields, result.message)) {
        result.code = Code::ImportError;
        return result;
    }
    TakeView(session, bMoved, result);
    return result;
}

// A stream of its own on standard output; null with the reason when it cannot be written.
FILE* OpenStandardOutput(std::string& strMessage)
{
    // A standard output open for reading only is as good as closed.
    const int nFlags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (nFlags >= 0 && (nFlags & O_ACCMODE) == O_RDONLY)
        errno = EBADF;
    const int fd = nFlags < 0 || (nFlags & O_ACCMODE) == O_RDONLY ? -1 : ::dup(STDOUT_FILENO);
    FILE* pStdout = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!pStdout) {
        const int nError = errno;
        if (fd >= 0)
            ::close(fd);
        strMessage = std::string("cannot write to standard output: ") + std::strerror(nError);
    }
    return pStdout;
}

// Points the converter at the document: standard output, the path given or one derived.
Code SetOutput(CApiSession& session, const std::string& output, std::string& strMessage)
{
    CDelimitedConverter& converter = session.Converter();
    if (output.empty()) {
        converter.DeriveOutputFrom(session.Source().Name());
    } else if (output == STANDARD_STREAM) {
        FILE* pStdout = OpenStandardOutput(strMessage);
        if (!pStdout)
            return Code::Failed;
        converter.SetOutput("standard output", pStdout);
    } else {
        converter.SetOutput(output);
    }
    return Code::Ok;
}

// The counts and the document a run (complete, failed or cancelled) leaves.
void TakeRun(CApiSession& session, int nResult, ConvertResult& result)
{
    CDelimitedConverter& converter = session.Converter();
    result.outputPath = converter.GetOutputPath();
    const COutputFile::KIND kind = converter.GetOutputKind();
    result.outputOpened = kind != COutputFile::KIND::NONE;
    result.outputUnchanged = converter.OldFileKept();
    result.outputReplaced = kind == COutputFile::KIND::REPLACE && nResult == EXPORT_OK;
    result.recordCount = session.Window().m_nRecordCount;
    if (nResult == EXPORT_CANCELLED)
        result.recordCount = converter.RecordsWritten();
    if (nResult == EXPORT_FAILED) {
        result.code = Code::Failed;
        result.message = session.ForUser(converter.GetLastError());
    } else if (nResult == EXPORT_CANCELLED) {
        result.code = Code::Cancelled;
        result.message = "cancelled";
    }
    IMPORT_NOTICES notices = converter.GetNotices();
    if (nResult == EXPORT_OK)
        session.NoteFieldNoRecordHas(notices);
    result.notices = session.NoticeLines(notices);
    result.noticeCounts = CApiValues::Counts(notices);
    TakeSheetNotices(session, result.noticeCounts);
}

ConvertResult ConvertChecked(const std::string& path, const std::string& output, const Options& options,
                             const ProgressCallback& progress, const CancelPredicate& cancel)
{
    ConvertResult result;
    if (output.find('\0') != std::string::npos) {
        result.code = Code::InvalidOptions;
        result.message = "the output path holds a NUL byte";
        return result;
    }
    result.outputPath = output == STANDARD_STREAM ? "standard output" : output;
    CApiSession session(path, options, result.guessed, cancel);
    if ((result.code = TakeSetup(session, session.Open(result.message, output.empty(), false), result)) != Code::Ok)
        return result;
    // A copy of the file (a stream, the records after the headings) is no guard against
    // replacing the file itself.
    if (!output.empty() && output != STANDARD_STREAM &&
        (COutputName::IsSameFile(output, path) || session.Source().IsImportFile(output))) {
        result.code = Code::OutputIsImport;
        result.message = "output " + Quoted(output) + " is the import file";
        return result;
    }
    if ((result.code = SetOutput(session, output, result.message)) != Code::Ok ||
        (result.code = session.AddMappings(result.message, true)) != Code::Ok)
        return result;
    CPlainWindow& window = session.Window();
    window.m_bKeepsPreview = false;  // nothing shows the window once the document is written
    // The export's own opening refresh counts the records before the first report.
    if (progress)
        window.m_onProgress = [&](int64_t nPos, const std::string&) { progress(nPos, window.m_nRecordCount); };
    if (cancel) {
        window.m_onTurn = cancel;
        window.m_onCancelWaiting = cancel;  // a long record is not read to its end
    }
    session.Converter().SetPacing(PACING);
    const int nResult = session.Converter().Export();
    // Decided at the first letter the run wrote; a file with none written reads as ascii.
    session.TakeFormat();
    result.format = session.Format();
    TakeRun(session, nResult, result);
    return result;
}

// The result's message and notices one line each.
template <class RESULT>
RESULT OneLine(RESULT result)
{
    result.message = CMessageLine::Of(result.message);
    for (std::string& strNotice : result.notices)
        strNotice = CMessageLine::Of(strNotice);
    return result;
}

// Runs call, turning anything thrown (memory running out, a callback's exception) into a result.
template <class RESULT, class CALL>
RESULT Guarded(CALL call)
{
    try {
        return OneLine(call());
    } catch (const std::bad_alloc&) {
        RESULT result;
        result.code = Code::Failed;
        result.message = "out of memory";
        return result;
    } catch (const std::exception& e) {
        RESULT result;
        result.code = Code::Failed;
        result.message = CMessageLine::Of(e.what());
        return result;
    } catch (...) {
        RESULT result;
        result.code = Code::Failed;
        result.message = "unknown failure";
        return result;
    }
}

}  // namespace

PreviewResult Preview(const std::string& path, const Options& options, std::int64_t record, std::int64_t field,
                      bool texts)
{
    return Guarded<PreviewResult>([&] { return PreviewChecked(path, options, record, field, texts); });
}

ConvertResult Convert(const std::string& path, const std::string& output, const Options& options,
                      const ProgressCallback& progress, const CancelPredicate& cancel)
{
    return Guarded<ConvertResult>([&] { return ConvertChecked(path, output, options, progress, cancel); });
}

}  // namespace qfconvert
