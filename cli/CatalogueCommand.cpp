#include "CatalogueCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "Commands.h"
#include "FieldType.h"

CLI::App* CCatalogueCommand::Declare(CLI::App& app)
{
    CLI::App* pCommand = app.add_subcommand("catalogue", "list the field-type catalogue: id, name and type word");
    pCommand->footer("Lists the field-type catalogue in its order, one entry a line: id, name and\n"
                     "type word, separated by tabs. --map takes the names.");
    return pCommand;
}

int CCatalogueCommand::Run()
{
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType)
        std::printf("%d\t%s\t%s\n", pType->nId, pType->pszName, pType->pszType);
    return FinishOutput();
}
