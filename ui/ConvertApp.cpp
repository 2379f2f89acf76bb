#include "ConvertApp.h"

#include "MessageBox.h"

CConvertApp theApp;

const COMMAND_TABLE& CConvertApp::GetCommandTable() const
{
    static const COMMAND_TABLE s_table = {
        events::Command(ID_FILE_OPEN, &CConvertApp::OnBrowse),
        events::Command(ID_FILE_SAVE, &CConvertApp::OnSaveAs),
        events::Command(ID_HELP, &CConvertApp::OnHelp),
    };
    return s_table;
}

BOOL CConvertApp::InitInstance()
{
    {
        CConvertDlg dlg;
        m_pConvertDlg = &dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        m_pConvertDlg = nullptr;
    }
    return FALSE;
}

// ---- file choosers: owned by part two ----

void CConvertApp::OnBrowse() {}

void CConvertApp::OnSaveAs() {}

// ---- end file choosers ----

// ---- help command: owned by part two ----

void CConvertApp::OnHelp()
{
    CMessageBox::Show({m_pConvertDlg, "No help is installed.", GetAppName(), MB_OK});
}

// ---- end help command ----
