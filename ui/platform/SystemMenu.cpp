/*
 * Keeps a list of entries that begins with three fixed commands and grows through AppendMenu. Show
 * builds a new QMenu from it each time, so the enabled entries follow the dialog's present state.
 */
#include "SystemMenu.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "DialogLink.h"

CSystemMenu::CSystemMenu()
    : m_entries{{false, SC_RESTORE, "&Restore"},
                {false, SC_MINIMIZE, "Mi&nimize"},
                {false, SC_CLOSE, "&Close"}}
{
}

void CSystemMenu::AppendMenu(UINT nFlags, UINT nIdNewItem, const std::string& strText)
{
    if (nFlags & MF_SEPARATOR)
        m_entries.push_back({true, 0, {}});
    else
        m_entries.push_back({false, nIdNewItem, strText});
}

void CSystemMenu::Show(CDialogLink& dlg, const QPoint& globalPos) const
{
    // The menu is a child of the dialog's window and exec spins a nested loop; if the menu is
    // destroyed there, the QPointer becomes null and the delete below does nothing.
    QPointer<QMenu> pMenu = new QMenu(dlg.GetWindow());
    for (const ENTRY& entry : m_entries) {
        if (entry.bSeparator) {
            pMenu->addSeparator();
            continue;
        }
        QAction* pAction = pMenu->addAction(QString::fromLocal8Bit(entry.strText));
        pAction->setData(entry.nId);
        if (entry.nId == SC_RESTORE)
            pAction->setEnabled(dlg.IsIconic());
        if (entry.nId == SC_MINIMIZE)
            pAction->setEnabled(!dlg.IsIconic() && (dlg.GetTemplate().style & WS_MINIMIZEBOX));
    }
    QAction* pChosen = pMenu->exec(globalPos);
    // Read before the menu, which owns the action, is deleted.
    const UINT nId = pChosen ? pChosen->data().toUInt() : 0;
    delete pMenu;
    if (nId != 0)
        dlg.SendMessage(WM_SYSCOMMAND, nId);
}
