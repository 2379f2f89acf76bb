/*
 * Prints the library's field-type catalogue to standard output as tab-separated lines, after
 * Declare has registered the command with the parser.
 */
#include "CatalogueCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "Commands.h"
#include "qfconvert/qfconvert.h"

CLI::App* CCatalogueCommand::Declare(CLI::App& app)
{
    CLI::App* pCommand = app.add_subcommand("catalogue", "list the field-type catalogue: id, name and type word");
    pCommand->footer("Lists the field-type catalogue in its order, one entry a line: id, name and\n"
                     "type word, separated by tabs. --map takes the names.");
    return pCommand;
}

int CCatalogueCommand::Run()
{
    for (const qfconvert::CatalogueEntry& entry : qfconvert::Catalogue())
        std::printf("%d\t%s\t%s\n", entry.id, entry.name.c_str(), entry.type.c_str());
    // The flush gives the exit code, so a list that could not be written does not end with 0.
    return FinishOutput();
}
