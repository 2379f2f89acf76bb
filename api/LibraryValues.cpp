// The library's catalogue, names of codes and formats, and its notices worded for a caller.
#include <cctype>

#include "ApiValues.h"
#include "FieldType.h"
#include "NoticeText.h"
#include "qfconvert/qfconvert.h"

namespace qfconvert {

// The table has no stored length: it ends at the entry whose pszName is null, which must stay
// last.
std::vector<CatalogueEntry> Catalogue()
{
    std::vector<CatalogueEntry> entries;
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType)
        entries.push_back({pType->nId, pType->pszName, pType->pszType});
    return entries;
}

const char* CodeName(Code code)
{
    // There is no default case, so a compiler that warns of unhandled enumerators can point out a
    // new code; a value outside the enumeration falls through to "unknown".
    switch (code) {
    case Code::Ok: return "ok";
    case Code::Cancelled: return "cancelled";
    case Code::InvalidOptions: return "invalid options";
    case Code::NoMapping: return "no mapping";
    case Code::OutputIsImport: return "output is import";
    case Code::LettersUnavailable: return "letters unavailable";
    case Code::ImportError: return "import error";
    case Code::Failed: return "failed";
    case Code::NoOutputName: return "no output name";
    }
    return "unknown";
}

const char* FormatName(TextFormat format)
{
    switch (format) {
    case TextFormat::Ascii: return "ascii";
    case TextFormat::Utf8: return "utf-8";
    case TextFormat::Windows1252: return "windows-1252";
    case TextFormat::Detect: return "detect";
    }
    return "unknown";
}

// Letter case does not matter for "detect", which is settled here because it is no engine format.
// Other names go to CTextFormat::FromName as typed, and format is left untouched when that
// refuses.
bool FormatFromName(const std::string& name, TextFormat& format)
{
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "detect") {
        format = TextFormat::Detect;
        return true;
    }
    TEXT_FORMAT engine = TEXT_FORMAT::ASCII;
    if (!CTextFormat::FromName(name, engine))
        return false;
    format = CApiValues::ApiFormat(engine);
    return true;
}

bool LettersAvailable()
{
    return CTextFormat::Available();
}

std::vector<std::string> NoticeLines(const NoticeCounts& counts, TextFormat format, const FormatHint& hint)
{
    CNoticeText::CHOICE choice;
    // Without a hint, choice stays an empty function. The lambda holds hint by reference, which is
    // enough because it is used only within this call.
    if (hint)
        choice = [&](TEXT_FORMAT engine) { return hint(CApiValues::ApiFormat(engine)); };
    std::vector<std::string> lines = CNoticeText::Lines(CApiValues::Notices(counts), CApiValues::EngineFormat(format), choice);
    // Put in front of the engine's own notices, so error cells are told first.
    if (counts.errorCells > 0)
        lines.insert(lines.begin(), CApiValues::ErrorCellsLine(counts.errorCells, counts.firstErrorCell));
    return lines;
}

std::string NoticeJson(const NoticeCounts& counts)
{
    std::string strJson = CNoticeText::Json(CApiValues::Notices(counts));
    // A spreadsheet's error cells, when there are any, close the object.
    if (counts.errorCells > 0 && strJson.ends_with('}'))
        strJson.insert(strJson.size() - 1, std::string(strJson.size() > 2 ? "," : "") + "\"error_cells\":" +
                                               std::to_string(counts.errorCells) + ",\"first_error_cell\":\"" +
                                               counts.firstErrorCell + "\"");
    return strJson;
}

}  // namespace qfconvert
