#include "ModalRunner.h"

#include <QDialog>

#include "Dialog.h"

CModalRunner::HOOK& CModalRunner::Hook()
{
    static HOOK s_hook;
    return s_hook;
}

void CModalRunner::SetHook(HOOK hook) { Hook() = std::move(hook); }

void CModalRunner::Run(CDialog& dlg)
{
    if (Hook()) {
        Hook()(dlg);
        return;
    }
    if (auto* pWindow = qobject_cast<QDialog*>(dlg.GetWindow()))
        pWindow->exec();
}

void CModalRunner::ReturnFocus(QWidget* pOwner)
{
    if (pOwner && pOwner->isVisible() && !pOwner->isMinimized())
        pOwner->activateWindow();
}
