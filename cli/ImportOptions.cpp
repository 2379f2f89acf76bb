/*
 * Declares the options that describe an import, checks them and turns them into the library's
 * Options. Declare binds the option texts to members; Check must run after parsing and before the
 * rest, as it reduces each delimiter to a choice plus bytes and each mapping to an entry of
 * m_maps. MatchHeadings may then read the file's headings into m_matched, and LibraryOptions joins
 * the two lists. Checks that fail leave their reason in strError, and the notes on what was
 * guessed or noticed are dropped under --quiet.
 */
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

#include "CatalogueName.h"
#include "Commands.h"
#include "Constants.h"
#include "DelimiterChoices.h"

namespace {

constexpr std::size_t HELP_WIDTH = 56;  // the longest line of an option's description

// The value of a hex digit; -1 for any other byte.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes of a literal delimiter with \t \n \r \f \\ and \xHH replaced; false at any other escape.
bool Unescape(const std::string& strText, std::string& strBytes)
{
    // The two texts run in parallel: the letter at one index of szFrom stands for the byte at the
    // same index of szTo.
    static const char szFrom[] = "tnrf\\", szTo[] = "\t\n\r\f\\";
    strBytes.clear();
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '\\') {
            strBytes += strText[i];
            continue;
        }
        const char cEscape = i + 1 < strText.size() ? strText[i + 1] : '\0';
        // Exactly two hex digits are needed: \x7c gives 7 * 16 + 12 = 124, the "|". With fewer, as
        // in \x7, the test fails and the x is then refused below as an unknown escape. The step of
        // 3 and the loop's own step pass over all four characters.
        if (cEscape == 'x' && i + 3 < strText.size() && HexDigit(strText[i + 2]) >= 0 &&
            HexDigit(strText[i + 3]) >= 0) {
            strBytes += static_cast<char>(HexDigit(strText[i + 2]) * 16 + HexDigit(strText[i + 3]));
            i += 3;
            continue;
        }
        // A backslash at the very end leaves cEscape at '\0'. That is ruled out first, because
        // strchr would find the NUL that ends szFrom and report a match.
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
    // "ab" and "semi-colon" count as names; "x", "::" and "a1" do not and can be taken as bytes.
    return strValue.size() >= 2 && letter(strValue.front()) && letter(strValue.back()) &&
           std::all_of(strValue.begin(), strValue.end(),
                       [&](char c) { return letter(c) || c == '-' || c == '/' || c == ' '; });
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
        // The last word has no space after it; find then gives npos, which min cuts to the end of
        // the text.
        const std::size_t nEnd = std::min(strText.find(' ', nStart), strText.size());
        const std::size_t nWord = nEnd - nStart;
        // The first word gets nothing before it, so even a word longer than the width does not
        // leave an empty line above.
        if (nLine > 0) {
            // The 1 is the space between. At width 56, a line of 50 takes a word of 5 (50 + 1 + 5
            // = 56), while a word of 6 starts a new line.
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
    // The last name gets a comma as well, because strRest carries the sentence on with "or".
    for (const std::string& strName : CDelimiterChoices::ShownNames(bField))
        strText += " " + strName + ",";
    return Wrapped(strText + " " + strRest, HELP_WIDTH);
}

}  // namespace

// bSeveral decides whether IMPORT fills m_imports or m_strImport. Check copies the first of
// several into m_strImport, so later steps need to look at one member only. The command is kept
// because Check asks it which options were given.
void CImportOptions::Declare(CLI::App& command, bool bSeveral)
{
    m_pCommand = &command;
    if (bSeveral)
        command.add_option("IMPORT", m_imports,
                           "the delimited text files, or spreadsheets (.xlsx, .ods)\n"
                           "read as their CSV export; - reads standard input")
            ->required()
            ->type_name("");
    else
        command.add_option("IMPORT", m_strImport,
                           "the delimited text file, or a spreadsheet (.xlsx, .ods)\n"
                           "read as its CSV export; - reads standard input")
            ->required()
            ->type_name("");
    command.add_option("-d,--field-delim", m_field.strValue,
                       DelimiterHelp(true, "or 1 to 4 bytes as typed (:: or ~), with the escapes "
                                           "\\t \\n \\r \\f \\\\ \\xHH (a word that is no name is "
                                           "refused); default: guessed from the file"))
        ->type_name("DELIM");
    // Without flag overrides, "-t" can only turn the member on; a value attached to the flag is
    // refused by the parser. The other flags below follow the same rule.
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
    // Each --map takes exactly one argument. A vector option would otherwise go on taking
    // arguments, and an import path written after the mapping would be swallowed as another one.
    // TakeAll keeps all the repeats in the order given, which the rule that a later one replaces
    // an earlier one depends on.
    command.add_option("--map", m_mapTexts,
                       "write import field N under catalogue name NAME\n"
                       "(repeatable; a later --map of the same N replaces it);\n"
                       "with --header, N may be a heading text, matched\n"
                       "exactly or else without regard to case")
        ->type_name("N=NAME")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The two \x escapes in the help are the UTF-8 bytes of one accented letter. The second ends
    // where it should because the r after it is no hex digit; a letter from a to f there would be
    // read into the escape.
    command.add_option("--format", m_strFormat,
                       "how bytes above 127 are read: ascii (left out), utf-8\n"
                       "or windows-1252 (written as plain letters: \"J\xc3\xb6rgen\"\n"
                       "as \"Jorgen\"); default: taken from the file")
        ->type_name("FORMAT");
    command.add_option("--quotes", m_strQuotes,
                       "how double quotes are read: csv (a quote opens quotes\n"
                       "only as a field's first byte; \"\" in them is one quote),\n"
                       "toggle (each quote turns delimiters off and on and is\n"
                       "dropped) or none (quotes are text); default: csv")
        ->type_name("RULE");
    command.add_flag("--header", m_bHeader,
                     "the first record holds headings: it is not converted\n"
                     "and --map may name a field by its heading")
        ->disable_flag_override();
    command.add_option("--skip", m_nSkip,
                       "records before the headings or the data that are read\n"
                       "as neither (a bank statement's account and period lines)")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    command.add_flag("--match-headings", m_bMatchHeadings,
                     "map the fields whose headings the heading table knows\n"
                     "(E-mail Address to To:Email, ...; see the help page) and\n"
                     "tell what matched; implies --header; --map and --mapping\n"
                     "win for the fields they name")
        ->disable_flag_override();
    command.add_option("--mapping", m_strMappingFile,
                       "read mappings from FILE: FIELD=NAME lines as --map\n"
                       "takes them, '#' comments (the window's Save Mapping\n"
                       "writes it); --map wins for the fields it names")
        ->type_name("FILE");
    command.add_option("--sheet", m_strSheet,
                       "the sheet of a spreadsheet to read, by its name, else\n"
                       "its number from 1; default: the first")
        ->type_name("NAME|N");
    command.add_flag("-q,--quiet", m_bQuiet, "no progress bar and no notes on standard error")
        ->disable_flag_override();
}

// The order of the steps counts: conflicts between options come first, then the delimiters, and
// the mappings only once it is settled whether headings may be named.
bool CImportOptions::Check(std::string& strError)
{
    if (!m_imports.empty())
        m_strImport = m_imports.front();
    // Judges the texts as typed, so it comes before -t writes "tab" into m_field.strValue.
    if (!CheckGivenOnce(strError))
        return false;
    if (m_bTabFields)
        m_field.strValue = "tab";
    // A delimiter counts as given whichever option set it; one not given is left for the library
    // to find in the file.
    m_field.bGiven = m_bTabFields || m_pCommand->count("--field-delim") + m_pCommand->count("--field-other") > 0;
    m_bFormatGiven = m_pCommand->count("--format") > 0;
    m_record.bGiven = m_pCommand->count("--record-delim") + m_pCommand->count("--record-other") > 0;
    if (!CheckDelimiter(m_field, true, strError) || !CheckDelimiter(m_record, false, strError))
        return false;
    // This test and the one for --format run on the default texts too, so a new default must be a
    // value they accept.
    if (m_strQuotes != "csv" && m_strQuotes != "toggle" && m_strQuotes != "none") {
        strError = "option '--quotes' takes csv, toggle or none, not " + Quoted(m_strQuotes);
        return false;
    }
    if (!qfconvert::FormatFromName(m_strFormat, m_format) || m_format == qfconvert::TextFormat::Detect) {
        strError = "option '--format' takes ascii, utf-8 or windows-1252, not " + Shown(m_strFormat);
        return false;
    }
    if (m_format != qfconvert::TextFormat::Ascii && !qfconvert::LettersAvailable()) {
        strError = "this build reads only --format ascii";
        return false;
    }
    // Must come before the mapping file and --map are read: AddMap accepts a heading text only
    // while m_bHeader is set.
    if (m_bMatchHeadings)
        m_bHeader = true;
    // The file's mappings are added ahead of those from --map, because the later entry for a field
    // wins.
    if (m_pCommand->count("--mapping") > 0 && !ReadMappingFile(strError))
        return false;
    for (const std::string& strMap : m_mapTexts)
        if (!CheckMap(strMap, strError))
            return false;
    // Matching reads the headings in a pass of its own before the conversion opens the import
    // again, and standard input can be read only once.
    if (m_bMatchHeadings && m_strImport == "-") {
        strError = "option '--match-headings' needs a file, not standard input";
        return false;
    }
    return true;
}

// Feeds each entry of the file through AddMap, so that file and command line obey the same rules
// for names and fields. The first bad entry ends the reading.
bool CImportOptions::ReadMappingFile(std::string& strError)
{
    std::vector<qfconvert::Mapping> entries;
    if (m_strMappingFile.empty()) {
        strError = "option '--mapping' needs a path";
        return false;
    }
    if (!qfconvert::ReadMappingFile(m_strMappingFile, entries, strError))
        return false;
    for (const qfconvert::Mapping& entry : entries) {
        // Passed along as the source, so that a message from AddMap points to the file and line.
        const std::string strSource = "mapping file " + Quoted(m_strMappingFile) + " line " + std::to_string(entry.line);
        // AddMap takes the field as text, so a number is turned back into digits here.
        const std::string strField = entry.heading.empty() ? std::to_string(entry.field) : entry.heading;
        if (!AddMap(strField, entry.name, strSource, strError))
            return false;
    }
    return true;
}

// --match-headings counts before the file has been read, so a run in which no heading turns out to
// match still passes this test.
bool CImportOptions::HasMappings() const { return !m_maps.empty() || m_bMatchHeadings; }

// Reads the headings with a preview, looks them up in the heading table, tells what matched and
// keeps the result for LibraryOptions. It does nothing without --match-headings, and a failed
// preview leaves m_matched as it was.
qfconvert::Code CImportOptions::MatchHeadings(std::string& strError)
{
    if (!m_bMatchHeadings)
        return qfconvert::Code::Ok;
    qfconvert::Options options = LibraryOptions();
    // Only the headings are wanted from this preview, so the given mappings are left out of it.
    options.mappings.clear();
    const qfconvert::PreviewResult preview = qfconvert::Preview(m_strImport, options, 1, 1, true);
    if (preview.code != qfconvert::Code::Ok) {
        strError = preview.message;
        return preview.code;
    }
    std::vector<qfconvert::Mapping> matched = qfconvert::MatchHeadings(preview.headings);
    std::string strUnmatched;
    std::size_t nMatched = 0;
    for (std::size_t i = 0; i < preview.headings.size(); ++i) {
        const auto field = static_cast<int64_t>(i) + 1;
        const std::string strHeading = Quoted(preview.headings[i]) + " (field " + std::to_string(field) + ")";
        // Walks matched in step with the headings, which needs its entries in ascending field
        // order. With headings A, B, C and matches for fields 1 and 3, A uses up the first entry,
        // B fails the comparison with 3 and is listed as unmatched, and C uses up the second. The
        // index moves on only when an entry is used.
        if (nMatched < matched.size() && matched[nMatched].field == field)
            Tell("heading " + strHeading + " matched " + matched[nMatched++].name);
        else
            strUnmatched += (strUnmatched.empty() ? "" : ", ") + Quoted(preview.headings[i]);
    }
    Tell(strUnmatched.empty() ? "every heading matched" : "headings not matched: " + strUnmatched);
    // Moved only now, as the loop above still reads the names from matched.
    m_matched = std::move(matched);
    return qfconvert::Code::Ok;
}

void CImportOptions::Tell(const std::string& strLine) const
{
    if (!m_bQuiet)
        Note(strLine);
}

bool CImportOptions::CheckGivenOnce(std::string& strError) const
{
    // A delimiter is given one way only, and never as an empty text.
    const auto given = [&](const char* pszOption) { return m_pCommand->count(pszOption) > 0; };
    // The table holds references to the members, so the texts are seen as the parser left them. An
    // empty one is an error only if its option was given, since an unused option may well be
    // empty.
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
        // OTHER is the one value that belongs together with --field-other or --record-other: with
        // it the second option is required, with any different value the two conflict. FindName
        // gives null for a value that is no name, which counts as different.
        const bool bOther = pChoice && std::string_view(pChoice->pszText) == CDelimiterChoices::OTHER;
        if (given(pair.pszDelim) && given(pair.pszOther) && !bOther) {
            strError = "option " + Quoted(pair.pszOther) + " conflicts with " +
                       Shown(std::string(pair.pszDelim) + " " + pair.strValue) + "; give one of them";
            return false;
        }
        if (given(pair.pszDelim) && !given(pair.pszOther) && bOther) {
            strError = "option " + Shown(std::string(pair.pszDelim) + " " + pair.strValue) + " needs " +
                       Quoted(pair.pszOther);
            return false;
        }
    }
    return true;
}

// Fills strChoice and strOther from whichever option was used. The value is tried as a name first,
// then refused if it merely looks like one, and only then read as bytes with escapes.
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
    // -t has no count under --field-delim, yet its "tab" sits in strValue and has to go through
    // the name lookup, hence the second test.
    if (m_pCommand->count(strOption) == 0 && !(bField && m_bTabFields)) {
        delim.strChoice = CDelimiterChoices::OTHER;  // --field-other alone
        delim.strOther = strOther;
        return true;
    }
    const CDelimiterChoices::CHOICE* pChoice = CDelimiterChoices::FindName(delim.strValue);
    // Dropping the choice sends the value on to the checks for unnamed values, so a word is then
    // refused with the list of field delimiter names.
    if (pChoice && bField && std::string_view(pChoice->pszText) == CDelimiterChoices::ANY_LINE_END)
        pChoice = nullptr;  // any line end ends records only
    if (pChoice) {
        const bool bOther = std::string_view(pChoice->pszText) == CDelimiterChoices::OTHER;
        // One lookup serves fields and records, so a name can be known and still be missing from
        // the list of this kind.
        if (CDelimiterChoices::IsChoiceOf(*pChoice, bField)) {
            delim.strChoice = pChoice->pszText;
            delim.strOther = bOther ? strOther : "";
        } else {  // a delimiter the list does not offer, given as its "Other" text
            delim.strChoice = CDelimiterChoices::OTHER;
            delim.strOther = CDelimiterChoices::Delimiter(*pChoice);
        }
        return true;
    }
    // Has to stand between the lookup and Unescape: a mistyped "comm" is four letters long and
    // would otherwise pass as a delimiter of 4 bytes.
    if (LooksLikeName(delim.strValue)) {
        strError = "option " + Quoted(strOption) + " knows no delimiter named " + Shown(delim.strValue) +
                   "; names: " + CDelimiterChoices::NameList(bField) + "; letters as typed: " +
                   (bField ? "--field-other" : "--record-other") + " or \\xHH escapes";
        return false;
    }
    std::string strBytes;
    if (!Unescape(delim.strValue, strBytes)) {
        strError = Shown(delim.strValue) + " holds an unknown escape; " + strOption +
                   " knows \\t \\n \\r \\f \\\\ \\xHH";
        return false;
    }
    // The length is measured after the escapes are replaced: \x0d\x0a is eight characters typed
    // but 2 bytes. It cannot be 0, as CheckGivenOnce has refused an empty value.
    if (strBytes.size() > MAX_DELIMITER) {
        strError = "option " + Quoted(strOption) + " takes a delimiter name or 1 to 4 bytes, not " +
                   Shown(delim.strValue);
        return false;
    }
    // As the library refuses it: a delimiter ends at its first NUL, so \x00 would be cut short.
    if (strBytes.find('\0') != std::string::npos) {
        strError = std::string("the ") + (bField ? "field" : "record") + " delimiter holds a NUL byte";
        return false;
    }
    delim.strChoice = CDelimiterChoices::OTHER;
    delim.strOther = strBytes;
    return true;
}

bool CImportOptions::CheckMap(const std::string& strValue, std::string& strError)
{
    // Splits at the last "=", so a heading may contain one: "A=B=NAME" maps heading "A=B" to NAME.
    // An empty field part is refused here.
    const std::size_t nEq = strValue.rfind('=');
    if (nEq == std::string::npos || nEq == 0) {
        strError = "option '--map' needs FIELD=NAME, not " + Shown(strValue);
        return false;
    }
    if (nEq + 1 == strValue.size()) {
        strError = "option '--map' needs a catalogue name after '=', not " + Shown(strValue);
        return false;
    }
    return AddMap(strValue.substr(0, nEq), strValue.substr(nEq + 1), "option '--map'", strError);
}

// Adds one mapping to m_maps, by number or by heading. Entries are appended without a search for
// an earlier one of the same field, so their order decides which wins.
bool CImportOptions::AddMap(const std::string& strField, const std::string& strGiven, const std::string& strSource,
                            std::string& strError)
{
    // The name that Find returns is stored, not the text as given. An empty result means failure,
    // with the reason already in strError.
    const std::string strName = CCatalogueName::Find(strGiven, strError);
    if (strName.empty()) {
        // A message about --map stays as Find wrote it; one from a mapping file gets the file and
        // line in front.
        if (strSource != "option '--map'")
            strError = strSource + ": " + strError;
        return false;
    }
    // A leading sign still makes a number, so "-3" is told that fields count from 1 instead of
    // being searched for as a heading, and "+3" is field 3. A lone "-" has no digits and is a
    // heading.
    const std::size_t nDigits = strField[0] == '-' || strField[0] == '+' ? 1 : 0;
    const bool bNumber = strField.size() > nDigits &&
                         strField.find_first_not_of("0123456789", nDigits) == std::string::npos;
    if (!bNumber) {
        if (!m_bHeader) {
            strError = strSource + " needs a field number before '=', not " + Shown(strField) +
                       " (headings need --header)";
            return false;
        }
        m_maps.push_back(qfconvert::Mapping::ByHeading(strField, strName));
        return true;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for a new one.
    errno = 0;
    const long long nField = std::strtoll(strField.c_str(), nullptr, 10);
    if (nField < 1) {
        strError = strSource + " takes field numbers from 1, not " + Shown(strField);
        return false;
    }
    // On overflow strtoll returns the largest long long, which the comparison alone would let
    // through if the field type is just as wide; ERANGE catches that. The comparison covers a
    // narrower field type.
    if (errno == ERANGE || nField > std::numeric_limits<decltype(qfconvert::Mapping::field)>::max()) {
        strError = strSource + " field number " + Shown(strField) + " is too large";
        return false;
    }
    m_maps.emplace_back(nField, strName);
    return true;
}

// Builds the options afresh at each call from what Check and MatchHeadings left, so a call made
// before them would miss their results.
qfconvert::Options CImportOptions::LibraryOptions() const
{
    qfconvert::Options options;
    options.fieldDelimiter = m_field.bGiven ? Bytes(m_field, true) : "";
    options.recordDelimiter = m_record.bGiven ? Bytes(m_record, false) : "";
    // The flags go along because empty bytes alone do not say whether the user chose a delimiter.
    options.fieldDelimiterGiven = m_field.bGiven;
    options.recordDelimiterGiven = m_record.bGiven;
    // m_format holds a valid format even without --format, so the flag decides whether the library
    // is to detect it.
    options.format = m_bFormatGiven ? m_format : qfconvert::TextFormat::Detect;
    options.headings = m_bHeader;
    options.skip = m_nSkip;
    // The given mappings after the matched ones, so that they win for the fields they name.
    options.mappings = m_matched;
    options.mappings.insert(options.mappings.end(), m_maps.begin(), m_maps.end());
    options.sheet = m_strSheet;
    options.anyLineEnd = m_record.bGiven && m_record.strChoice == CDelimiterChoices::ANY_LINE_END;
    // Check has refused other spellings, so what remains for the last case is "csv".
    options.quotes = m_strQuotes == "toggle" ? qfconvert::Quotes::Toggle
                     : m_strQuotes == "none" ? qfconvert::Quotes::None
                                             : qfconvert::Quotes::Csv;
    return options;
}

std::string CImportOptions::Bytes(const DELIMITER& delim, bool bField)
{
    // A choice that leaves the delimiter as it was leaves it empty; the bytes end at a NUL.
    const char* pszChoice = CDelimiterChoices::Bytes(delim.strChoice, bField);
    // The table may have no bytes for a choice; the null pointer is then turned into an empty
    // text, as a std::string cannot be built from it.
    const std::string strBytes = delim.strChoice == CDelimiterChoices::OTHER ? delim.strOther
                                                                             : (pszChoice ? pszChoice : "");
    // Without a NUL, find gives npos and min falls back to MAX_DELIMITER; substr stops at the end
    // of a shorter text, so "::" comes through whole.
    return strBytes.substr(0, std::min(strBytes.find('\0'), static_cast<std::size_t>(MAX_DELIMITER)));
}

void CImportOptions::TellGuess(const qfconvert::Guessed& guessed, const std::string& strField,
                               const std::string& strRecord, qfconvert::TextFormat format) const
{
    if (m_bQuiet)
        return;
    // Starts with a space so that it can be appended to each of the notes below as it is.
    const std::string strFormat = guessed.format ? std::string(" --format ") + qfconvert::FormatName(format) : "";
    // With both delimiters given by the user, the format is all that is left to tell.
    if (!guessed.fieldDelimiter && !guessed.recordDelimiter) {
        if (guessed.format)
            Note(m_strNotePrefix + "text format from the file:" + strFormat);
        return;
    }
    // A fallback is told as one: the file did not show it.
    std::string strFound, strAssumed;
    if (guessed.fieldDelimiter && !guessed.fieldFallback)
        strFound += " --field-delim " + OptionName(strField);
    // Where any line end is accepted there is no single byte sequence to show, so the option's
    // name for it is written.
    if (guessed.recordDelimiter && !guessed.recordFallback)
        strFound += " --record-delim " + (guessed.anyLineEnd ? std::string("any") : OptionName(strRecord));
    if (guessed.fieldDelimiter && guessed.fieldFallback)
        strAssumed += "; no delimiter found: " + OptionName(strField) + " assumed";
    if (guessed.recordDelimiter && guessed.recordFallback)
        strAssumed += "; no line end found: " + OptionName(strRecord) + " assumed";
    // Each assumed part starts with "; " to follow the found ones; when nothing was found,
    // substr(2) drops it from the first. strAssumed is not empty then, as at least one delimiter
    // was guessed. A found "|" with no line end gives "delimiters from the file: --field-delim
    // pipe; no line end found: ... assumed".
    const std::string strNote = strFound.empty() ? strAssumed.substr(2) + strFormat
                                                 : "delimiters from the file:" + strFound + strFormat + strAssumed;
    Note(m_strNotePrefix + strNote);
}

// Splits library failures into two kinds: those that different arguments would cure are reported
// as usage errors of the command, the rest as file errors.
int CImportOptions::Failed(const std::string& strCommand, qfconvert::Code code, const std::string& strMessage) const
{
    if (code == qfconvert::Code::InvalidOptions)
        return UsageError(strCommand, strMessage);
    // No name could be derived for the document, which the user can settle by giving one, so the
    // option is named ahead of the library's reason.
    if (code == qfconvert::Code::NoOutputName)
        return UsageError(strCommand, "option '--output' is required: " + strMessage);
    return FileError(strMessage);
}

void CImportOptions::TellNotices(const qfconvert::NoticeCounts& counts, qfconvert::TextFormat format) const
{
    if (m_bQuiet)
        return;
    // Gives NoticeLines the command line's way of writing a format, so that a notice can name the
    // option to use.
    const auto hint = [](qfconvert::TextFormat choice) { return std::string("--format ") + qfconvert::FormatName(choice); };
    for (const std::string& strLine : qfconvert::NoticeLines(counts, format, hint))
        Note(m_strNotePrefix + strLine);
}
