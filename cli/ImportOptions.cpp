#include "ImportOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "CatalogueName.h"
#include "Commands.h"
#include "DelimiterChoices.h"
#include "DelimiterDetector.h"
#include "TextDetector.h"
#include "ImportSource.h"
#include "PlainWindow.h"
#include "RecordScanner.h"
#include "ScanSink.h"

namespace {

constexpr std::size_t HELP_WIDTH = 56;  // the longest line of an option's description

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// The value of a hex digit; -1 for any other byte.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes of a literal delimiter with \t \n \r \f \\ and \xHH replaced; false at any other escape.
bool Unescape(const std::string& strText, std::string& strBytes)
{
    static const char szFrom[] = "tnrf\\", szTo[] = "\t\n\r\f\\";
    strBytes.clear();
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '\\') {
            strBytes += strText[i];
            continue;
        }
        const char cEscape = i + 1 < strText.size() ? strText[i + 1] : '\0';
        if (cEscape == 'x' && i + 3 < strText.size() && HexDigit(strText[i + 2]) >= 0 &&
            HexDigit(strText[i + 3]) >= 0) {
            strBytes += static_cast<char>(HexDigit(strText[i + 2]) * 16 + HexDigit(strText[i + 3]));
            i += 3;
            continue;
        }
        const char* pEscape = cEscape != '\0' ? std::strchr(szFrom, cEscape) : nullptr;
        if (!pEscape)
            return false;
        strBytes += szTo[pEscape - szFrom];
        ++i;
    }
    return true;
}

// Whether a delimiter value is written as a name: two or more letters, with '-', '/' or ' '
// between them. Such a value that names no delimiter is refused, not taken as its letters.
bool LooksLikeName(const std::string& strValue)
{
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    return strValue.size() >= 2 && letter(strValue.front()) && letter(strValue.back()) &&
           std::all_of(strValue.begin(), strValue.end(),
                       [&](char c) { return letter(c) || c == '-' || c == '/' || c == ' '; });
}

// "Last Name" as the preview shows a heading: "&" became "&amp;" there.
std::string HeadingText(const std::string& strData)
{
    std::string strText;
    for (std::size_t i = 0; i < strData.size(); ++i) {
        strText += strData[i];
        if (strData.compare(i, 5, "&amp;") == 0)
            i += 4;
    }
    return strText;
}

// A heading typed with --map as the preview shows a heading under format: each run of bytes
// above 127 in plain letters (or left out, for ASCII).
std::string ShownHeading(const std::string& strTyped, TEXT_FORMAT format)
{
    CTextFormat text(format);
    CTextFormat::LOSS loss;
    std::string strShown;
    const auto high = [&](std::size_t i) { return i < strTyped.size() && static_cast<unsigned char>(strTyped[i]) > 127; };
    for (std::size_t i = 0; i < strTyped.size();) {
        std::size_t nEnd = i;
        while (high(nEnd))
            ++nEnd;
        if (nEnd == i)
            strShown += strTyped[i++];
        else
            text.AppendPlain(std::string_view(strTyped).substr(i, nEnd - i), strShown, loss);
        i = std::max(i, nEnd);
    }
    return HeadingText(strShown);
}

// How the command line writes a delimiter: its name ("|" is "pipe"), else its bytes quoted,
// control bytes as escapes.
std::string OptionName(const std::string& strBytes)
{
    if (const CDelimiterChoices::CHOICE* pChoice = CDelimiterChoices::FindDelimiter(strBytes))
        return pChoice->names[0];
    std::string strText;
    for (const char c : strBytes) {
        static const char szHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            strText += "\\\\";
        else if (byte < 32 || byte > 126)
            strText += std::string("\\x") + szHex[byte >> 4] + szHex[byte & 15];
        else
            strText += c;
    }
    return Quoted(strText);
}

// The words of a text in lines of at most nWidth (a longer word stands alone on its line).
std::string Wrapped(const std::string& strText, std::size_t nWidth)
{
    std::string strLines;
    std::size_t nLine = 0;
    for (std::size_t nStart = 0; nStart < strText.size();) {
        const std::size_t nEnd = std::min(strText.find(' ', nStart), strText.size());
        const std::size_t nWord = nEnd - nStart;
        if (nLine > 0) {
            const bool bBreak = nLine + 1 + nWord > nWidth;
            strLines += bBreak ? '\n' : ' ';
            nLine = bBreak ? 0 : nLine + 1;
        }
        strLines.append(strText, nStart, nWord);
        nLine += nWord;
        nStart = nEnd + 1;
    }
    return strLines;
}

// The help of --field-delim or --record-delim: the names of the delimiters, then strRest.
std::string DelimiterHelp(bool bField, const std::string& strRest)
{
    std::string strText = bField ? "the field delimiter:" : "the record delimiter:";
    for (const std::string& strName : CDelimiterChoices::ShownNames(bField))
        strText += " " + strName + ",";
    return Wrapped(strText + " " + strRest, HELP_WIDTH);
}

// The headings quoted one after the other, the first HEADINGS_LISTED of them.
std::string HeadingList(const std::vector<std::string>& headings)
{
    constexpr std::size_t HEADINGS_LISTED = 20;
    std::string strList;
    for (std::size_t i = 0; i < headings.size() && i < HEADINGS_LISTED; ++i)
        strList += (i ? ", " : "") + Quoted(headings[i]);
    if (headings.size() > HEADINGS_LISTED)
        strList += ", ... (" + std::to_string(headings.size()) + " in all)";
    return strList.empty() ? "none" : strList;
}

using FieldNumber = decltype(CFieldMap::m_nField);

// Collects the texts of the record a scan splits, field 1 first, as the preview shows them.
class CHeadingSink : public CScanSink {
public:
    void OnFieldEnd(int64_t, int64_t, std::string_view text, bool) override { m_texts.emplace_back(text); }
    // The heading record ends with its delimiter: what follows it is no heading.
    void OnEndOfFile(int64_t, int64_t, std::string_view) override {}
    std::vector<std::string> m_texts;
};

}  // namespace

void CImportOptions::Declare(CLI::App& command)
{
    m_pCommand = &command;
    command.add_option("IMPORT", m_strImport, "the delimited text file; - reads standard input")
        ->required()
        ->type_name("");
    command.add_option("-d,--field-delim", m_field.strValue,
                       DelimiterHelp(true, "or 1 to 4 bytes as typed (:: or ~), with the escapes "
                                           "\\t \\n \\r \\f \\\\ \\xHH (a word that is no name is "
                                           "refused); default: guessed from the file"))
        ->type_name("DELIM");
    command.add_flag("-t", m_bTabFields, "tab fields: --field-delim tab")->disable_flag_override();
    command.add_option("--record-delim", m_record.strValue,
                       DelimiterHelp(false, "or 1 to 4 bytes as for --field-delim; default: the line "
                                            "end the file uses"))
        ->type_name("DELIM");
    command.add_option("--field-other", m_strFieldOther,
                                       "a field delimiter of 1 to 4 bytes taken exactly,\n"
                                       "with no escapes")
        ->type_name("BYTES");
    command.add_option("--record-other", m_strRecordOther,
                                        "a record delimiter of 1 to 4 bytes taken exactly")
         ->type_name("BYTES");
    command.add_option("--map", m_mapTexts,
                       "write import field N under catalogue name NAME\n"
                       "(repeatable; a later --map of the same N replaces it);\n"
                       "with --header, N may be a heading text")
        ->type_name("N=NAME")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_option("--format", m_strFormat,
                       "how bytes above 127 are read: ascii (left out), utf-8\n"
                       "or windows-1252 (written as plain letters: \"J\xc3\xb6rgen\"\n"
                       "as \"Jorgen\"); without it, taken from the file")
        ->type_name("FORMAT");
    command.add_flag("--header", m_bHeader,
                     "the first record holds headings: it is not converted\n"
                     "and --map may name a field by its heading")
        ->disable_flag_override();
    command.add_flag("-q,--quiet", m_bQuiet, "no progress bar and no notes on standard error")
        ->disable_flag_override();
}

bool CImportOptions::Check(std::string& strError)
{
    if (!CheckGivenOnce(strError))
        return false;
    if (m_bTabFields)
        m_field.strValue = "tab";
    m_field.bGiven = m_bTabFields || m_pCommand->count("--field-delim") + m_pCommand->count("--field-other") > 0;
    m_bFormatGiven = m_pCommand->count("--format") > 0;
    m_record.bGiven = m_pCommand->count("--record-delim") + m_pCommand->count("--record-other") > 0;
    if (!CheckDelimiter(m_field, true, strError) || !CheckDelimiter(m_record, false, strError))
        return false;
    if (!CTextFormat::FromName(m_strFormat, m_format)) {
        strError = "option '--format' takes ascii, utf-8 or windows-1252, not " + Quoted(m_strFormat);
        return false;
    }
    if (m_format != TEXT_FORMAT::ASCII && !CTextFormat::Available()) {
        strError = "this build reads only --format ascii";
        return false;
    }
    for (const std::string& strMap : m_mapTexts)
        if (!CheckMap(strMap, strError))
            return false;
    return true;
}

bool CImportOptions::CheckGivenOnce(std::string& strError) const
{
    // A delimiter is given one way only, and never as an empty text.
    const auto given = [&](const char* pszOption) { return m_pCommand->count(pszOption) > 0; };
    const struct {
        const char* pszOption;
        const std::string& strValue;
    } values[] = {{"--field-delim", m_field.strValue}, {"--record-delim", m_record.strValue},
                  {"--field-other", m_strFieldOther}, {"--record-other", m_strRecordOther}};
    for (const auto& value : values)
        if (given(value.pszOption) && value.strValue.empty()) {
            strError = "option " + Quoted(value.pszOption) + " needs a value";
            return false;
        }
    for (const char* pszOption : {"--field-delim", "--field-other"})
        if (m_bTabFields && given(pszOption)) {
            strError = "option '-t' conflicts with " + Quoted(pszOption);
            return false;
        }
    const struct {
        const char *pszDelim, *pszOther;
        const std::string& strValue;
    } pairs[] = {{"--field-delim", "--field-other", m_field.strValue}, {"--record-delim", "--record-other", m_record.strValue}};
    for (const auto& pair : pairs) {
        const CDelimiterChoices::CHOICE* pChoice = CDelimiterChoices::FindName(pair.strValue);
        const bool bOther = pChoice && std::string_view(pChoice->pszText) == CDelimiterChoices::OTHER;
        if (given(pair.pszDelim) && given(pair.pszOther) && !bOther) {
            strError = "option " + Quoted(pair.pszOther) + " conflicts with " +
                       Quoted(std::string(pair.pszDelim) + " " + pair.strValue) + "; give one of them";
            return false;
        }
        if (given(pair.pszDelim) && !given(pair.pszOther) && bOther) {
            strError = "option " + Quoted(std::string(pair.pszDelim) + " " + pair.strValue) + " needs " +
                       Quoted(pair.pszOther);
            return false;
        }
    }
    return true;
}

bool CImportOptions::CheckDelimiter(DELIMITER& delim, bool bField, std::string& strError)
{
    const std::string strOption = bField ? "--field-delim" : "--record-delim";
    const std::string& strOther = bField ? m_strFieldOther : m_strRecordOther;
    if (strOther.size() > MAX_DELIMITER) {
        strError = "option " + Quoted(bField ? "--field-other" : "--record-other") + " takes at most 4 bytes";
        return false;
    }
    if (!delim.bGiven)
        return true;  // taken from the file
    if (m_pCommand->count(strOption) == 0 && !(bField && m_bTabFields)) {
        delim.strChoice = CDelimiterChoices::OTHER;  // --field-other alone
        delim.strOther = strOther;
        return true;
    }
    if (const CDelimiterChoices::CHOICE* pChoice = CDelimiterChoices::FindName(delim.strValue)) {
        const bool bOther = std::string_view(pChoice->pszText) == CDelimiterChoices::OTHER;
        if (CDelimiterChoices::IsChoiceOf(*pChoice, bField)) {
            delim.strChoice = pChoice->pszText;
            delim.strOther = bOther ? strOther : "";
        } else {  // a delimiter the list does not offer, given as its "Other" text
            delim.strChoice = CDelimiterChoices::OTHER;
            delim.strOther = CDelimiterChoices::Delimiter(*pChoice);
        }
        return true;
    }
    if (LooksLikeName(delim.strValue)) {
        strError = "option " + Quoted(strOption) + " knows no delimiter named " + Quoted(delim.strValue) +
                   "; names: " + CDelimiterChoices::NameList(bField) + "; letters as typed: " +
                   (bField ? "--field-other" : "--record-other") + " or \\xHH escapes";
        return false;
    }
    std::string strBytes;
    if (!Unescape(delim.strValue, strBytes)) {
        strError = Quoted(delim.strValue) + " holds an unknown escape; " + strOption +
                   " knows \\t \\n \\r \\f \\\\ \\xHH";
        return false;
    }
    if (strBytes.size() > MAX_DELIMITER) {
        strError = "option " + Quoted(strOption) + " takes a delimiter name or 1 to 4 bytes, not " +
                   Quoted(delim.strValue);
        return false;
    }
    delim.strChoice = CDelimiterChoices::OTHER;
    delim.strOther = strBytes;
    return true;
}

bool CImportOptions::CheckMap(const std::string& strValue, std::string& strError)
{
    const std::size_t nEq = strValue.rfind('=');
    if (nEq == std::string::npos || nEq == 0) {
        strError = "option '--map' needs FIELD=NAME, not " + Quoted(strValue);
        return false;
    }
    const std::string strField = strValue.substr(0, nEq);
    const std::string strName = CCatalogueName::Find(strValue.substr(nEq + 1), strError);
    if (strName.empty())
        return false;
    const std::size_t nDigits = strField[0] == '-' || strField[0] == '+' ? 1 : 0;
    const bool bNumber = strField.size() > nDigits &&
                         strField.find_first_not_of("0123456789", nDigits) == std::string::npos;
    if (!bNumber) {
        if (!m_bHeader) {
            strError = "option '--map' needs a field number before '=', not " + Quoted(strField) +
                       " (headings need --header)";
            return false;
        }
        m_maps.push_back({0, strField, strName});
        return true;
    }
    errno = 0;
    const long long nField = std::strtoll(strField.c_str(), nullptr, 10);
    if (nField < 1) {
        strError = "option '--map' takes field numbers from 1, not " + Quoted(strField);
        return false;
    }
    if (errno == ERANGE || nField > std::numeric_limits<FieldNumber>::max()) {
        strError = "option '--map' field number " + Quoted(strField) + " is too large";
        return false;
    }
    m_maps.push_back({nField, "", strName});
    return true;
}

int CImportOptions::OpenImport(CImportSource& source, const std::string& strCommand, bool bStreamAllowed)
{
    std::string strError;
    if (m_format != TEXT_FORMAT::ASCII && !CTextFormat::Available())
        return FileError("this build reads only --format ascii");
    if (!source.Open(m_strImport, strError))
        return FileError(strError);
    if (source.NeedsCopy()) {
        if (!bStreamAllowed)
            return UsageError(strCommand, "option '--output' is required: " + Quoted(m_strImport) +
                                              " is a stream, with no name to derive the document's from");
        if (!source.Copy(strError))
            return FileError(strError);
    }
    if (!source.Decode(strError))
        return FileError(strError);
    if (!m_bFormatGiven && !DetectFormat(source, strError))
        return FileError(strError);
    if (!GuessDelimiters(source, strError))
        return FileError(strError);
    if (m_bHeader && (!source.SplitHeadings(DelimiterBytes().strRecord.c_str(), strError)))
        return FileError(strError);
    std::vector<std::string> headings;
    if (m_bHeader && !ReadHeadings(source, headings, strError))
        return FileError(strError);
    if (m_bHeader && !ResolveHeadings(source, headings, strError))
        return UsageError(strCommand, strError);
    return EXIT_DONE;
}

bool CImportOptions::DetectFormat(const CImportSource& source, std::string& strError)
{
    FILE* pFile = std::fopen(source.Path().c_str(), "rb");
    if (!pFile) {
        strError = "cannot open import file " + Quoted(source.Name()) + ": " + std::strerror(errno);
        return false;
    }
    const CTextDetector::RESULT detected = CTextDetector::FromStream(pFile);
    std::fclose(pFile);
    if (detected.nReadErrno != 0) {
        strError = "read error on " + Quoted(source.Name()) + ": " + std::strerror(detected.nReadErrno);
        return false;
    }
    // Decoded UTF-16 is UTF-8; a build without ICU reads every file as ascii.
    const TEXT_FORMAT format = source.FromUtf16() ? TEXT_FORMAT::UTF8 : detected.format;
    if (format == TEXT_FORMAT::ASCII || !CTextFormat::Available())
        return true;
    m_format = format;
    m_strFormatNote = std::string(" --format ") + (format == TEXT_FORMAT::UTF8 ? "utf-8" : "windows-1252");
    return true;
}

bool CImportOptions::GuessDelimiters(const CImportSource& source, std::string& strError)
{
    if (m_field.bGiven && m_record.bGiven && m_strFormatNote.empty())
        return true;
    FILE* pFile = std::fopen(source.Path().c_str(), "rb");
    if (!pFile) {
        // The run would convert with the fallback delimiters if its own opening then succeeded.
        strError = "cannot open import file " + Quoted(source.Name()) + ": " + std::strerror(errno);
        return false;
    }
    const CDelimiterDetector::RESULT detected = CDelimiterDetector::FromStream(pFile);
    std::fclose(pFile);
    if (detected.nReadErrno != 0) {
        // A guess from bytes that could not be read would convert with the wrong delimiters.
        strError = "read error on " + Quoted(source.Name()) + ": " + std::strerror(detected.nReadErrno);
        return false;
    }
    std::string strNote = "delimiters from the file:";
    if (m_field.bGiven && m_record.bGiven) {
        if (!m_strFormatNote.empty() && !m_bQuiet)
            Note("text format from the file:" + m_strFormatNote);
        return true;
    }
    if (!m_record.bGiven)
        m_record.strChoice = detected.strRecordChoice;
    if (!m_field.bGiven) {
        m_field.strChoice = detected.strFieldChoice;
        m_field.strOther = detected.strFieldOther;
        strNote += " --field-delim " + OptionName(detected.strField);
    }
    if (!m_record.bGiven)
        strNote += " --record-delim " + OptionName(detected.strRecord);
    strNote += m_strFormatNote;
    if (!m_bQuiet)
        Note(strNote);
    return true;
}

CImportOptions::DELIMITER_BYTES CImportOptions::DelimiterBytes() const
{
    CPlainWindow window;
    window.m_strFieldDelim = m_field.strChoice;
    window.m_strFieldOther = m_field.strOther;
    window.m_strRecordDelim = m_record.strChoice;
    window.m_strRecordOther = m_record.strOther;
    window.m_pConverter->UpdateDelimiters();
    return {window.m_pConverter->m_szFieldDelim, window.m_pConverter->m_szRecordDelim};
}

bool CImportOptions::ReadHeadings(const CImportSource& source, std::vector<std::string>& headings,
                                  std::string& strError) const
{
    if (std::none_of(m_maps.begin(), m_maps.end(), [](const MAPPING& map) { return !map.strHeading.empty(); }))
        return true;
    // One scan of the heading record alone, as the preview splits it as the file's last record.
    const DELIMITER_BYTES delims = DelimiterBytes();
    CRecordScanner scanner(delims.strField.c_str(), delims.strRecord.c_str());
    CTextFormat format(source.FromUtf16() && m_format == TEXT_FORMAT::WINDOWS_1252 ? TEXT_FORMAT::UTF8 : m_format);
    if (format.KeepsLetters())
        scanner.SetTextFormat(&format);
    CHeadingSink sink;
    FILE* pFile = source.OpenHeadings();
    if (!pFile) {
        strError = "cannot open import file " + Quoted(source.Name()) + ": " + std::strerror(errno);
        return false;
    }
    const SCAN_RESULT result = scanner.Scan(pFile, 1, sink);
    std::fclose(pFile);
    if (result.nReadErrno != 0) {
        strError = "read error on " + Quoted(source.Name()) + ": " + std::strerror(result.nReadErrno);
        return false;
    }
    for (const std::string& strText : sink.m_texts)
        headings.push_back(HeadingText(strText));  // field n's heading at n - 1
    return true;
}

bool CImportOptions::ResolveHeadings(const CImportSource& source, const std::vector<std::string>& headings,
                                     std::string& strError)
{
    for (MAPPING& map : m_maps) {
        if (map.strHeading.empty())
            continue;
        // As typed, then as shown, each exactly before without regard to case; the first way
        // that finds the heading decides, and it must find it once.
        const std::string strShown = ShownHeading(map.strHeading, m_format);
        const std::pair<const std::string*, bool> ways[] = {
            {&map.strHeading, false}, {&strShown, false}, {&map.strHeading, true}, {&strShown, true}};
        std::vector<long long> fields;
        for (const auto& [pTyped, bAnyCase] : ways) {
            for (std::size_t i = 0; i < headings.size(); ++i)
                if (bAnyCase ? Lower(headings[i]) == Lower(*pTyped) : headings[i] == *pTyped)
                    fields.push_back(static_cast<long long>(i) + 1);
            if (!fields.empty())
                break;
        }
        if (fields.empty()) {
            strError = "no heading " + Quoted(map.strHeading) + " in the first record of " + Quoted(source.Name()) +
                       "; its headings: " + HeadingList(headings);
            return false;
        }
        if (fields.size() > 1) {
            strError = "heading " + Quoted(map.strHeading) + " is fields ";
            for (std::size_t i = 0; i < fields.size(); ++i)
                strError += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + std::to_string(fields[i]);
            strError += " of " + Quoted(source.Name()) + "; map one of them by its number";
            return false;
        }
        map.nField = fields[0];
    }
    return true;
}

void CImportOptions::ApplyTo(CPlainWindow& window, const CImportSource& source) const
{
    window.m_strFieldDelim = m_field.strChoice;
    window.m_strFieldOther = m_field.strOther;
    window.m_strRecordDelim = m_record.strChoice;
    window.m_strRecordOther = m_record.strOther;
    window.m_strImportPath = source.Path();
    window.m_nImportStart = source.Start();
    window.m_pConverter->SetTextFormat(m_format);
    for (const MAPPING& map : m_maps) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = static_cast<FieldNumber>(map.nField);
        pMap->m_strName = map.strName;
        window.m_pConverter->AddMapping(std::move(pMap));
    }
}
