#pragma once

#include <string>

#include "Application.h"
#include "ConvertDlg.h"

// The application: runs the main dialog modally and takes the commands the dialog leaves to
// it (Browse, Save As, Help).
class CConvertApp : public CApplication {
public:
    CConvertApp() = default;

    // Runs the main dialog; always FALSE, so the process ends when the dialog closes.
    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }
    const COMMAND_TABLE& GetCommandTable() const override;

    void OnBrowse();
    void OnSaveAs();
    void OnHelp();

    CConvertDlg* m_pConvertDlg = nullptr;  // the main dialog while it exists
    std::string m_strStartFile;            // the file named on the command line, opened at start
    int m_nExitCode = 0;                   // 2 when the command line was refused
};

extern CConvertApp theApp;
