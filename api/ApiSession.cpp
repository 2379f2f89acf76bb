#include "ApiSession.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "DelimiterChoices.h"
#include "DelimiterDetector.h"
#include "ImportFile.h"
#include "ImportStart.h"
#include "NoticeText.h"
#include "RecordScanner.h"
#include "ScanSink.h"

using qfconvert::Code;

namespace {

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

// A field text as the scan renders it, with the "&amp;" it writes for "&" undone.
std::string RawText(std::string_view text)
{
    std::string strRaw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        strRaw += text[i];
        if (text.compare(i, 5, "&amp;") == 0)
            i += 4;
    }
    return strRaw;
}

// Collects the texts of the record a scan splits, field 1 first; a record the file ends in
// without its delimiter ends with the text after its last field delimiter.
class CTextSink : public CScanSink {
public:
    void OnFieldEnd(int64_t, int64_t, std::string_view text, bool bRecordEnd) override
    {
        m_texts.push_back(RawText(text));
        m_bEnded = bRecordEnd;
    }
    void OnEndOfFile(int64_t, int64_t, std::string_view text) override
    {
        if (!m_bEnded)
            m_texts.push_back(RawText(text));
    }
    std::vector<std::string> m_texts;

private:
    bool m_bEnded = false;
};

TEXT_FORMAT EngineFormat(qfconvert::TextFormat format)
{
    switch (format) {
    case qfconvert::TextFormat::Utf8:
        return TEXT_FORMAT::UTF8;
    case qfconvert::TextFormat::Windows1252:
        return TEXT_FORMAT::WINDOWS_1252;
    case qfconvert::TextFormat::Ascii:
        break;
    }
    return TEXT_FORMAT::ASCII;
}

bool ValidFormat(qfconvert::TextFormat format)
{
    return format == qfconvert::TextFormat::Ascii || format == qfconvert::TextFormat::Utf8 ||
           format == qfconvert::TextFormat::Windows1252;
}

// "" when the delimiter can be used (empty: guessed), else the reason.
std::string DelimiterFault(const std::string& strBytes, const char* pszWhich)
{
    if (strBytes.size() > MAX_DELIMITER)
        return std::string("the ") + pszWhich + " delimiter takes at most 4 bytes";
    if (strBytes.find('\0') != std::string::npos)
        return std::string("the ") + pszWhich + " delimiter holds a NUL byte";
    return "";
}

// The "Other" text that goes with a guessed field choice, for a detector that guesses
// delimiters its list does not offer; empty otherwise.
template <class RESULT>
std::string GuessedOther(const RESULT& detected)
{
    if constexpr (requires { detected.strFieldOther; })
        return detected.strFieldOther;
    else
        return "";
}

}  // namespace

CApiSession::CApiSession(const std::string& strPath, const qfconvert::Options& options)
    : m_strPath(strPath), m_options(options), m_format(EngineFormat(options.format))
{
}

Code CApiSession::Open(std::string& strMessage)
{
    for (const auto step : {&CApiSession::CheckOptions, &CApiSession::CheckFile})
        if (const Code code = (this->*step)(strMessage); code != Code::Ok)
            return code;
    // A delimiter given is the "Other" edit's text; one guessed is the list's choice.
    m_window.m_strFieldDelim = m_window.m_strRecordDelim = CDelimiterChoices::OTHER;
    m_window.m_strFieldOther = m_options.fieldDelimiter;
    m_window.m_strRecordOther = m_options.recordDelimiter;
    if (const Code code = GuessDelimiters(strMessage); code != Code::Ok)
        return code;
    m_window.m_strImportPath = m_strPath;
    Converter().SetTextFormat(m_format);
    return m_options.headings ? SplitHeadings(strMessage) : Code::Ok;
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

Code CApiSession::CheckFile(std::string& strMessage) const
{
    // The engine reads the file several times: a pipe or a device would not read alike twice.
    struct stat info {};
    if (::stat(m_strPath.c_str(), &info) != 0)
        strMessage = "cannot open import file " + Quoted(m_strPath) + ": " + std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        strMessage = "import file " + Quoted(m_strPath) + " is a folder";
    else if (!S_ISREG(info.st_mode))
        strMessage = "import file " + Quoted(m_strPath) + " is not a regular file";
    else if (info.st_size == 0)
        strMessage = "import file " + Quoted(m_strPath) + " is empty";
    return strMessage.empty() ? Code::Ok : Code::ImportError;
}

Code CApiSession::GuessDelimiters(std::string& strMessage)
{
    if (!m_options.fieldDelimiter.empty() && !m_options.recordDelimiter.empty())
        return Code::Ok;
    FILE* pFile = std::fopen(m_strPath.c_str(), "rb");
    if (!pFile) {
        strMessage = "cannot open import file " + Quoted(m_strPath) + ": " + std::strerror(errno);
        return Code::ImportError;
    }
    const CDelimiterDetector::RESULT detected = CDelimiterDetector::FromStream(pFile);
    std::fclose(pFile);
    if (detected.nReadErrno != 0) {
        // A guess from bytes that could not be read would convert with the wrong delimiters.
        strMessage = "read error on " + Quoted(m_strPath) + ": " + std::strerror(detected.nReadErrno);
        return Code::ImportError;
    }
    if (m_options.fieldDelimiter.empty()) {
        m_window.m_strFieldDelim = detected.strFieldChoice;
        m_window.m_strFieldOther = GuessedOther(detected);
    }
    if (m_options.recordDelimiter.empty())
        m_window.m_strRecordDelim = detected.strRecordChoice;
    // A guess that left a delimiter empty would convert the file as one field or one record.
    if (FieldDelimiter().empty() || RecordDelimiter().empty()) {
        strMessage = "cannot guess the delimiters of " + Quoted(m_strPath);
        return Code::ImportError;
    }
    return Code::Ok;
}

Code CApiSession::SplitHeadings(std::string& strMessage)
{
    if (!m_heading.Split(m_strPath, m_strPath, RecordDelimiter().c_str(), strMessage))
        return Code::ImportError;
    if (!ReadRecord(m_heading.OpenRecord(), 1, m_headings, strMessage))
        return Code::ImportError;
    m_window.m_nImportStart = m_heading.Start();
    return Code::Ok;
}

Code CApiSession::AddMappings(std::string& strMessage)
{
    if (m_options.mappings.empty()) {
        strMessage = "no field is mapped for " + Quoted(m_strPath);
        return Code::NoMapping;
    }
    for (const qfconvert::Mapping& mapping : m_options.mappings) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = mapping.field;
        pMap->m_strName = mapping.name;
        if (mapping.field < 1)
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
    return Converter().m_szFieldDelim;
}

std::string CApiSession::RecordDelimiter()
{
    Converter().UpdateDelimiters();
    return Converter().m_szRecordDelim;
}

bool CApiSession::RecordTexts(int64_t nRecord, std::vector<std::string>& texts, std::string& strError)
{
    if (m_window.m_nImportStart == 0)
        return ReadRecord(std::fopen(m_window.m_strImportPath.c_str(), "rb"), nRecord, texts, strError);
    // The records after the headings, as the engine reads them.
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(m_window.m_strImportPath, pFile, nError, [](const char*) {}, m_window.m_nImportStart);
    errno = nError != 0 ? nError : ENODATA;
    return ReadRecord(pFile, nRecord, texts, strError);
}

bool CApiSession::ReadRecord(FILE* pFile, int64_t nRecord, std::vector<std::string>& texts, std::string& strError)
{
    if (!pFile) {
        strError = "cannot open import file " + Quoted(m_strPath) + ": " + std::strerror(errno);
        return false;
    }
    CRecordScanner scanner(FieldDelimiter().c_str(), RecordDelimiter().c_str());
    CTextFormat format(m_format);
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

std::string CApiSession::ForUser(std::string strMessage) const
{
    const std::string strRead = Quoted(m_window.m_strImportPath), strName = Quoted(m_strPath);
    if (strRead == strName)
        return strMessage;
    for (std::size_t n = strMessage.find(strRead); n != std::string::npos; n = strMessage.find(strRead, n + strName.size()))
        strMessage.replace(n, strRead.size(), strName);
    return strMessage;
}
