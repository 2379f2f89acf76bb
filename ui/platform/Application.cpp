#include "Application.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>

CApplication* CApplication::s_pApp = nullptr;

namespace {

QtMessageHandler g_pQtMessages = nullptr;  // the handler before the start's own
std::string g_strProgram;                  // the program's file name, for the start's messages

// While the application object is made, a fatal message means no window system could be
// reached (no display over a remote shell, say): one line and status 1 instead of an abort,
// a core file and a hint to reinstall. Every other message goes on as before.
void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_pQtMessages(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s: no window system could be reached, so no window can be shown; "
                         "qfconvert-cli converts files without one\n",
                 g_strProgram.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

CApplication::CApplication() { s_pApp = this; }

CApplication::~CApplication()
{
    if (s_pApp == this)
        s_pApp = nullptr;
}

int CApplication::Run(int argc, char** argv)
{
    g_strProgram = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "qfconvert")).fileName().toStdString();
    g_pQtMessages = qInstallMessageHandler(StartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_pQtMessages);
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
