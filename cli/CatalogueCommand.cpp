#include <cstdio>

#include "CliOptions.h"
#include "Commands.h"
#include "FieldType.h"

int RunCatalogue(const std::vector<std::string>& args)
{
    CCliOptions options;
    if (!options.Parse(args))
        return UsageError("catalogue", options.GetError());
    if (options.m_bHelp) {
        std::printf("Usage: qfconvert-cli catalogue\n\n"
                    "Lists the field-type catalogue in its order, one entry a line: id, name and\n"
                    "type word, separated by tabs.\n");
        return FinishOutput();
    }
    if (options.m_bVersion) {
        std::printf("%s\n", QF_CLI_VERSION);
        return FinishOutput();
    }
    if (!options.m_positional.empty())
        return UsageError("catalogue", "unexpected argument '" + options.m_positional[0] + "'");
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType)
        std::printf("%d\t%s\t%s\n", pType->nId, pType->pszName, pType->pszType);
    return FinishOutput();
}
