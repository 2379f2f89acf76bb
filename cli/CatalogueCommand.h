#pragma once

#include "CliCommand.h"

// "catalogue": lists the field-type catalogue, one entry a line.
class CCatalogueCommand : public CCliCommand {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Run() override;
};
