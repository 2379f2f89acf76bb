/*
 * Runs the program as one modal dialog and serves the commands that reach the application.
 * InitInstance parses the arguments, publishes the dialog through m_pConvertDlg and m_pMainWnd,
 * and blocks in DoModal. The command handlers work during that time through those two pointers.
 */
#include "ConvertApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include "CommandLine.h"
#include "HelpViewer.h"
#include "MessageBox.h"
#include "PathChooser.h"
#include "Resource.h"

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
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    std::vector<std::string> args;
    for (const QString& str : QCoreApplication::arguments())
        args.push_back(str.toLocal8Bit().toStdString());
    const CCommandLine commandLine = CCommandLine::Parse(args);
    if (commandLine.m_action != CCommandLine::ACTION::Run) {
        // ExitInstance returns this code later: 0 after help or version text, 2 after a refused
        // command line.
        m_nExitCode = commandLine.Print();
        return FALSE;
    }
    m_strStartFile = commandLine.m_strFile;
    QGuiApplication::setDesktopFileName("qfconvert");  // the desktop entry that launched us
    {
        // The pointers refer to this local dialog, so they are cleared before the block ends and
        // destroys it.
        CConvertDlg dlg;
        m_pConvertDlg = &dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        m_pConvertDlg = nullptr;
    }
    return FALSE;
}

// ---- file choosers ----

void CConvertApp::OnBrowse()
{
    std::string strPath;
    // Testing m_pMainWnd also covers m_pConvertDlg used below, because InitInstance sets both
    // before the dialog runs and clears them after it. A chooser that returns false leaves the
    // path as it was.
    if (!m_pMainWnd || !CPathChooser::ChooseImport(m_pMainWnd, strPath))
        return;
    CPathChooser::PutPath(*m_pMainWnd, IDC_IMPORT_PATH, strPath);  // refreshes once, as typed
    m_pConvertDlg->Refresh();
}

void CConvertApp::OnSaveAs()
{
    std::string strPath;
    if (!m_pMainWnd || !CPathChooser::ChooseExport(m_pMainWnd, strPath))
        return;
    CPathChooser::PutPath(*m_pMainWnd, IDC_EXPORT_PATH, strPath);
}


// ---- help command ----

static const char* const HELP_MISSING_TEXT =
    "The help page help.html is not installed: it is neither beside the program nor in "
    "share/qfconvert.";

void CConvertApp::OnHelp()
{
    QWidget* pOwner = m_pMainWnd ? m_pMainWnd->GetWindow() : nullptr;
    if (!CHelpViewer::ShowHelp(pOwner))
        CMessageBox::Show({m_pMainWnd, HELP_MISSING_TEXT, GetAppName(), MB_ICONERROR});
}

