#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "CatalogueCommand.h"
#include "Commands.h"
#include "ConvertCommand.h"
#include "HelpFormatter.h"
#include "NearestWords.h"
#include "PreviewCommand.h"
#include "QFVersion.h"

namespace {

constexpr std::size_t NEAREST_SHOWN = 3;

// The long and short names of a command's options, as typed: "--output", "-o".
std::vector<std::string> OptionNames(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::Option* pOption : command.get_options()) {
        for (const std::string& strName : pOption->get_lnames())
            names.push_back("--" + strName);
        for (const std::string& strName : pOption->get_snames())
            names.push_back("-" + strName);
    }
    return names;
}

std::vector<std::string> CommandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::App* pCommand : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(pCommand->get_name());
    return names;
}

// The commands other than command that have the option strOption.
std::vector<std::string> CommandsWith(const std::string& strOption, const CLI::App& command)
{
    std::vector<std::string> names;
    if (const CLI::App* pParent = command.get_parent())
        for (const CLI::App* pOther : pParent->get_subcommands([](const CLI::App*) { return true; })) {
            const std::vector<std::string> options = OptionNames(*pOther);
            if (pOther != &command && std::find(options.begin(), options.end(), strOption) != options.end())
                names.push_back(pOther->get_name());
        }
    return names;
}

// The first argument a command did not take, as a usage error with the nearest names; after a
// "--" nothing is an option.
std::string ExtraArgument(const std::string& strArg, const CLI::App& command, bool bCommand, bool bAfterDashes = false)
{
    const bool bOption = strArg.size() > 1 && strArg[0] == '-';
    if (bAfterDashes)
        return "unexpected argument " + Shown(strArg) + (bOption ? ": options go before '--'" : "");
    if (bOption) {
        const std::string strOption = strArg.substr(0, strArg.find('='));
        const std::vector<std::string> names = OptionNames(command);
        if (std::find(names.begin(), names.end(), strOption) != names.end())
            return "unexpected argument " + Shown(strArg);
        if (std::vector<std::string> others = CommandsWith(strOption, command); !others.empty()) {
            std::string strOthers = others[0];
            for (std::size_t i = 1; i < others.size(); ++i)
                strOthers += (i + 1 == others.size() ? " and " : ", ") + others[i];
            return "option " + Shown(strOption) + " belongs to " + strOthers + ", not " + command.get_name();
        }
        return "unknown option " + Shown(strOption) +
               CNearestWords::Hint(CNearestWords::Near(strOption, names, NEAREST_SHOWN));
    }
    if (bCommand)
        return "unexpected argument " + Shown(strArg);
    return "unknown command " + Shown(strArg) +
           CNearestWords::Hint(CNearestWords::Near(strArg, CommandNames(command), NEAREST_SHOWN));
}

// The first option of the chosen command given more than once, where it takes one value;
// "" when none is.
std::string RepeatedOption(const CLI::App& command)
{
    for (const CLI::Option* pOption : command.get_options()) {
        if (pOption->get_positional() || pOption->count() < 2 ||
            pOption->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll)
            continue;
        const std::string strName = pOption->get_lnames().empty() ? "-" + pOption->get_snames().front()
                                                                  : "--" + pOption->get_lnames().front();
        return "option " + Quoted(strName) + " is given more than once";
    }
    return "";
}

// The parser's complaint in the program's own words, where it has them.
std::string UsageText(const CLI::ParseError& error)
{
    static const std::regex missingValue("(-[-\\w]+): \\d+ required .* missing");
    static const std::regex flagValue("-*([-\\w]+) was given a disallowed flag override");
    static const std::regex notNumber("Could not convert: (-[-\\w]+) = (.*)");
    static const std::regex repeated("(-[-\\w]+): At Most 1 required but received \\d+");
    static const std::regex badValue("(-[-\\w]+): (.*)");
    const std::string strWhat = error.what();
    std::smatch match;
    if (dynamic_cast<const CLI::ValidationError*>(&error) && std::regex_match(strWhat, match, badValue))
        return "option " + Quoted(match[1]) + " " + match[2].str();
    if (std::regex_match(strWhat, match, missingValue))
        return "option " + Quoted(match[1]) + " needs a value";
    if (std::regex_match(strWhat, match, flagValue))
        return "option " + Quoted("--" + match[1].str()) + " takes no value";
    if (std::regex_match(strWhat, match, notNumber))
        return "option " + Quoted(match[1]) + " needs a whole number, not " + Shown(match[2]);
    if (std::regex_match(strWhat, match, repeated))
        return "option " + Quoted(match[1]) + " is given more than once";
    if (strWhat == "IMPORT is required")
        return "missing import file";
    return strWhat;
}

// Holds each closed standard stream open on the root folder as a path only, so that no file the
// program opens takes its number (output meant for a closed standard output would land in it),
// and reading, writing or reopening it (as /dev/stdout) still fails as on a closed stream.
void ReserveStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int fdHeld = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fdHeld >= 0 && fdHeld != fd)
                ::close(fdHeld);
        }
}

// The arguments a command did not take, without the "--" that ends the options.
std::vector<std::string> Extras(const CLI::App& command)
{
    std::vector<std::string> extras = command.remaining();
    extras.erase(std::remove(extras.begin(), extras.end(), "--"), extras.end());
    return extras;
}

}  // namespace

int UsageError(const std::string& strCommand, const std::string& strError, bool bHelpHint)
{
    std::fprintf(stderr, "qfconvert-cli: %s\n", OneLine(strError).c_str());
    if (bHelpHint && strError.find("'qfconvert-cli ") == std::string::npos)
        std::fprintf(stderr, "Try 'qfconvert-cli%s%s --help'.\n", strCommand.empty() ? "" : " ",
                     strCommand.c_str());
    return EXIT_USAGE;
}

int FileError(const std::string& strError)
{
    std::fprintf(stderr, "qfconvert-cli: %s\n", OneLine(strError).c_str());
    return EXIT_FILE;
}

void Note(const std::string& strNote) { std::fprintf(stderr, "qfconvert-cli: %s\n", OneLine(strNote).c_str()); }

int FinishOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return FileError(std::string("cannot write to standard output: ") + std::strerror(errno ? errno : EIO));
    return EXIT_DONE;
}

std::string OneLine(const std::string& strText)
{
    std::string out;
    for (const unsigned char b : strText) {
        if (b == '\n')
            out += "\\n";
        else if (b == '\r')
            out += "\\r";
        else if (b == '\t')
            out += "\\t";
        else if (b < 0x20 || b == 0x7f) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\x%02x", b);
            out += szEscape;
        } else
            out += static_cast<char>(b);
    }
    return out;
}

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

std::string Shown(const std::string& strText)
{
    if (strText.size() <= SHOWN_BYTES)
        return Quoted(strText);
    std::size_t nCut = SHOWN_BYTES;
    while (nCut > 0 && (static_cast<unsigned char>(strText[nCut]) & 0xc0) == 0x80)
        --nCut;  // not within a UTF-8 letter
    return Quoted(strText.substr(0, nCut) + "...");
}

namespace {

// The command line with "help [COMMAND]" written as "[COMMAND] --help"; false with the usage
// error in strError when help is given more than a command.
bool HelpAsOption(std::vector<std::string>& args, const CLI::App& app, std::string& strError)
{
    if (args.size() < 2 || args[1] != "help")
        return true;
    if (args.size() > 3) {
        strError = "unexpected argument " + Shown(args[3]);
        return false;
    }
    if (args.size() == 3 && (args[2] == "help" || args[2] == "-h" || args[2] == "--help")) {
        args = {args[0], "--help"};
    } else if (args.size() == 3) {
        const std::vector<std::string> names = CommandNames(app);
        if (std::find(names.begin(), names.end(), args[2]) == names.end()) {
            strError = ExtraArgument(args[2], app, false);
            return false;
        }
        args = {args[0], args[2], "--help"};
    } else {
        args = {args[0], "--help"};
    }
    return true;
}

// The version lines both --version and -V print: the program, its version and its licence.
std::string VersionText() { return std::string("qfconvert-cli ") + QF_VERSION_TEXT + "\n" + QF_LICENSE_LINE; }

// The usage error of an argument the chosen command (or the program) did not take; "" when
// every argument was taken. args is the command line as given.
std::string ExtraError(const CLI::App& app, const CLI::App* pChosen, const std::vector<std::string>& args)
{
    std::vector<std::string> extras = pChosen ? Extras(*pChosen) : std::vector<std::string>();
    if (extras.empty())  // before the command, or after a "--" once IMPORT was given
        extras = Extras(app);
    if (extras.empty())
        return "";
    const auto dashes = std::find(args.begin(), args.end(), "--");
    const bool bAfterDashes = dashes != args.end() && std::find(args.begin(), dashes, extras[0]) == dashes;
    const bool bOption = extras[0].size() > 1 && extras[0][0] == '-';
    return ExtraArgument(extras[0], pChosen && bOption ? *pChosen : app, pChosen != nullptr, bAfterDashes);
}

// Declares each command on app, with the options every command shares; returns them in order.
std::vector<CLI::App*> Declare(CLI::App& app, std::span<CCliCommand* const> commands)
{
    std::vector<CLI::App*> declared;
    for (CCliCommand* pCommand : commands) {
        CLI::App* pApp = pCommand->Declare(app);
        pApp->allow_extras();
        pApp->group("Commands");
        pApp->add_flag_callback("-V,--version", [] { throw CLI::CallForVersion(VersionText(), 0); },
                                "show the version and licence and exit");
        declared.push_back(pApp);
    }
    return declared;
}

int RunMain(int argc, char** argv)
{
    // A file-size limit makes a write fail (EFBIG) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    ReserveStandardStreams();
    CLI::App app("Converts delimited text files into import documents, as the QFConvert window\n"
                 "does.",
                 "qfconvert-cli");
    app.formatter(std::make_shared<CHelpFormatter>());
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("-V,--version", VersionText(), "show the version and licence and exit");
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.footer("Run 'qfconvert-cli help COMMAND' for a command's options.\n"
               "Exit status: 0 done, 1 a file could not be used, 2 bad arguments.");

    CPreviewCommand preview;
    CConvertCommand convert;
    CCatalogueCommand catalogue;
    CCliCommand* const commands[] = {&preview, &convert, &catalogue};
    const std::vector<CLI::App*> declared = Declare(app, commands);
    if (argc < 2)
        return UsageError("", "missing command");
    std::vector<std::string> args(argv, argv + argc);
    if (std::string strError; !HelpAsOption(args, app, strError))
        return UsageError("", strError);

    const auto chosen = [&]() -> const CLI::App* {
        for (const CLI::App* pApp : declared)
            if (pApp->parsed())
                return pApp;
        return nullptr;
    };
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
        app.parse(reversed);
        const CLI::App* pChosen = chosen();
        const std::string strCommand = pChosen ? pChosen->get_name() : "";
        if (const std::string strError = ExtraError(app, pChosen, args); !strError.empty())
            return UsageError(strCommand, strError);
        if (!pChosen)
            return UsageError("", "missing command");
        if (const std::string strError = RepeatedOption(*pChosen); !strError.empty())
            return UsageError(strCommand, strError);
        for (std::size_t i = 0; i < declared.size(); ++i)
            if (declared[i] == pChosen)
                return commands[i]->Run();
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return FinishOutput();
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return FinishOutput();
    } catch (const CLI::ParseError& error) {
        // An unknown option explains a missing value or argument better than the parser can.
        const CLI::App* pChosen = chosen();
        const std::string strCommand = pChosen ? pChosen->get_name() : "";
        const std::string strExtra = ExtraError(app, pChosen, args);
        const bool bUnknownOption = strExtra.rfind("unknown option ", 0) == 0;
        return UsageError(strCommand, bUnknownOption ? strExtra : UsageText(error));
    }
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return RunMain(argc, argv);
    } catch (const std::bad_alloc&) {  // a status and a line, not an abort and a core file
        std::fputs("qfconvert-cli: out of memory\n", stderr);
        return EXIT_FILE;
    }
}
