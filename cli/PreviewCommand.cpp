#include <cstdio>
#include <cstring>
#include <string>

#include "CliOptions.h"
#include "Commands.h"
#include "PlainWindow.h"

namespace {

const char g_szHelp[] =
    "Usage: qfconvert-cli preview IMPORT [OPTIONS]\n\n"
    "Shows what the main dialog shows for IMPORT: the record position, the counters and the\n"
    "twelve preview rows (number, data, name). The dialog opens the file on record 1 from\n"
    "field 1; --record and --first then move there and refresh once more.\n\n"
    "Options:\n"
    "  --record R             show record R (brought into range as Next and Previous do)\n"
    "  --first F              show fields from field F (brought into range as scrolling does)\n"
    "  --json                 print one JSON object; each byte b of a text is the character\n"
    "                         U+00bb, so Latin-1 gives the exact bytes back\n";

// A text as a JSON string in ASCII: each byte b stands for the character U+00bb.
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

std::string JsonPreview(const CPlainWindow& window)
{
    const CPreviewGrid& grid = window.m_grid;
    std::string out = "{";
    PutJsonField(out, "record_pos", grid.m_strRecordPos);
    out += ',';
    PutJsonField(out, "cur_record", static_cast<long long>(window.m_nCurRecord));
    out += ',';
    PutJsonField(out, "record_count", static_cast<long long>(window.m_nRecordCount));
    out += ',';
    PutJsonField(out, "field_count", static_cast<long long>(window.m_nFieldCount));
    out += ',';
    PutJsonField(out, "first_field", static_cast<long long>(window.m_nFirstField));
    out += ',';
    PutJsonField(out, "scroll_enabled", grid.m_bScrollEnabled);
    out += ',';
    PutJsonField(out, "scroll_max", static_cast<long long>(grid.m_nScrollMax));
    out += ",\"rows\":[";
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const PREVIEW_ROW& row = grid.m_rows[r];
        out += r ? ",{" : "{";
        PutJsonField(out, "number", row.strNumber);
        out += ',';
        PutJsonField(out, "data", row.strData);
        out += ',';
        PutJsonField(out, "data_enabled", row.bDataEnabled);
        out += ',';
        PutJsonField(out, "name", row.strName);
        out += ',';
        PutJsonField(out, "name_enabled", row.bNameEnabled);
        out += '}';
    }
    out += "]}\n";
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

std::string PlainPreview(const CPlainWindow& window)
{
    const CPreviewGrid& grid = window.m_grid;
    std::string out = "Record " + Readable(grid.m_strRecordPos, 40) + "; " +
                      std::to_string(window.m_nFieldCount) + " fields ended by a delimiter; first field " +
                      std::to_string(window.m_nFirstField) + "; field scroll " +
                      (grid.m_bScrollEnabled ? "0 to " + std::to_string(grid.m_nScrollMax) : "off") + "\n";
    char szLine[256];
    std::snprintf(szLine, sizeof szLine, "%6s  %-50s  %s\n", "Number", "Data", "Name");
    out += szLine;
    for (const PREVIEW_ROW& row : grid.m_rows) {
        const std::string strData = row.bDataEnabled ? Readable(row.strData, 50) : "-";
        const std::string strName =
            row.bNameEnabled ? (row.strName.empty() ? "(none)" : Readable(row.strName, 30)) : "-";
        std::snprintf(szLine, sizeof szLine, "%6s  %-50s  %s\n", Readable(row.strNumber, 20).c_str(),
                      strData.c_str(), strName.c_str());
        out += szLine;
    }
    return out;
}

// False with the reason printed when the last refresh found no file with content.
bool Opened(const CPlainWindow& window, int& nExit)
{
    if (window.m_bImportControlsEnabled)
        return true;
    const std::string strPath = "'" + window.m_strImportPath + "'";
    nExit = window.m_nOpenError
                ? FileError("cannot open import file " + strPath + ": " + std::strerror(window.m_nOpenError))
                : FileError("import file " + strPath + " is empty");
    return false;
}

}  // namespace

int RunPreview(const std::vector<std::string>& args)
{
    CCliOptions options({{"--record", true}, {"--first", true}, {"--json", false}});
    int nExit = EXIT_DONE;
    if (!options.ParseCommand(args, "preview", g_szHelp, nExit))
        return nExit;
    int64_t nRecord = 1, nFirst = 1;
    if ((options.Has("--record") && !options.IntValue("--record", nRecord)) ||
        (options.Has("--first") && !options.IntValue("--first", nFirst)))
        return UsageError("preview", options.GetError());

    CPlainWindow window;
    options.ApplyTo(window);
    window.m_strImportPath = options.m_positional[0];
    // Record 1 and field 1 are where the first refresh leaves the counters in any case.
    if (options.Has("--record") || options.Has("--first"))
        window.RefreshAndMove(nRecord, nFirst);
    else
        window.Refresh();
    if (!Opened(window, nExit))
        return nExit;
    if (window.m_pConverter->ScanFailed())
        return FileError(window.m_pConverter->GetLastError());
    const std::string out = options.Has("--json") ? JsonPreview(window) : PlainPreview(window);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return FinishOutput();
}
