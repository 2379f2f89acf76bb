#include "PreviewCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Commands.h"
#include "qfconvert/qfconvert.h"

namespace {

// A text as a JSON string in ASCII: each byte stands for the character of the same number
// (0xe9 is written \u00e9).
void PutJsonText(std::string& out, const std::string& strText)
{
    out += '"';
    for (const unsigned char b : strText) {
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b >= 0x7f) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04x", b);
            out += szEscape;
        } else {
            out += static_cast<char>(b);
        }
    }
    out += '"';
}

void PutJsonField(std::string& out, const char* pszKey, const std::string& strText)
{
    out.append("\"").append(pszKey).append("\":");
    PutJsonText(out, strText);
}

void PutJsonField(std::string& out, const char* pszKey, long long nValue)
{
    out.append("\"").append(pszKey).append("\":").append(std::to_string(nValue));
}

void PutJsonField(std::string& out, const char* pszKey, bool bValue)
{
    out.append("\"").append(pszKey).append("\":").append(bValue ? "true" : "false");
}

std::string JsonPreview(const qfconvert::PreviewResult& preview)
{
    std::string out = "{";
    PutJsonField(out, "record_pos", preview.position);
    out += ',';
    PutJsonField(out, "cur_record", static_cast<long long>(preview.record));
    out += ',';
    PutJsonField(out, "record_count", static_cast<long long>(preview.recordCount));
    out += ',';
    PutJsonField(out, "field_count", static_cast<long long>(preview.fieldCount));
    out += ',';
    PutJsonField(out, "first_field", static_cast<long long>(preview.firstField));
    out += ',';
    PutJsonField(out, "scroll_enabled", preview.scrollEnabled);
    out += ',';
    PutJsonField(out, "scroll_max", static_cast<long long>(preview.scrollMax));
    out += ",\"rows\":[";
    for (std::size_t r = 0; r < preview.rows.size(); ++r) {
        const qfconvert::PreviewRow& row = preview.rows[r];
        out += r ? ",{" : "{";
        PutJsonField(out, "number", row.number);
        out += ',';
        PutJsonField(out, "data", row.data);
        out += ',';
        PutJsonField(out, "data_enabled", row.dataEnabled);
        out += ',';
        PutJsonField(out, "name", row.name);
        out += ',';
        PutJsonField(out, "name_enabled", row.nameEnabled);
        out += '}';
    }
    out += "],\"notices\":" + qfconvert::NoticeJson(preview.noticeCounts) + "}\n";
    return out;
}

// A text for a terminal: control bytes and bytes above 126 as escapes, cut to nWidth.
std::string Readable(const std::string& strText, size_t nWidth)
{
    std::string out;
    for (const unsigned char b : strText) {
        if (b == '\r')
            out += "\\r";
        else if (b == '\n')
            out += "\\n";
        else if (b == '\t')
            out += "\\t";
        else if (b == '\\')
            out += "\\\\";
        else if (b < 0x20 || b >= 0x7f) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\x%02x", b);
            out += szEscape;
        } else
            out += static_cast<char>(b);
        if (out.size() > nWidth)
            return out.substr(0, nWidth - 3) + "...";
    }
    return out;
}

std::string PlainPreview(const qfconvert::PreviewResult& preview)
{
    std::string out = "Record " + Readable(preview.position, 40) + "; " + std::to_string(preview.fieldCount) +
                      (preview.fieldCount == 1 ? " field" : " fields") + " ended by a delimiter; first field " +
                      std::to_string(preview.firstField) + "; field scroll " +
                      (preview.scrollEnabled ? "0 to " + std::to_string(preview.scrollMax) : "off") + "\n";
    char szLine[256];
    std::snprintf(szLine, sizeof szLine, "%6s  %-50s  %s\n", "Number", "Data", "Name");
    out += szLine;
    for (const qfconvert::PreviewRow& row : preview.rows) {
        const std::string strData = row.dataEnabled ? Readable(row.data, 50) : "-";
        const std::string strName = row.nameEnabled ? (row.name.empty() ? "(none)" : Readable(row.name, 30)) : "-";
        std::snprintf(szLine, sizeof szLine, "%6s  %-50s  %s\n", Readable(row.number, 20).c_str(),
                      strData.c_str(), strName.c_str());
        out += szLine;
    }
    return out;
}

// Checks that strText is a whole decimal number in 64 bits and writes it plainly ("" when it is
// one), for --record and --first: the parser alone would read "010" as octal and saturate on
// overflow.
std::string WholeNumber(std::string& strText)
{
    errno = 0;
    char* pEnd = nullptr;
    const bool bDigits = !strText.empty() && strText.find_first_not_of("+-0123456789") == std::string::npos;
    const long long nValue = std::strtoll(strText.c_str(), &pEnd, 10);
    if (!bDigits || *pEnd != '\0' || errno == ERANGE)
        return "needs a whole number, not " + Quoted(strText);
    strText = std::to_string(nValue);
    return "";
}

}  // namespace

CLI::App* CPreviewCommand::Declare(CLI::App& app)
{
    m_pCommand = app.add_subcommand("preview", "show an import file's records and fields");
    m_import.Declare(*m_pCommand);
    m_pCommand->add_option("--record", m_nRecord, "show record R (the last one when the file holds fewer);\n"
                                                         "default: 1")
        ->type_name("R")
        ->transform(CLI::Validator(WholeNumber, ""));
    m_pCommand->add_option("--first", m_nFirst, "show the fields from field F on; default: 1")
        ->type_name("F")
        ->transform(CLI::Validator(WholeNumber, ""));
    m_pCommand->add_flag("--json", m_bJson,
                         "print one JSON object; each byte of a text is the\n"
                         "character of the same number (0xe9 as \\u00e9), so\n"
                         "Latin-1 gives the bytes back")
        ->disable_flag_override();
    m_pCommand->footer("Shows the record position, the counters and twelve rows of fields (number,\n"
                       "data, catalogue name) of one record of IMPORT, record 1 from field 1\n"
                       "unless --record and --first say otherwise.");
    return m_pCommand;
}

int CPreviewCommand::Run()
{
    std::string strError;
    if (!m_import.Check(strError))
        return UsageError("preview", strError);
    if (const qfconvert::Code code = m_import.MatchHeadings(strError); code != qfconvert::Code::Ok)
        return m_import.Failed("preview", code, strError);
    const qfconvert::PreviewResult preview =
        qfconvert::Preview(m_import.m_strImport, m_import.LibraryOptions(), m_nRecord, m_nFirst, false);
    m_import.TellGuess(preview.guessed, preview.fieldDelimiter, preview.recordDelimiter, preview.format);
    if (preview.code != qfconvert::Code::Ok)
        return m_import.Failed("preview", preview.code, preview.message);
    const std::string out = m_bJson ? JsonPreview(preview) : PlainPreview(preview);
    std::fwrite(out.data(), 1, out.size(), stdout);
    const int nExit = FinishOutput();
    if (!m_bJson)
        m_import.TellNotices(preview.noticeCounts, preview.format);
    return nExit;
}
