#include "ApiSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ApiValues.h"
#include "DelimiterChoices.h"
#include "DelimiterDetector.h"
#include "DialectReading.h"
#include "HeadingMatch.h"
#include "ImportFile.h"
#include "ImportStart.h"
#include "ImportText.h"
#include "NoticeText.h"
#include "RecordScanner.h"
#include "ScanSink.h"
#include "TextDetector.h"

using qfconvert::Code;

namespace {

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

// A detector's guess from the start of the import file; false with the reason when it cannot be
// opened or read (a guess from bytes that could not be read would read the file wrongly).
template <class DETECTOR>
bool Detect(const CImportSource& source, typename DETECTOR::RESULT& detected, std::string& strMessage)
{
    // Opened as the engine opens it: a UTF-8 file from past its byte-order mark.
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(source.Path(), pFile, nError, [](const char*) {});
    if (!pFile) {
        strMessage = "cannot open import file " + Quoted(source.Name()) + ": " + std::strerror(nError != 0 ? nError : ENODATA);
        return false;
    }
    detected = DETECTOR::FromStream(pFile);
    CImportStart::Close(pFile);
    if (detected.nReadErrno != 0)
        strMessage = "read error on " + Quoted(source.Name()) + ": " + std::strerror(detected.nReadErrno);
    return detected.nReadErrno == 0;
}

// Collects the texts of the record a scan splits, field 1 first; a record the file ends in
// without its delimiter ends with the text after its last field delimiter.
class CTextSink : public CScanSink {
public:
    void OnFieldEnd(int64_t, int64_t, std::string_view text, bool bRecordEnd) override
    {
        m_texts.push_back(CHeadingMatch::RawText(text));
        m_bEnded = bRecordEnd;
    }
    void OnEndOfFile(int64_t, int64_t, std::string_view text) override
    {
        if (!m_bEnded)
            m_texts.push_back(CHeadingMatch::RawText(text));
    }
    std::vector<std::string> m_texts;

private:
    bool m_bEnded = false;
};

bool ValidFormat(qfconvert::TextFormat format)
{
    return format == qfconvert::TextFormat::Ascii || format == qfconvert::TextFormat::Utf8 ||
           format == qfconvert::TextFormat::Windows1252 || format == qfconvert::TextFormat::Detect;
}

// "" when the delimiter can be used (empty: guessed or none), else the reason.
std::string DelimiterFault(const std::string& strBytes, const char* pszWhich)
{
    if (strBytes.size() > MAX_DELIMITER)
        return std::string("the ") + pszWhich + " delimiter takes at most 4 bytes";
    if (strBytes.find('\0') != std::string::npos)
        return std::string("the ") + pszWhich + " delimiter holds a NUL byte";
    return "";
}

}  // namespace

CApiSession::CApiSession(const std::string& strPath, const qfconvert::Options& options, qfconvert::Guessed& guessed,
                         const qfconvert::CancelPredicate& cancel)
    : m_strPath(strPath), m_options(options), m_guessed(guessed), m_cancel(cancel),
      m_format(CApiValues::EngineFormat(options.format))
{
}

Code CApiSession::Open(std::string& strMessage, bool bDerivesOutput, bool bHeadingTexts)
{
    if (const Code code = CheckOptions(strMessage); code != Code::Ok)
        return code;
    if (const Code code = OpenSource(strMessage, bDerivesOutput); code != Code::Ok)
        return code;
    if (m_options.format == qfconvert::TextFormat::Detect)
        if (const Code code = DetectFormat(strMessage); code != Code::Ok)
            return code;
    // Every delimiter is the "Other" edit's text: the one given, or the bytes guessed.
    m_window.m_strFieldDelim = m_window.m_strRecordDelim = CDelimiterChoices::OTHER;
    m_window.m_strFieldOther = m_options.fieldDelimiter;
    m_window.m_strRecordOther = m_options.recordDelimiter;
    const Code code = m_source.IsSheet() ? SheetDelimiters(strMessage) : GuessDelimiters(strMessage);
    if (code != Code::Ok)
        return code;
    if (m_options.anyLineEnd || m_guessed.anyLineEnd)
        m_window.m_strRecordDelim = CDelimiterChoices::ANY_LINE_END;
    Converter().SetQuoteRule(m_options.quotes == qfconvert::Quotes::Toggle ? QUOTE_RULE::TOGGLE
                             : m_options.quotes == qfconvert::Quotes::None ? QUOTE_RULE::NONE
                                                                           : QUOTE_RULE::CSV);
    m_window.m_strImportPath = m_source.Path();
    if (m_bFormatPending)
        Converter().SetTextFormatFromFile([this] { return FormatAtFirstLetter(SIZE_MAX); });
    else
        Converter().SetTextFormat(m_format);
    return m_options.headings || m_options.skip > 0 ? SplitHeadings(strMessage, bHeadingTexts) : Code::Ok;
}

Code CApiSession::CheckOptions(std::string& strMessage) const
{
    const auto holdsNul = [](const std::string& strText) { return strText.find('\0') != std::string::npos; };
    strMessage.clear();
    if (holdsNul(m_strPath))
        strMessage = "the import path holds a NUL byte";
    for (const qfconvert::Mapping& mapping : m_options.mappings)
        if (strMessage.empty() && (holdsNul(mapping.heading) || holdsNul(mapping.name)))
            strMessage = "a mapping holds a NUL byte";
    if (strMessage.empty())
        strMessage = DelimiterFault(m_options.fieldDelimiter, "field");
    if (strMessage.empty())
        strMessage = DelimiterFault(m_options.recordDelimiter, "record");
    if (strMessage.empty() && !ValidFormat(m_options.format))
        strMessage = "unknown text format";
    if (strMessage.empty() && m_options.skip < 0)
        strMessage = "records to skip cannot be below 0";
    if (!strMessage.empty())
        return Code::InvalidOptions;
    if (m_format != TEXT_FORMAT::ASCII && !CTextFormat::Available()) {
        strMessage = "this build reads only the ascii format";
        return Code::LettersUnavailable;
    }
    return Code::Ok;
}

Code CApiSession::OpenSource(std::string& strMessage, bool bDerivesOutput)
{
    if (!m_source.Open(m_strPath, strMessage, m_cancel))
        return m_source.Cancelled() ? Code::Cancelled : Code::ImportError;
    if (m_source.NeedsCopy()) {
        if (bDerivesOutput) {
            strMessage = Quoted(m_strPath) + " is a stream, with no name to derive the document's from";
            return Code::NoOutputName;
        }
        if (!m_source.Copy(strMessage, m_cancel))
            return m_source.Cancelled() ? Code::Cancelled : Code::ImportError;
    }
    if (!m_source.Sheet(m_options.sheet, strMessage))
        return Code::ImportError;
    return m_source.Decode(strMessage) ? Code::Ok : Code::ImportError;
}

Code CApiSession::DetectFormat(std::string&)
{
    // Decoded UTF-16 is UTF-8; a build without ICU reads every file as ascii. Any other file is
    // looked at only when the scan meets its first byte above 127.
    if (!CTextFormat::Available())
        return Code::Ok;
    if (m_source.FromUtf16()) {
        m_format = TEXT_FORMAT::UTF8;
        m_bFormatDetected = true;
    } else {
        m_bFormatPending = true;
    }
    return Code::Ok;
}

TEXT_FORMAT CApiSession::FormatAtFirstLetter(std::size_t nLimit) const
{
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(m_source.Path(), pFile, nError, [](const char*) {});
    if (!pFile)
        return TEXT_FORMAT::ASCII;
    const CTextDetector::RESULT detected = CTextDetector::FromDescriptor(::fileno(pFile), CImportStart::Of(pFile), nLimit);
    CImportStart::Close(pFile);
    return detected.format;
}

void CApiSession::SettleFormat()
{
    if (!m_bFormatPending)
        return;
    // The records read left it open: the start of the file tells it, as it tells the window.
    Converter().GetTextFormat().Settle([this] { return FormatAtFirstLetter(CTextDetector::SAMPLE_BYTES); });
    TakeFormat();
}

void CApiSession::TakeFormat()
{
    if (!m_bFormatPending || Converter().GetTextFormat().Pending())
        return;
    m_format = Converter().GetTextFormat().Format();
    m_bFormatDetected = m_format != TEXT_FORMAT::ASCII;
    m_guessed.format = m_bFormatDetected;
}

Code CApiSession::GuessDelimiters(std::string& strMessage)
{
    const bool bFieldGiven = m_options.fieldDelimiterGiven || !m_options.fieldDelimiter.empty();
    const bool bRecordGiven =
        m_options.recordDelimiterGiven || !m_options.recordDelimiter.empty() || m_options.anyLineEnd;
    // A format taken from the file is told with the delimiters, and read from the file alike.
    if (bFieldGiven && bRecordGiven && !m_bFormatDetected)
        return Code::Ok;
    CDelimiterDetector::RESULT detected;
    if (!Detect<CDelimiterDetector>(m_source, detected, strMessage))
        return Code::ImportError;
    if (!bFieldGiven)
        m_window.m_strFieldOther = detected.strField;
    if (!bRecordGiven)
        m_window.m_strRecordOther = detected.strRecord;
    // A guess that left a delimiter empty would convert the file as one field or one record.
    if ((!bFieldGiven && detected.strField.empty()) || (!bRecordGiven && detected.strRecord.empty())) {
        strMessage = "cannot guess the delimiters of " + Quoted(m_strPath);
        return Code::ImportError;
    }
    m_guessed.fieldDelimiter = !bFieldGiven;
    m_guessed.recordDelimiter = !bRecordGiven;
    m_guessed.fieldFallback = !bFieldGiven && !detected.bFieldFound;
    m_guessed.recordFallback = !bRecordGiven && !detected.bRecordFound;
    m_guessed.anyLineEnd = !bRecordGiven && detected.bMixedLineEnds;
    m_guessed.format = m_bFormatDetected;
    return Code::Ok;
}

Code CApiSession::SheetDelimiters(std::string& strMessage)
{
    if (m_options.fieldDelimiterGiven || m_options.recordDelimiterGiven || !m_options.fieldDelimiter.empty() ||
        !m_options.recordDelimiter.empty()) {
        strMessage = "a spreadsheet is read without delimiters: " + Quoted(m_source.Name()) + " takes none";
        return Code::InvalidOptions;
    }
    m_window.m_strFieldOther = ",";
    m_window.m_strRecordOther = "\r\n";
    return Code::Ok;
}

Code CApiSession::SplitHeadings(std::string& strMessage, bool bHeadingTexts)
{
    if (!m_source.SplitHeadings(RecordDelimiter().c_str(), strMessage, m_options.skip, m_options.headings))
        return Code::ImportError;
    m_window.m_nImportStart = m_source.Start();
    if (!m_options.headings)
        return Code::Ok;
    // The heading record is read whole only when its texts are wanted.
    const bool bByHeading = std::any_of(m_options.mappings.begin(), m_options.mappings.end(),
                                        [](const qfconvert::Mapping& mapping) { return !mapping.heading.empty(); });
    if (!bByHeading && !bHeadingTexts)
        return Code::Ok;
    if (!ReadRecord(m_source.OpenHeadings(), 1, ReadFormat(), m_headings, strMessage))
        return Code::ImportError;
    // Under any line end the heading record is read up to its end, line end included: that is
    // no text of its last heading.
    if (Converter().GetDialect().bAnyLineEnd && !m_headings.empty())
        while (!m_headings.back().empty() && (m_headings.back().back() == '\r' || m_headings.back().back() == '\n'))
            m_headings.back().pop_back();
    TakeFormat();
    for (const qfconvert::Mapping& mapping : m_options.mappings) {
        if (mapping.heading.empty())
            continue;
        m_headingFields.push_back(CHeadingMatch::Field(m_headings, mapping.heading, m_format, m_source.Name(), strMessage));
        if (m_headingFields.back() == 0)
            return Code::InvalidOptions;
    }
    return Code::Ok;
}

Code CApiSession::AddMappings(std::string& strMessage, bool bRequired)
{
    if (bRequired && m_options.mappings.empty()) {
        strMessage = "no field is mapped for " + Quoted(m_strPath);
        return Code::NoMapping;
    }
    std::size_t nByHeading = 0;
    for (const qfconvert::Mapping& mapping : m_options.mappings) {
        auto pMap = std::make_unique<CFieldMap>();
        const bool bByHeading = !mapping.heading.empty();
        pMap->m_nField = bByHeading && nByHeading < m_headingFields.size() ? m_headingFields[nByHeading++] : mapping.field;
        pMap->m_strName = mapping.name;
        if (bByHeading && !m_options.headings)
            strMessage = "a field named by its heading needs headings";
        else if (!bByHeading && mapping.field < 1)
            strMessage = "field numbers start at 1, not " + std::to_string(mapping.field);
        else if (!pMap->Lookup())
            strMessage = "no catalogue name " + Quoted(mapping.name);
        if (!strMessage.empty())
            return Code::InvalidOptions;
        Converter().AddMapping(std::move(pMap));
    }
    return Code::Ok;
}

std::string CApiSession::FieldDelimiter()
{
    Converter().UpdateDelimiters();
    return Converter().GetFieldDelim();
}

std::string CApiSession::RecordDelimiter()
{
    Converter().UpdateDelimiters();
    return Converter().GetRecordDelim();
}

qfconvert::TextFormat CApiSession::Format() const { return CApiValues::ApiFormat(m_format); }

bool CApiSession::RecordTexts(int64_t nRecord, std::vector<std::string>& texts, std::string& strError)
{
    // The records as the engine reads them: past a byte-order mark, after the headings.
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(m_window.m_strImportPath, pFile, nError, [](const char*) {}, m_window.m_nImportStart);
    errno = nError != 0 ? nError : ENODATA;
    return ReadRecord(pFile, nRecord, ReadFormat(), texts, strError);
}

TEXT_FORMAT CApiSession::ReadFormat() const
{
    return m_source.FromUtf16() && m_format == TEXT_FORMAT::WINDOWS_1252 ? TEXT_FORMAT::UTF8 : m_format;
}

bool CApiSession::ReadRecord(FILE* pFile, int64_t nRecord, TEXT_FORMAT textFormat, std::vector<std::string>& texts,
                             std::string& strError)
{
    if (!pFile) {
        strError = "cannot open import file " + Quoted(m_strPath) + ": " + std::strerror(errno);
        return false;
    }
    // Read by the converter's rules: through a copy where they need one (see CDialectReading).
    CDialect dialect = Converter().GetDialect();
    dialect.strField = FieldDelimiter();
    if (!dialect.bAnyLineEnd)
        dialect.strRecord = RecordDelimiter();
    const int64_t nStart = CImportStart::Of(pFile);
    const CDialectReading::PLAN plan = CDialectReading::Plan(::fileno(pFile), nStart, dialect);
    if (plan.bCopy) {
        std::string strCopyError;
        const int fdCopy = CImportText::NewTemporary(strCopyError);
        FILE* pCopy = fdCopy >= 0 ? ::fdopen(fdCopy, "rb") : nullptr;
        const bool bCopied = pCopy && CDialectReading::Copy(::fileno(pFile), nStart, dialect, fdCopy) &&
                             std::fseek(pCopy, 0, SEEK_SET) == 0;
        CImportStart::Close(pFile);
        if (!bCopied) {
            strError = "read error on " + Quoted(m_strPath) + ": " + std::strerror(errno != 0 ? errno : EIO);
            if (pCopy)
                std::fclose(pCopy);
            return false;
        }
        pFile = pCopy;
    }
    CRecordScanner scanner(dialect.strField.c_str(), plan.strRecord.c_str());
    scanner.SetQuoteEscapes(dialect.QuoteEscapes());
    CTextFormat format(textFormat);
    // A format still pending is decided by the first letter these records hold.
    CTextFormat& read = m_bFormatPending ? Converter().GetTextFormat() : format;
    if (read.KeepsLetters())
        scanner.SetTextFormat(&read);
    CTextSink sink;
    const SCAN_RESULT result = scanner.Scan(pFile, nRecord, sink);
    CImportStart::Close(pFile);
    if (result.nReadErrno != 0) {
        strError = "read error on " + Quoted(m_strPath) + ": " + std::strerror(result.nReadErrno);
        return false;
    }
    texts = std::move(sink.m_texts);
    return true;
}

namespace {

// The most fields a record of pFile has, its records split at strRecord and fields at strField:
// the larger of the counts with double quotes read as the scan's toggle and with quotes ignored,
// so that no quote rule finds more; nEnough as soon as a record has that many. -1 on a read
// error.
int64_t MostFields(FILE* pFile, const std::string& strField, const std::string& strRecord, int64_t nEnough)
{
    struct COUNT {
        bool bQuotes;
        bool bQuoted = false;
        int64_t nFields = 1, nMost = 0;
        bool bAny = false;  // the record holds a byte
    } counts[2] = {{true}, {false}};
    std::string buffer;
    std::vector<char> chunk(std::size_t{1} << 20);
    const std::size_t nKeep = MAX_DELIMITER - 1;  // a delimiter cut by a read's end waits for the next
    bool bEnd = false;
    while (!bEnd) {
        const std::size_t nRead = std::fread(chunk.data(), 1, chunk.size(), pFile);
        if (std::ferror(pFile))
            return -1;
        bEnd = nRead < chunk.size();
        buffer.append(chunk.data(), nRead);
        const std::size_t nUpTo = bEnd ? buffer.size() : (buffer.size() > nKeep ? buffer.size() - nKeep : 0);
        std::size_t i = 0;
        while (i < nUpTo) {
            for (COUNT& count : counts) {
                const bool bOutside = !count.bQuoted;
                if (buffer[i] == '"' && count.bQuotes)
                    count.bQuoted = !count.bQuoted;
                if (bOutside && !strRecord.empty() && buffer[i] == strRecord[0] &&
                    buffer.compare(i, strRecord.size(), strRecord) == 0) {
                    count.nMost = std::max(count.nMost, count.nFields);
                    count.nFields = 1;
                    count.bAny = false;
                    continue;
                }
                count.bAny = true;
                if (bOutside && !strField.empty() && buffer[i] == strField[0] &&
                    buffer.compare(i, strField.size(), strField) == 0 && ++count.nFields >= nEnough)
                    return nEnough;  // a record reaches the field: no need to read on
            }
            ++i;
        }
        buffer.erase(0, nUpTo);
    }
    int64_t nMost = 0;
    for (const COUNT& count : counts)
        nMost = std::max({nMost, count.nMost, count.bAny ? count.nFields : 0});
    return nMost;
}

}  // namespace

void CApiSession::NoteFieldNoRecordHas(IMPORT_NOTICES& notices)
{
    int64_t nHighest = 0;
    for (const qfconvert::Mapping& mapping : m_options.mappings)
        nHighest = std::max<int64_t>(nHighest, mapping.heading.empty() ? mapping.field : 0);
    // The count stops at the first record that reaches the field, record 1 most often: the
    // records are not read as texts, however many fields they hold.
    if (nHighest <= 1)
        return;
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(m_window.m_strImportPath, pFile, nError, [](const char*) {}, m_window.m_nImportStart);
    if (!pFile)
        return;
    const int64_t nMost = MostFields(pFile, FieldDelimiter(), RecordDelimiter(), nHighest);
    CImportStart::Close(pFile);
    if (nMost > 0 && nMost < nHighest) {
        notices.nFieldNoRecordHas = nHighest;
        notices.nMostFields = nMost;
    }
}

std::vector<std::string> CApiSession::NoticeLines(const IMPORT_NOTICES& notices) const
{
    std::vector<std::string> lines = CNoticeText::Lines(notices, m_format, [](TEXT_FORMAT format) -> std::string {
        switch (format) {
        case TEXT_FORMAT::UTF8: return "TextFormat::Utf8";
        case TEXT_FORMAT::WINDOWS_1252: return "TextFormat::Windows1252";
        default: return "TextFormat::Ascii";
        }
    });
    const SHEET_NOTICES& sheet = m_source.SheetNotices();
    if (sheet.nErrorCells > 0)
        lines.insert(lines.begin(), CApiValues::ErrorCellsLine(sheet.nErrorCells, sheet.strFirstError));
    return lines;
}
