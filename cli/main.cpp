#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

struct COMMAND {
    const char* pszName;
    CommandFn pfnRun;
    const char* pszSummary;
};

// The commands, in the order the help lists them.
const COMMAND g_commands[] = {
    {"preview", &RunPreview, "show an import file's preview as the main dialog would"},
    {"convert", &RunConvert, "convert an import file into an import document"},
    {"catalogue", &RunCatalogue, "list the field-type catalogue: id, name and type word"},
};

void PrintHelp()
{
    std::printf("Usage: qfconvert-cli COMMAND [ARGUMENTS]\n\n"
                "Converts delimited text files into import documents, as the QFConvert window\n"
                "does. Commands:\n");
    for (const COMMAND& command : g_commands)
        std::printf("  %-10s %s\n", command.pszName, command.pszSummary);
    std::printf("\nRun 'qfconvert-cli COMMAND --help' for a command's options.\n"
                "Exit status: 0 done, 1 a file could not be used, 2 bad arguments.\n");
}

}  // namespace

int UsageError(const std::string& strCommand, const std::string& strError)
{
    std::fprintf(stderr, "qfconvert-cli: %s\nTry 'qfconvert-cli%s%s --help'.\n", strError.c_str(),
                 strCommand.empty() ? "" : " ", strCommand.c_str());
    return EXIT_USAGE;
}

int FileError(const std::string& strError)
{
    std::fprintf(stderr, "qfconvert-cli: %s\n", strError.c_str());
    return EXIT_FILE;
}

int FinishOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return FileError("cannot write the output");
    return EXIT_DONE;
}

int main(int argc, char** argv)
{
    // A file-size limit makes a write fail (EFBIG) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("", "missing command");
    for (const COMMAND& command : g_commands)
        if (args[0] == command.pszName)
            return command.pfnRun({args.begin() + 1, args.end()});
    if (args[0] == "--help" || args[0] == "-h") {
        PrintHelp();
        return FinishOutput();
    }
    if (args[0] == "--version") {
        std::printf("%s\n", QF_CLI_VERSION);
        return FinishOutput();
    }
    return UsageError("", "unknown command '" + args[0] + "'");
}
