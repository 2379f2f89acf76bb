#pragma once

#include <string>
#include <vector>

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
    // Tells what a cancelled run left; returns the exit code of the signal that cancelled it.
    static int Cancelled(const qfconvert::ConvertResult& result);
    // Checks --output and --output-dir against the imports; false with a usage error.
    bool CheckOutputs(std::string& strError) const;
    // The imports with "-" replaced by the paths listed on standard input (with --output-dir).
    std::vector<std::string> ImportPaths() const;
    // Converts into --output-dir; returns the exit code.
    int RunBatch(const qfconvert::ProgressCallback& progress);

    CLI::App* m_pCommand = nullptr;
    CImportOptions m_import;
    std::string m_strOutput;
    std::string m_strOutputDir;
};
