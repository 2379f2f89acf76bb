#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

struct COMMAND {
    const char* pszName;
    CommandFn pfnRun;
    const char* pszSummary;
};

// The commands, in the order --help lists them.
const COMMAND g_commands[] = {
    {"preview", &RunPreview, "show the preview of an import file as the main dialog would"},
    {"catalogue", &RunCatalogue, "list the field-type catalogue: id, name, type word"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const COMMAND& cmd : g_commands)
        if (std::strcmp(argv[1], cmd.pszName) == 0)
            return cmd.pfnRun(args);
    return 2;
}
