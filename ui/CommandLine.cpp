/*
 * Turns the argument list into one action, plus a file name or an error text, and prints the
 * outcome. Parse reads all the arguments before it decides, so help or version wins wherever it
 * stands. Print then maps the action to an output stream and an exit code. The option tables exist
 * so that Qt's options are not refused when Parse runs before QApplication has removed them.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "QFVersion.h"

namespace {

constexpr std::size_t SHOWN_BYTES = 60;  // the part of a wrong argument a message repeats

// Qt's own options, which QApplication takes out of the arguments (each also with "--", and a
// value after "=" or as the next argument).
const char* const QT_VALUE_OPTIONS[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                        "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                                        "stylesheet", "name", "title", "visual"};
const char* const QT_FLAG_OPTIONS[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger"};

// The option's name without its dashes and value ("--style=x" is "style").
std::string OptionName(const std::string& strArg)
{
    const std::size_t nStart = strArg.rfind("--", 0) == 0 ? 2 : 1;
    return strArg.substr(nStart, strArg.find('=') == std::string::npos ? std::string::npos : strArg.find('=') - nStart);
}

bool IsOneOf(const std::string& strName, const auto& names)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* pszName) { return strName == pszName; });
}

std::string Shown(const std::string& strArg)
{
    return "'" + (strArg.size() > SHOWN_BYTES ? strArg.substr(0, SHOWN_BYTES) + "..." : strArg) + "'";
}

}  // namespace

CCommandLine CCommandLine::Parse(const std::vector<std::string>& args, bool bEarly)
{
    CCommandLine result;
    std::vector<std::string> files;
    bool bHelp = false, bVersion = false, bOptions = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& strArg = args[i];
        // A lone "-" counts as a file name, and after "--" so does everything else, which lets a
        // file whose name starts with a dash be opened.
        if (!bOptions || strArg.size() < 2 || strArg[0] != '-') {
            files.push_back(strArg);
        } else if (strArg == "--") {
            bOptions = false;
        } else if (strArg == "-h" || strArg == "--help") {
            bHelp = true;
        } else if (strArg == "-v" || strArg == "-V" || strArg == "--version") {
            bVersion = true;
        } else if (IsOneOf(OptionName(strArg), QT_VALUE_OPTIONS)) {
            // "-style x" skips the next argument as well, while "-style=x" carries its value and
            // skips nothing. When the value is missing at the end, i just passes the size and the
            // loop stops.
            i += strArg.find('=') == std::string::npos ? 1 : 0;  // its value
        } else if (!IsOneOf(OptionName(strArg), QT_FLAG_OPTIONS) && result.m_strError.empty()) {
            // Only the first unknown option is kept, and it is cut at "=", so "--foo=bar" is
            // reported as '--foo'.
            result.m_strError = "unknown option " + Shown(strArg.substr(0, strArg.find('=')));
        }
    }
    // Help or version drops an error found on the way, and help beats version when both are given.
    if (bHelp || bVersion) {
        result.m_action = bHelp ? ACTION::Help : ACTION::Version;
        result.m_strError.clear();
        return result;
    }
    // An unknown option takes precedence over a surplus file. The early parse refuses a second
    // file too, although it leaves m_strFile empty.
    if (result.m_strError.empty() && files.size() > 1)
        result.m_strError = "unexpected argument " + Shown(files[1]) + "; qfconvert opens one file";
    if (!result.m_strError.empty())
        result.m_action = ACTION::Error;
    else if (!bEarly && !files.empty())
        result.m_strFile = files.front();
    return result;
}

std::string CCommandLine::HelpText()
{
    return "Usage: qfconvert [FILE]\n"
           "Preview a delimited text file, map its fields to Quillfern field names and convert\n"
           "it into a Quillfern import document.\n"
           "\n"
           "  FILE           the delimited file to open (it fills Import From)\n"
           "  -h, --help     show this help and exit\n"
           "  -v, -V, --version\n"
           "                 show the version and licence and exit\n"
           "\n"
           "qfconvert-cli converts from the command line; see qfconvert-cli --help.\n";
}

std::string CCommandLine::VersionText()
{
    return std::string("qfconvert ") + QF_VERSION_TEXT + "\n" + QF_LICENSE_LINE + "\n";
}

int CCommandLine::Print() const
{
    switch (m_action) {
    case ACTION::Help: std::fputs(HelpText().c_str(), stdout); break;
    case ACTION::Version: std::fputs(VersionText().c_str(), stdout); break;
    case ACTION::Error:
        std::fprintf(stderr, "qfconvert: %s\nTry 'qfconvert --help'.\n", m_strError.c_str());
        return 2;
    case ACTION::Run: break;
    }
    // Buffered output may fail only when it is flushed, for example on a full disk, so the result
    // is checked here and gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
