/*
 * Words the same counters for two readers. Lines builds sentences for people and skips what did
 * not happen, so a clean import gives an empty list. Json writes its fields whatever their values,
 * so a program finds the same keys each time.
 */
#include "NoticeText.h"

#include <sstream>

namespace {

// Only 1 takes the singular: 0 gives "0 bytes".
std::string Count(int64_t n, const char* pszOne, const char* pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

}  // namespace

std::vector<std::string> CNoticeText::Lines(const IMPORT_NOTICES& notices, TEXT_FORMAT format,
                                            const std::string& strUtf8Choice)
{
    std::vector<std::string> lines;
    const CTextFormat::LOSS& loss = notices.loss;
    // NUL bytes are not part of this sum, as they get a line of their own below.
    if (loss.nBytes + loss.nCharacters > 0) {
        std::string strWhat;
        if (format == TEXT_FORMAT::ASCII)
            strWhat = Count(loss.nBytes, "byte", "bytes") + " above 127";
        else {
            const char* pszFormat = format == TEXT_FORMAT::UTF8 ? "UTF-8" : "Windows-1252";
            // With 2 characters and 1 byte lost in UTF-8, the two parts join to "2 characters
            // without a plain form and 1 byte not valid in UTF-8".
            if (loss.nCharacters > 0)
                strWhat = Count(loss.nCharacters, "character", "characters") + " without a plain form";
            // The " and " is added only when the character part was written before it.
            if (loss.nBytes > 0)
                strWhat += (strWhat.empty() ? "" : " and ") + Count(loss.nBytes, "byte", "bytes") +
                           " not valid in " + pszFormat;
        }
        std::string strLine = strWhat + " left out in " + Count(notices.nLossRecords, "record", "records") +
                              " (first: record " + std::to_string(notices.nFirstLossRecord) + ")";
        // Only ASCII drops these bytes undecoded, so only there can another format bring letters
        // back.
        if (format == TEXT_FORMAT::ASCII && !strUtf8Choice.empty())
            strLine += "; " + strUtf8Choice + " keeps them as plain letters";
        lines.push_back(strLine);
    }
    if (loss.nNul > 0)
        lines.push_back(Count(loss.nNul, "NUL byte", "NUL bytes") + " left out");
    // 0 means that no quote was left open.
    if (notices.nOpenQuoteRecord > 0)
        lines.push_back("a double quote opened in record " + std::to_string(notices.nOpenQuoteRecord) +
                        " is never closed: every delimiter after it was taken as text");
    if (notices.bLooksUtf16)
        lines.push_back("the import file looks like UTF-16, which is read as bytes; convert it to "
                        "UTF-8 first" + (strUtf8Choice.empty() ? "" : " and use " + strUtf8Choice));
    return lines;
}

// The values are numbers and true or false, so no text needs escaping.
std::string CNoticeText::Json(const IMPORT_NOTICES& notices)
{
    std::ostringstream out;
    out << "{\"bytes_left_out\":" << notices.loss.nBytes
        << ",\"characters_left_out\":" << notices.loss.nCharacters
        << ",\"nul_bytes_left_out\":" << notices.loss.nNul
        << ",\"records_with_loss\":" << notices.nLossRecords
        << ",\"first_record_with_loss\":" << notices.nFirstLossRecord
        << ",\"open_quote_record\":" << notices.nOpenQuoteRecord
        << ",\"looks_utf16\":" << (notices.bLooksUtf16 ? "true" : "false") << "}";
    return out.str();
}
