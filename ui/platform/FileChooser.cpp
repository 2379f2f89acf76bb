/*
 * Asks for one path through Qt's static file dialogs, unless a hook has been installed. The hook
 * lives in a function-local static that SetHook fills and Run tests first, so a hooked run opens
 * no dialog.
 */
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
    // An import file is delimited text or a spreadsheet; any file may still be chosen.
    const QString strImports = QStringLiteral("Delimited text and spreadsheets (*.csv *.tsv *.txt *.xlsx *.ods);;"
                                              "Spreadsheets (*.xlsx *.ods);;All files (*)");
    const QString strChosen = request.bOpen ? QFileDialog::getOpenFileName(pParent, QString(), QString(), strImports)
                                            : QFileDialog::getSaveFileName(pParent);
    // Qt reports a cancelled dialog as an empty string; strPath then keeps the caller's value.
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen.toLocal8Bit().toStdString();
    return true;
}
