/*
 * Turns the arguments of a command on one import file into delimiter choices, mappings and command
 * options. ParseCommand also prints help, version and errors; it calls Parse, which splits the
 * arguments into names and values and passes each pair to Take to be checked and stored. A failure
 * in either goes through Fail, which keeps the reason in m_strError, and the parse stops at the
 * first one. After a successful parse, ApplyTo hands the shared settings to a window, while Has,
 * Value and IntValue look up the command's own options.
 */
#include "CliOptions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Commands.h"
#include "FieldType.h"
#include "PlainWindow.h"

namespace {

// A word a user may type for a dialog list's choice text.
struct CHOICE_ALIAS {
    const char* pszAlias;
    const char* pszChoice;
};

// The left text is compared exactly, case included, so "COMMA" is refused. Both "" and "none" lead
// to the empty choice.
const CHOICE_ALIAS g_fieldChoices[] = {
    {"Comma", "Comma"}, {"Semi-Colon", "Semi-Colon"}, {"CR/LF", "CR/LF"}, {"Tab", "Tab"},
    {"Other", "Other"}, {"", ""},         {"comma", "Comma"}, {"semicolon", "Semi-Colon"},
    {"crlf", "CR/LF"},  {"tab", "Tab"},   {"other", "Other"}, {"none", ""},
};

const CHOICE_ALIAS g_recordChoices[] = {
    {"CR/LF", "CR/LF"}, {"LF", "LF"},       {"Page Break", "Page Break"}, {"Semi-Colon", "Semi-Colon"},
    {"Tab", "Tab"},     {"Other", "Other"}, {"", ""},                     {"crlf", "CR/LF"},
    {"lf", "LF"},       {"pagebreak", "Page Break"}, {"semicolon", "Semi-Colon"}, {"tab", "Tab"},
    {"other", "Other"}, {"none", ""},
};

template <size_t N>
const char* FindChoice(const CHOICE_ALIAS (&choices)[N], const std::string& strText)
{
    for (const CHOICE_ALIAS& choice : choices)
        if (strText == choice.pszAlias)
            return choice.pszChoice;
    // Null means an unknown word; it must stay distinct from "", which is a valid choice.
    return nullptr;
}

bool IsCatalogueName(const std::string& strName)
{
    // The table ends at the entry whose name is null.
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType)
        if (strName == pType->pszName)
            return true;
    return false;
}

// A whole decimal number in 64 bits, optionally signed, and nothing else.
bool ParseInt(const std::string& strText, int64_t& nValue)
{
    // strtoll by itself would skip leading blanks, so " 5" has to be refused here.
    if (strText.empty() || strText.find_first_not_of("+-0123456789") != std::string::npos)
        return false;
    char* pEnd = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long nLong = std::strtoll(strText.c_str(), &pEnd, 10);
    // Catches signs in the wrong place: "1-2" stops at the minus, and "+" alone converts nothing
    // and leaves pEnd at the start. nValue is not touched on failure.
    if (*pEnd != '\0' || errno == ERANGE)
        return false;
    nValue = nLong;
    return true;
}

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

}  // namespace

CCliOptions::CCliOptions(std::vector<CLI_OPTION> commandOptions)
    : m_commandOptions(std::move(commandOptions))
{
}

bool CCliOptions::Parse(const std::vector<std::string>& args)
{
    static const char* const valueOptions[] = {"--field-delim", "--record-delim", "--field-other",
                                               "--record-other", "--map"};
    bool bOptionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" or a word with one dash, such as "-x", counts as positional. After "--"
        // everything does, which lets an import file's name begin with two dashes.
        if (bOptionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            m_positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            bOptionsEnd = true;
            continue;
        }
        // Only the first "=" splits: "--map=3=NAME" becomes the name "--map" and the value
        // "3=NAME". Without one, nEq is npos and substr takes the whole argument.
        const size_t nEq = arg.find('=');
        const std::string strName = arg.substr(0, nEq);
        bool bTakesValue = std::any_of(std::begin(valueOptions), std::end(valueOptions),
                                       [&](const char* p) { return strName == p; });
        // A name that is in neither list counts as a flag and is refused, at the latest by Take.
        for (const CLI_OPTION& option : m_commandOptions)
            if (strName == option.pszName)
                bTakesValue = option.bTakesValue;
        std::string strValue;
        if (nEq != std::string::npos) {
            if (!bTakesValue)
                return Fail("option " + Quoted(strName) + " takes no value");
            // May be empty: "--record-delim=" chooses no delimiter.
            strValue = arg.substr(nEq + 1);
        } else if (bTakesValue) {
            if (i + 1 == args.size())
                return Fail("option " + Quoted(strName) + " needs a value");
            // Takes the next argument whatever it looks like, even one that begins with "--", and
            // steps over it.
            strValue = args[++i];
        }
        if (!Take(strName, strValue))
            return false;
    }
    return true;
}

bool CCliOptions::ParseCommand(const std::vector<std::string>& args, const char* pszCommand,
                               const char* pszHelp, int& nExit)
{
    // The order of the tests matters: a usage error wins over --help, and --help over --version.
    // The import file is counted last, so both of these work without one.
    if (!Parse(args)) {
        nExit = UsageError(pszCommand, m_strError);
    } else if (m_bHelp) {
        std::printf("%s%s", pszHelp, SharedHelp());
        nExit = FinishOutput();
    } else if (m_bVersion) {
        std::printf("%s\n", QF_CLI_VERSION);
        nExit = FinishOutput();
    } else if (m_positional.size() != 1) {
        // The count is not 1 here, so a list that is not empty has at least two entries and index
        // 1 exists.
        nExit = UsageError(pszCommand, m_positional.empty()
                                           ? "missing import file"
                                           : "unexpected argument " + Quoted(m_positional[1]));
    } else {
        return true;
    }
    return false;
}

bool CCliOptions::Take(const std::string& strName, const std::string& strValue)
{
    if (strName == "--field-delim" || strName == "--record-delim") {
        const bool bField = strName == "--field-delim";
        const char* pszChoice =
            bField ? FindChoice(g_fieldChoices, strValue) : FindChoice(g_recordChoices, strValue);
        if (!pszChoice)
            return Fail(Quoted(strValue) + " is not a " + (bField ? "field" : "record") +
                        " delimiter choice");
        (bField ? m_strFieldDelim : m_strRecordDelim) = pszChoice;
    } else if (strName == "--field-other" || strName == "--record-other") {
        // The size is in bytes, not characters: a single character in UTF-8 can use up all four.
        if (strValue.size() > MAX_DELIMITER)
            return Fail("option " + Quoted(strName) + " takes at most 4 bytes");
        (strName == "--field-other" ? m_strFieldOther : m_strRecordOther) = strValue;
    } else if (strName == "--map") {
        const size_t nEq = strValue.find('=');
        int64_t nField = 0;
        // "NAME" fails for want of "=", and "=NAME" because ParseInt refuses the empty number. A
        // negative field number passes this check.
        if (nEq == std::string::npos || !ParseInt(strValue.substr(0, nEq), nField))
            return Fail("option '--map' needs FIELD=NAME, not " + Quoted(strValue));
        const std::string strMapName = strValue.substr(nEq + 1);
        if (!IsCatalogueName(strMapName))
            return Fail(Quoted(strMapName) + " is not a catalogue name");
        // Repeated field numbers are all kept, in the order given; nothing is merged here.
        m_maps.emplace_back(nField, strMapName);
    } else if (strName == "--help") {
        m_bHelp = true;
    } else if (strName == "--version") {
        m_bVersion = true;
    } else if (std::any_of(m_commandOptions.begin(), m_commandOptions.end(),
                           [&](const CLI_OPTION& option) { return strName == option.pszName; })) {
        // Stored as text without a check; a command that needs a number asks IntValue later.
        m_given.emplace_back(strName, strValue);
    } else {
        return Fail("unknown option " + Quoted(strName));
    }
    return true;
}

// The result is false in every case, so a caller can record the reason and leave in one statement.
bool CCliOptions::Fail(const std::string& strError)
{
    m_strError = strError;
    return false;
}

void CCliOptions::ApplyTo(CPlainWindow& window) const
{
    window.m_strFieldDelim = m_strFieldDelim;
    window.m_strRecordDelim = m_strRecordDelim;
    window.m_strFieldOther = m_strFieldOther;
    window.m_strRecordOther = m_strRecordOther;
    // The order given is kept because a later mapping for the same field is to replace the earlier
    // one. Each window gets new CFieldMap objects and takes them over, so m_maps stays as it was.
    for (const auto& [nField, strName] : m_maps) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = nField;
        pMap->m_strName = strName;
        window.m_pConverter->AddMapping(std::move(pMap));
    }
}

bool CCliOptions::Has(const std::string& strName) const
{
    return std::any_of(m_given.begin(), m_given.end(),
                       [&](const auto& given) { return given.first == strName; });
}

std::string CCliOptions::Value(const std::string& strName) const
{
    std::string strValue;
    // Runs to the end without a break, so the last of several values wins. The result is empty for
    // a flag and for an option not given alike; Has tells the two apart.
    for (const auto& [strGiven, strGivenValue] : m_given)
        if (strGiven == strName)
            strValue = strGivenValue;
    return strValue;
}

bool CCliOptions::IntValue(const std::string& strName, int64_t& nValue)
{
    // An option that was not given has the empty value and fails here too, so ask Has first when
    // the option may be left out.
    if (!ParseInt(Value(strName), nValue))
        return Fail("option " + Quoted(strName) + " needs a whole number, not " +
                    Quoted(Value(strName)));
    return true;
}

const char* CCliOptions::SharedHelp()
{
    // Starts directly with option lines, since ParseCommand prints it straight after the command's
    // own help with nothing in between.
    return "  --field-delim CHOICE   field delimiter: Comma, Semi-Colon, CR/LF, Tab, Other, or \"\"\n"
           "                         for none (also comma, semicolon, crlf, tab, other, none);\n"
           "                         default Comma\n"
           "  --record-delim CHOICE  record delimiter: CR/LF, LF, Page Break, Semi-Colon, Tab,\n"
           "                         Other, or \"\" for none (also crlf, lf, pagebreak, semicolon,\n"
           "                         tab, other, none); default CR/LF\n"
           "  --field-other BYTES    the field delimiter for Other: up to 4 bytes, taken as given\n"
           "  --record-other BYTES   the record delimiter for Other: up to 4 bytes, taken as given\n"
           "  --map N=NAME           map import field N to catalogue name NAME (repeatable; a\n"
           "                         later --map for the same N replaces it in place)\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n";
}
