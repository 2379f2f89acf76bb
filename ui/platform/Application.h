#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

class CDialog;

// One row of the application's command table: a command id and its handler.
struct COMMAND_ENTRY {
    UINT nId;
    std::function<void(class CApplication&)> handler;
};
using COMMAND_TABLE = std::vector<COMMAND_ENTRY>;

namespace events {
template <class T>
COMMAND_ENTRY Command(UINT nId, void (T::*pfn)())
{
    return {nId, [pfn](CApplication& app) { (static_cast<T&>(app).*pfn)(); }};
}
}  // namespace events

// The application object. There is one; it registers itself when constructed. Run builds the
// Qt application, calls InitInstance (which runs the main dialog) and then ExitInstance; the
// program's only loop is the main dialog's modal run. Commands that a dialog leaves unhandled
// come to OnCmdMsg.
class CApplication {
public:
    CApplication();
    virtual ~CApplication();

    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    static CApplication* Get() { return s_pApp; }

    int Run(int argc, char** argv);  // returns ExitInstance's code
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }

    virtual const COMMAND_TABLE& GetCommandTable() const;
    // Runs the handler of command nId; false when the table has none.
    bool OnCmdMsg(UINT nId);
    bool HandlesCommand(UINT nId) const;

    // The program file's name without its extension: the caption of message boxes that have
    // none of their own.
    const std::string& GetAppName() const { return m_strAppName; }

    CDialog* m_pMainWnd = nullptr;

private:
    static CApplication* s_pApp;
    std::string m_strAppName;
};
