#pragma once

#include <string>

#include "CliCommand.h"
#include "ImportOptions.h"

// "convert": the Convert button, with a progress bar on a terminal and Ctrl-C to cancel.
class CConvertCommand : public CCliCommand {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Run() override;

private:
    CLI::App* m_pCommand = nullptr;
    CImportOptions m_import;
    std::string m_strOutput;
};
