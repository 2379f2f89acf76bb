// The library's two calls over the engine, driven as the command line drives it.
#include <chrono>
#include <cstring>
#include <new>

#include "ApiSession.h"
#include "OutputName.h"
#include "qfconvert/qfconvert.h"

namespace qfconvert {

namespace {

constexpr auto PACING = std::chrono::milliseconds(30);  // cancel checks and progress reports

PreviewResult PreviewChecked(const std::string& path, const Options& options, std::int64_t record)
{
    PreviewResult result;
    CApiSession session(path, options);
    if ((result.code = session.Open(result.message)) != Code::Ok)
        return result;
    CPlainWindow& window = session.Window();
    if (record > 1)
        window.RefreshAndMove(record, 1);
    else
        window.Refresh();
    CDelimitedConverter& converter = session.Converter();
    if (!window.m_bImportControlsEnabled || converter.ScanFailed()) {
        result.code = Code::ImportError;
        result.message = session.ForUser(converter.ScanFailed() ? converter.GetLastError() : converter.ImportRefusal());
        return result;
    }
    if (!session.RecordTexts(window.m_nCurRecord, result.fields, result.message)) {
        result.code = Code::ImportError;
        return result;
    }
    result.fieldDelimiter = session.FieldDelimiter();
    result.recordDelimiter = session.RecordDelimiter();
    result.record = window.m_nCurRecord;
    result.recordCount = window.m_nRecordCount;
    result.fieldCount = window.m_nFieldCount;
    result.headings = session.Headings();
    result.notices = session.NoticeLines(converter.PreviewNotices());
    return result;
}

ConvertResult ConvertChecked(const std::string& path, const std::string& output, const Options& options,
                             const ProgressCallback& progress, const CancelPredicate& cancel)
{
    ConvertResult result;
    // A copy of the file (the records after the headings) is no guard against replacing it.
    if (!output.empty() && COutputName::IsSameFile(output, path)) {
        result.code = Code::OutputIsImport;
        result.message = "output '" + output + "' is the import file";
        return result;
    }
    CApiSession session(path, options);
    if ((result.code = session.Open(result.message)) != Code::Ok ||
        (result.code = session.AddMappings(result.message)) != Code::Ok)
        return result;
    CPlainWindow& window = session.Window();
    window.m_bKeepsPreview = false;  // nothing shows the window once the document is written
    CDelimitedConverter& converter = session.Converter();
    if (!output.empty())
        converter.SetOutput(output);
    else
        converter.DeriveOutputFrom(path);
    if (progress)
        window.m_onProgress = [&](int64_t nPos, const std::string&) { progress(nPos, window.m_nRecordCount); };
    if (cancel) {
        window.m_onTurn = cancel;
        window.m_onCancelWaiting = cancel;  // a long record is not read to its end
    }
    converter.SetPacing(PACING);
    const int nResult = converter.Export();
    result.outputPath = converter.GetOutputKind() == COutputFile::KIND::NONE ? "" : converter.GetOutputPath();
    result.recordCount = window.m_nRecordCount;
    if (nResult == EXPORT_FAILED) {
        result.code = Code::Failed;
        result.message = session.ForUser(converter.GetLastError());
    } else if (nResult == EXPORT_CANCELLED) {
        result.code = Code::Cancelled;
        result.message = "cancelled";
    }
    result.notices = session.NoticeLines(converter.GetNotices());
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

PreviewResult Preview(const std::string& path, const Options& options, std::int64_t record)
{
    return Guarded<PreviewResult>([&] { return PreviewChecked(path, options, record); });
}

ConvertResult Convert(const std::string& path, const std::string& output, const Options& options,
                      const ProgressCallback& progress, const CancelPredicate& cancel)
{
    return Guarded<ConvertResult>([&] { return ConvertChecked(path, output, options, progress, cancel); });
}

const char* CodeName(Code code)
{
    switch (code) {
    case Code::Ok: return "ok";
    case Code::Cancelled: return "cancelled";
    case Code::InvalidOptions: return "invalid options";
    case Code::NoMapping: return "no mapping";
    case Code::OutputIsImport: return "output is import";
    case Code::LettersUnavailable: return "letters unavailable";
    case Code::ImportError: return "import error";
    case Code::Failed: return "failed";
    }
    return "unknown";
}

}  // namespace qfconvert
