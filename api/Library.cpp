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

// The window's record: its position, counters, grid rows and notices.
void TakeView(CApiSession& session, PreviewResult& result)
{
    const CPlainWindow& window = session.Window();
    const CPreviewGrid& grid = window.m_grid;
    result.record = window.m_nCurRecord;
    result.recordCount = window.m_nRecordCount;
    result.fieldCount = window.m_nFieldCount;
    result.firstField = window.m_nFirstField;
    result.position = grid.m_strRecordPos;
    result.scrollEnabled = grid.m_bScrollEnabled;
    result.scrollMax = grid.m_nScrollMax;
    for (const PREVIEW_ROW& row : grid.m_rows)
        result.rows.push_back({row.strNumber, row.strData, row.bDataEnabled, row.strName, row.bNameEnabled});
    result.headings = session.Headings();
    const IMPORT_NOTICES notices = session.Converter().PreviewNotices();
    result.notices = session.NoticeLines(notices);
    result.noticeCounts = CApiValues::Counts(notices);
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
    if (record != 1 || field != 1)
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
    if (bTexts && !session.RecordTexts(window.m_nCurRecord, result.fields, result.message)) {
        result.code = Code::ImportError;
        return result;
    }
    TakeView(session, result);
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
    if (nResult == EXPORT_FAILED) {
        result.code = Code::Failed;
        result.message = session.ForUser(converter.GetLastError());
    } else if (nResult == EXPORT_CANCELLED) {
        result.code = Code::Cancelled;
        result.message = "cancelled";
    }
    result.notices = session.NoticeLines(converter.GetNotices());
    result.noticeCounts = CApiValues::Counts(converter.GetNotices());
}

ConvertResult ConvertChecked(const std::string& path, const std::string& output, const Options& options,
                             const ProgressCallback& progress, const CancelPredicate& cancel)
{
    ConvertResult result;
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
    TakeRun(session, session.Converter().Export(), result);
    return result;
}

// Runs call, turning anything thrown (memory running out, a callback's exception) into a result.
template <class RESULT, class CALL>
RESULT Guarded(CALL call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        RESULT result;
        result.code = Code::Failed;
        result.message = "out of memory";
        return result;
    } catch (const std::exception& e) {
        RESULT result;
        result.code = Code::Failed;
        result.message = e.what();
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
