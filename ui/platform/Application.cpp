#include "Application.h"

#include <QApplication>
#include <QFileInfo>

CApplication* CApplication::s_pApp = nullptr;

CApplication::CApplication() { s_pApp = this; }

CApplication::~CApplication()
{
    if (s_pApp == this)
        s_pApp = nullptr;
}

int CApplication::Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    m_strAppName = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toStdString();
    InitInstance();
    return ExitInstance();
}

const COMMAND_TABLE& CApplication::GetCommandTable() const
{
    static const COMMAND_TABLE s_empty;
    return s_empty;
}

bool CApplication::OnCmdMsg(UINT nId)
{
    for (const COMMAND_ENTRY& entry : GetCommandTable()) {
        if (entry.nId == nId) {
            entry.handler(*this);
            return true;
        }
    }
    return false;
}

bool CApplication::HandlesCommand(UINT nId) const
{
    for (const COMMAND_ENTRY& entry : GetCommandTable())
        if (entry.nId == nId)
            return true;
    return false;
}
