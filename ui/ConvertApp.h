#pragma once

#include "Application.h"
#include "ConvertDlg.h"

// The application: runs the main dialog modally and takes the commands the dialog leaves to
// it (Browse, Save As, Help).
class CConvertApp : public CApplication {
public:
    CConvertApp() = default;

    // Runs the main dialog; always FALSE, so the process ends when the dialog closes.
    BOOL InitInstance() override;
    const COMMAND_TABLE& GetCommandTable() const override;

    void OnBrowse();
    void OnSaveAs();
    void OnHelp();

    CConvertDlg* m_pConvertDlg = nullptr;  // the main dialog while it exists
};

extern CConvertApp theApp;
