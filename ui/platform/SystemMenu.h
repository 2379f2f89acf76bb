#pragma once

#include <QPoint>
#include <string>
#include <vector>

#include "Platform.h"

class CDialogLink;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// A dialog's system menu. The window manager's own menu cannot be extended from Qt, so the
// dialog shows this one (Alt+Space, or a right click on the dialog's background): "Restore",
// "Minimize", "Close", then whatever was appended. A choice reaches the dialog as
// WM_SYSCOMMAND with the entry's command.
class CSystemMenu {
public:
    CSystemMenu();

    void AppendMenu(UINT nFlags, UINT nIdNewItem = 0, const std::string& strText = {});

    struct ENTRY {
        bool bSeparator;
        UINT nId;
        std::string strText;
    };
    const std::vector<ENTRY>& GetEntries() const { return m_entries; }

    // Pops the menu up at a global position and sends the choice to the dialog.
    void Show(CDialogLink& dlg, const QPoint& globalPos) const;

private:
    std::vector<ENTRY> m_entries;
};
