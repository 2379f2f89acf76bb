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
#include <string>
#include <vector>

#include "CatalogueCommand.h"
#include "Commands.h"
#include "ConvertCommand.h"
#include "HelpFormatter.h"
#include "PreviewCommand.h"

namespace {

// The first argument a command did not take, as a usage error.
std::string ExtraArgument(const std::string& strArg, bool bCommand)
{
    if (strArg.size() > 1 && strArg[0] == '-')
        return "unknown option " + Quoted(strArg.substr(0, strArg.find('=')));
    return (bCommand ? "unexpected argument " : "unknown command ") + Quoted(strArg);
}

// The parser's complaint in the program's own words, where it has them.
std::string UsageText(const CLI::ParseError& error)
{
    static const std::regex missingValue("(-[-\\w]+): \\d+ required .* missing");
    static const std::regex flagValue("-*([-\\w]+) was given a disallowed flag override");
    static const std::regex notNumber("Could not convert: (-[-\\w]+) = (.*)");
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
        return "option " + Quoted(match[1]) + " needs a whole number, not " + Quoted(match[2]);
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

namespace {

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
    app.set_version_flag("--version", QF_CLI_VERSION, "show the version and exit");
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.footer("Run 'qfconvert-cli COMMAND --help' for a command's options.\n"
               "Exit status: 0 done, 1 a file could not be used, 2 bad arguments.");

    CPreviewCommand preview;
    CConvertCommand convert;
    CCatalogueCommand catalogue;
    CCliCommand* const commands[] = {&preview, &convert, &catalogue};
    std::vector<CLI::App*> declared;
    for (CCliCommand* pCommand : commands) {
        CLI::App* pApp = pCommand->Declare(app);
        pApp->allow_extras();
        pApp->group("Commands");
        pApp->add_flag_callback("--version", [] { throw CLI::CallForVersion(QF_CLI_VERSION, 0); },
                                "show the version and exit");
        declared.push_back(pApp);
    }
    if (argc < 2)
        return UsageError("", "missing command");

    std::string strCommand;
    try {
        app.parse(argc, argv);
        for (std::size_t i = 0; i < declared.size(); ++i)
            if (declared[i]->parsed())
                strCommand = declared[i]->get_name();
        const CLI::App* pChosen = strCommand.empty() ? &app : app.get_subcommand(strCommand);
        std::vector<std::string> extras = Extras(*pChosen);
        if (extras.empty())  // before the command, or after a "--" once IMPORT was given
            extras = Extras(app);
        if (!extras.empty())
            return UsageError(strCommand, ExtraArgument(extras[0], !strCommand.empty()));
        if (strCommand.empty())
            return UsageError("", "missing command");
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return FinishOutput();
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return FinishOutput();
    } catch (const CLI::ParseError& error) {
        for (const CLI::App* pApp : declared)
            if (pApp->parsed())
                strCommand = pApp->get_name();
        return UsageError(strCommand, UsageText(error));
    }
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (declared[i]->get_name() == strCommand)
            return commands[i]->Run();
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
