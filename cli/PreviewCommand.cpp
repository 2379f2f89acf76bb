/*
 * Prints one record of an import file as a text table or as a JSON object. The parser fills the
 * command's members; the run then checks the shared import options, matches headings, asks the
 * library for the record and prints it. Both forms start from the same view, a position, a scroll
 * range and a grid of fixed height worked out from the library's plain result. The output is built
 * whole as one string before it is written to standard output, while notes and errors go to
 * standard error and so do not mix with the JSON.
 */
#include "PreviewCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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
            // The escape takes six characters and the closing zero, so eight bytes are enough.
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

// Callers cast their counts to long long because another integer type, such as long, converts
// equally well to bool and would make the call ambiguous.
void PutJsonField(std::string& out, const char* pszKey, long long nValue)
{
    out.append("\"").append(pszKey).append("\":").append(std::to_string(nValue));
}

// A string literal passed as the value would land here, since a pointer converts to bool before it
// converts to std::string; texts must be passed as std::string.
void PutJsonField(std::string& out, const char* pszKey, bool bValue)
{
    out.append("\"").append(pszKey).append("\":").append(bValue ? "true" : "false");
}

constexpr int GRID_ROWS = 12;

// One row of the grid the window would show.
struct ROW {
    std::string number;  // the field number's label
    std::string data;    // the field's text as the window shows it ("&" as "&amp;")
    bool enabled = false;
    std::string name;    // the catalogue name mapped to the field; empty: none
};

// The window's view of the preview, taken from its plain values: the record position, the field
// scroll bar and the grid.
struct VIEW {
    std::string position;
    bool scrollEnabled = false;
    long long scrollMax = 0;
    std::vector<ROW> rows;
};

// The limit counts the text after "&" is expanded, so each "&" uses five bytes of it. The loop
// stops once the limit is reached, and the final cut removes what the last "&amp;" put beyond it.
std::string Shown(const std::string& strText)
{
    std::string out;
    for (const char c : strText) {
        out += c == '&' ? "&amp;" : std::string(1, c);
        if (out.size() >= qfconvert::ShownTextBytes)
            break;
    }
    return out.substr(0, std::min(out.size(), qfconvert::ShownTextBytes));
}

VIEW ViewOf(const qfconvert::PreviewResult& preview)
{
    VIEW view;
    view.position = std::to_string(preview.record) + " of " + std::to_string(preview.recordCount);
    // The scroll bar keeps the range record 1 gave it while the record shown fits the grid.
    view.scrollEnabled = preview.fieldCount > GRID_ROWS;
    // With 20 fields in this record the maximum is 20 - 12 = 8. With 5 fields here and 30 in
    // record 1, scrolling is off but the maximum is still 30 - 12 = 18.
    const std::int64_t nWidest = view.scrollEnabled ? preview.fieldCount : preview.firstRecordFieldCount;
    view.scrollMax = nWidest > GRID_ROWS ? nWidest - GRID_ROWS : 0;
    // Rows past the fields shown keep the labels of record 1's rows; the names follow the first
    // row's label.
    const auto nShown = static_cast<std::int64_t>(preview.shown.size());
    // When no field is shown, names are looked up from field 1, in step with the labels r + 1.
    const std::int64_t nStart = nShown > 0 ? preview.shown[0].field : 1;
    for (std::int64_t r = 0; r < GRID_ROWS; ++r) {
        ROW row;
        row.enabled = r < nShown;
        // With fields 5 to 7 shown, the first three rows read 5, 6 and 7, and the fourth is
        // disabled and reads 4, while its name is looked up for field 5 + 3 = 8.
        row.number = std::to_string(row.enabled ? preview.shown[static_cast<std::size_t>(r)].field : r + 1);
        if (row.enabled)
            row.data = Shown(preview.shown[static_cast<std::size_t>(r)].text);
        // The loop does not stop at a match, so the last of several mappings for one field gives
        // the name.
        for (const qfconvert::Mapping& mapping : preview.mapped)
            if (mapping.field == nStart + r)
                row.name = mapping.name;
        view.rows.push_back(row);
    }
    return view;
}

// Disabled rows are written too, possibly with a name, so a reader has to look at data_enabled and
// name_enabled; both come from the same row flag.
std::string JsonPreview(const qfconvert::PreviewResult& preview)
{
    const VIEW view = ViewOf(preview);
    std::string out = "{";
    PutJsonField(out, "record_pos", view.position);
    out += ',';
    PutJsonField(out, "cur_record", static_cast<long long>(preview.record));
    out += ',';
    PutJsonField(out, "record_count", static_cast<long long>(preview.recordCount));
    out += ',';
    PutJsonField(out, "field_count", static_cast<long long>(preview.fieldCount));
    out += ',';
    PutJsonField(out, "first_field", static_cast<long long>(preview.firstField));
    out += ',';
    PutJsonField(out, "scroll_enabled", view.scrollEnabled);
    out += ',';
    PutJsonField(out, "scroll_max", view.scrollMax);
    out += ",\"rows\":[";
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        const ROW& row = view.rows[r];
        out += r ? ",{" : "{";
        PutJsonField(out, "number", row.number);
        out += ',';
        PutJsonField(out, "data", row.data);
        out += ',';
        PutJsonField(out, "data_enabled", row.enabled);
        out += ',';
        PutJsonField(out, "name", row.name);
        out += ',';
        PutJsonField(out, "name_enabled", row.enabled);
        out += '}';
    }
    // The notices are JSON already and go in as they are; PutJsonText would turn them into a
    // string.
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
        // Tested after each byte, so a text of exactly nWidth stays whole and a longer one comes
        // out at nWidth with its "...", which may cut an escape short. nWidth must be at least 3,
        // or the subtraction wraps round.
        if (out.size() > nWidth)
            return out.substr(0, nWidth - 3) + "...";
    }
    return out;
}

std::string PlainPreview(const qfconvert::PreviewResult& preview)
{
    const VIEW view = ViewOf(preview);
    std::string out = "Record " + Readable(view.position, 40) + "; " + std::to_string(preview.fieldCount) +
                      (preview.fieldCount == 1 ? " field" : " fields") + " ended by a delimiter; first field " +
                      std::to_string(preview.firstField) + "; field scroll " +
                      (view.scrollEnabled ? "0 to " + std::to_string(view.scrollMax) : "off") + "\n";
    // Readable limits the three columns to 20, 50 and 30 characters, so a row fits with room to
    // spare.
    char szLine[256];
    std::snprintf(szLine, sizeof szLine, "%6s  %-50s  %s\n", "Number", "Data", "Name");
    out += szLine;
    for (const ROW& row : view.rows) {
        // Unlike the JSON form, the table hides a name mapped to a disabled row behind "-";
        // "(none)" marks a shown field without a mapping.
        const std::string strData = row.enabled ? Readable(row.data, 50) : "-";
        const std::string strName = row.enabled ? (row.name.empty() ? "(none)" : Readable(row.name, 30)) : "-";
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
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* pEnd = nullptr;
    // strtoll would skip leading spaces, and for an empty text it leaves pEnd at the end as if all
    // had been read; both are ruled out here.
    const bool bDigits = !strText.empty() && strText.find_first_not_of("+-0123456789") == std::string::npos;
    const long long nValue = std::strtoll(strText.c_str(), &pEnd, 10);
    // Misplaced signs pass the character test but stop strtoll early: for "1-2" pEnd is left on
    // the "-".
    if (!bDigits || *pEnd != '\0' || errno == ERANGE)
        return "needs a whole number, not " + Quoted(strText);
    // The parser converts this rewritten text: "010" becomes "10" and is read as ten, and "+7"
    // becomes "7".
    strText = std::to_string(nValue);
    return "";
}

}  // namespace

// The options are bound to this object's members, so it has to outlive the parse; an option not
// given leaves its member at the initial value. The returned command belongs to app.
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
    // Refusing a value such as --json=false means the flag can only switch JSON on.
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
    // Has to come before LibraryOptions() is called, so that the mappings found by heading are
    // among the options of the preview.
    if (const qfconvert::Code code = m_import.MatchHeadings(strError); code != qfconvert::Code::Ok)
        return m_import.Failed("preview", code, strError);
    const qfconvert::PreviewResult preview =
        qfconvert::Preview(m_import.m_strImport, m_import.LibraryOptions(), m_nRecord, m_nFirst, false);
    // Told before the result code is looked at, so the user learns what was taken from the file
    // even when the preview failed.
    m_import.TellGuess(preview.guessed, preview.fieldDelimiter, preview.recordDelimiter, preview.format);
    if (preview.code != qfconvert::Code::Ok)
        return m_import.Failed("preview", preview.code, preview.message);
    const std::string out = m_bJson ? JsonPreview(preview) : PlainPreview(preview);
    // A short write is not tested here; FinishOutput flushes, finds the stream's error flag and
    // turns it into the exit code.
    std::fwrite(out.data(), 1, out.size(), stdout);
    const int nExit = FinishOutput();
    // The JSON object carries the notices itself, so only the table needs them on standard error.
    // They follow the flushed table and do not change the exit code.
    if (!m_bJson)
        m_import.TellNotices(preview.noticeCounts, preview.format);
    return nExit;
}
