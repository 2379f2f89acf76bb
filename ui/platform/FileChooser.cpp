#include "FileChooser.h"

#include <QFileDialog>

#include "Dialog.h"

CFileChooser::HOOK& CFileChooser::Hook()
{
    static HOOK s_hook;
    return s_hook;
}

void CFileChooser::SetHook(HOOK hook) { Hook() = std::move(hook); }

bool CFileChooser::Run(const REQUEST& request, std::string& strPath)
{
    if (Hook())
        return Hook()(request, strPath);
    QWidget* pParent = request.pOwner ? request.pOwner->GetWindow() : nullptr;
    const QString strChosen = request.bOpen ? QFileDialog::getOpenFileName(pParent)
                                            : QFileDialog::getSaveFileName(pParent);
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen.toLocal8Bit().toStdString();
    return true;
}
