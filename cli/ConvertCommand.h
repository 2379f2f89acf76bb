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
    // Tells what the run took from the file and how it ended; returns the exit code.
    int Finish(const qfconvert::ConvertResult& result) const;

    CLI::App* m_pCommand = nullptr;
    CImportOptions m_import;
    std::string m_strOutput;
};
