/*
 * Runs a dialog window's nested loop, or the hook in its place, and reactivates an owner window
 * afterwards.
 */
#include "ModalRunner.h"

#include <QDialog>

CModalRunner::HOOK& CModalRunner::Hook()
{
    static HOOK s_hook;
    return s_hook;
}

void CModalRunner::SetHook(HOOK hook) { Hook() = std::move(hook); }

void CModalRunner::Run(CDialog& dlg, QWidget* pWindow)
{
    if (Hook()) {
        Hook()(dlg);
        return;
    }
    // The cast gives null for a null pointer or a window that is no QDialog.
    if (auto* pDialog = qobject_cast<QDialog*>(pWindow))
        pDialog->exec();
}

void CModalRunner::ReturnFocus(QWidget* pOwner)
{
    if (pOwner && pOwner->isVisible() && !pOwner->isMinimized())
        pOwner->activateWindow();
}
