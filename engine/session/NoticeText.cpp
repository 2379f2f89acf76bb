/*
 * Turns the counts and flags gathered during an import into messages for people and into one JSON
 * object for programs. Lines adds a sentence for each notice that applies, in a fixed order, and
 * returns an empty list when there is nothing to tell. Its wording depends on the text format and
 * on choice, a callback that names how the user would pick another format; CommandLineChoice gives
 * such names for the command line. Json writes its fields whether or not they are set.
 */
#include "NoticeText.h"

#include <sstream>

namespace {

std::string Count(int64_t n, const char* pszOne, const char* pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

}  // namespace

std::string CNoticeText::CommandLineChoice(TEXT_FORMAT format)
{
    // Any format other than the two tested is named as ascii.
    return format == TEXT_FORMAT::WINDOWS_1252 ? "--format windows-1252"
                                                : (format == TEXT_FORMAT::UTF8 ? "--format utf-8" : "--format ascii");
}

std::vector<std::string> CNoticeText::Lines(const IMPORT_NOTICES& notices, TEXT_FORMAT format, const CHOICE& choice)
{
    std::vector<std::string> lines;
    const CTextFormat::LOSS& loss = notices.loss;
    // NUL bytes are not part of this sum, so a file that lost only those gets just their own line
    // further down.
    if (loss.nBytes + loss.nCharacters > 0) {
        std::string strWhat;
        if (format == TEXT_FORMAT::ASCII)
            strWhat = Count(loss.nBytes, "byte", "bytes") + " above 127";
        else {
            const char* pszFormat = format == TEXT_FORMAT::UTF8 ? "UTF-8" : "Windows-1252";
            if (loss.nCharacters > 0)
                strWhat = Count(loss.nCharacters, "character", "characters") + " without a plain form";
            // Both kinds of loss can share the line: "2 characters without a plain form and 1 byte
            // not valid in UTF-8".
            if (loss.nBytes > 0)
                strWhat += (strWhat.empty() ? "" : " and ") + Count(loss.nBytes, "byte", "bytes") +
                           " not valid in " + pszFormat;
        }
        std::string strLine = strWhat + " left out in " + Count(notices.nLossRecords, "record", "records") +
                              " (first: record " + std::to_string(notices.nFirstLossRecord) + ")";
        // An empty choice leaves the advice out and keeps the finding, here and in the UTF-8 and
        // UTF-16 notices.
        if (format == TEXT_FORMAT::ASCII && choice)
            strLine += "; " + choice(notices.keeping) + " keeps them as plain letters";
        lines.push_back(strLine);
    }
    if (loss.nNul > 0)
        lines.push_back(Count(loss.nNul, "NUL byte", "NUL bytes") + " left out");
    // Record numbers count from 1 here; 0 means that no quote was left open.
    if (notices.nOpenQuoteRecord > 0)
        lines.push_back("a double quote opened in record " + std::to_string(notices.nOpenQuoteRecord) +
                        " is never closed: every delimiter after it was taken as text");
    // Told only for Windows-1252, where a UTF-8 letter of several bytes would be read as several
    // separate characters.
    if (notices.bLooksUtf8 && format == TEXT_FORMAT::WINDOWS_1252)
        lines.push_back("the import file looks like UTF-8" +
                        (choice ? "; " + choice(TEXT_FORMAT::UTF8) + " reads its letters as written" : std::string()));
    if (notices.nTagFields > 0)
        lines.push_back(Count(notices.nTagFields, "field holds", "fields hold") +
                        " text the word processor reads as its own tags (<BODY>, </BODY>, <BR>, <META, </HTML>)"
                        " (first: record " + std::to_string(notices.nFirstTagRecord) + ")");
    // With field 7 and at most 5 fields this reads "field 7 is empty in every record: records have
    // at most 5 fields".
    if (notices.nFieldNoRecordHas > 0)
        lines.push_back("field " + std::to_string(notices.nFieldNoRecordHas) + " is empty in every record: records have at most " +
                        Count(notices.nMostFields, "field", "fields"));
    // The advice has two steps, since choosing UTF-8 alone would not convert the file's bytes.
    if (notices.bLooksUtf16)
        lines.push_back("the import file looks like UTF-16, which is read as bytes; convert it to "
                        "UTF-8 first" + (choice ? " and use " + choice(TEXT_FORMAT::UTF8) : std::string()));
    return lines;
}

std::string CNoticeText::Json(const IMPORT_NOTICES& notices)
{
    std::ostringstream out;
    // The values are only numbers and the words true and false, so nothing needs quoting or
    // escaping.
    out << "{\"bytes_left_out\":" << notices.loss.nBytes
        << ",\"characters_left_out\":" << notices.loss.nCharacters
        << ",\"nul_bytes_left_out\":" << notices.loss.nNul
        << ",\"records_with_loss\":" << notices.nLossRecords
        << ",\"first_record_with_loss\":" << notices.nFirstLossRecord
        << ",\"open_quote_record\":" << notices.nOpenQuoteRecord
        << ",\"looks_utf16\":" << (notices.bLooksUtf16 ? "true" : "false")
        << ",\"looks_utf8\":" << (notices.bLooksUtf8 ? "true" : "false")
        << ",\"tag_fields\":" << notices.nTagFields
        << ",\"first_tag_record\":" << notices.nFirstTagRecord << "}";
    return out.str();
}
