#pragma once

#include <cstdint>

#include "CliCommand.h"
#include "ImportOptions.h"

// "preview": what the main dialog shows for an import file, as a table or as JSON.
class CPreviewCommand : public CCliCommand {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Run() override;

private:
    CLI::App* m_pCommand = nullptr;
    CImportOptions m_import;
    int64_t m_nRecord = 1;
    int64_t m_nFirst = 1;
    bool m_bJson = false;
};
