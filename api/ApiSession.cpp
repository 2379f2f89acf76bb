#include "ApiSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    if (const Code code = GuessDelimiters(strMessage); code != Code::Ok)
        return code;
    if (m_options.anyLineEnd)
        m_window.m_strRecordDelim = CDelimiterChoices::ANY_LINE_END;
    Converter().SetQuoteRule(m_options.quotes == qfconvert::Quotes::Toggle ? QUOTE_RULE::TOGGLE
                             : m_options.quotes == qfconvert::Quotes::None ? QUOTE_RULE::NONE
                                                                           : QUOTE_RULE::CSV);
    m_window.m_strImportPath = m_source.Path();
    Converter().SetTextFormat(m_format);
    return m_options.headings ? SplitHeadings(strMessage, bHeadingTexts) : Code::Ok;
}

Code CApiSession::CheckOptions(std::string& strMessage) const
{
    strMessage = DelimiterFault(m_options.fieldDelimiter, "field");
    if (strMessage.empty())
        strMessage = DelimiterFault(m_options.recordDelimiter, "record");
    if (strMessage.empty() && !ValidFormat(m_options.format))
        strMessage = "unknown text format";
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
    if (!m_source.Open(m_strPath, strMessage))
        return Code::ImportError;
    if (m_source.NeedsCopy()) {
        if (bDerivesOutput) {
            strMessage = Quoted(m_strPath) + " is a stream, with no name to derive the document's from";
            return Code::NoOutputName;
        }
        if (!m_source.Copy(strMessage, m_cancel))
            return m_source.Cancelled() ? Code::Cancelled : Code::ImportError;
    }
    return m_source.Decode(strMessage) ? Code::Ok : Code::ImportError;
}

Code CApiSession::DetectFormat(std::string& strMessage)
{
    CTextDetector::RESULT detected;
    if (!Detect<CTextDetector>(m_source, detected, strMessage))
        return Code::ImportError;
    // Decoded UTF-16 is UTF-8; a build without ICU reads every file as ascii.
    const TEXT_FORMAT format = m_source.FromUtf16() ? TEXT_FORMAT::UTF8 : detected.format;
    if (format != TEXT_FORMAT::ASCII && CTextFormat::Available()) {
        m_format = format;
        m_bFormatDetected = true;
    }
    return Code::Ok;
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
    m_guessed.format = m_bFormatDetected;
    return Code::Ok;
}

Code CApiSession::SplitHeadings(std::string& strMessage, bool bHeadingTexts)
{
    if (!m_source.SplitHeadings(RecordDelimiter().c_str(), strMessage))
        return Code::ImportError;
    m_window.m_nImportStart = m_source.Start();
    // The heading record is read whole only when its texts are wanted.
    const bool bByHeading = std::any_of(m_options.mappings.begin(), m_options.mappings.end(),
                                        [](const qfconvert::Mapping& mapping) { return !mapping.heading.empty(); });
    if (!bByHeading && !bHeadingTexts)
        return Code::Ok;
    if (!ReadRecord(m_source.OpenHeadings(), 1, ReadFormat(), m_headings, strMessage))
        return Code::ImportError;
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
    if (format.KeepsLetters())
        scanner.SetTextFormat(&format);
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

std::vector<std::string> CApiSession::NoticeLines(const IMPORT_NOTICES& notices) const
{
    return CNoticeText::Lines(notices, m_format, [](TEXT_FORMAT format) -> std::string {
        switch (format) {
        case TEXT_FORMAT::UTF8: return "TextFormat::Utf8";
        case TEXT_FORMAT::WINDOWS_1252: return "TextFormat::Windows1252";
        default: return "TextFormat::Ascii";
        }
    });
}
