#include "PathChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "Dialog.h"
#include "FileChooser.h"
#include "MessageBox.h"

namespace {

// The mode's write bits (WriteUser is not one: it tells what this process may do).
constexpr QFileDevice::Permissions WRITE_BITS =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Writable for this process and not marked read-only: a file or folder without any write
// permission bit counts as read-only even for a user who could write it anyway.
bool IsWritable(const QFileInfo& info)
{
    return info.isWritable() && (info.permissions() & WRITE_BITS);
}

QString FromLocal(const std::string& str) { return QString::fromLocal8Bit(str); }

void MoveCurrentFolderTo(const std::string& strPath)
{
    QDir::setCurrent(QFileInfo(FromLocal(strPath)).absolutePath());
}

}  // namespace

bool CPathChooser::ChooseImport(CDialog* pOwner, std::string& strPath)
{
    std::string strChosen;
    if (!CFileChooser::Run({true, pOwner}, strChosen))
        return false;
    MoveCurrentFolderTo(strChosen);
    strPath = strChosen;
    return true;
}

bool CPathChooser::ChooseExport(CDialog* pOwner, std::string& strPath)
{
    for (;;) {
        std::string strChosen;
        if (!CFileChooser::Run({false, pOwner}, strChosen))
            return false;
        const std::string strRefusal = SaveRefusal(strChosen);
        if (strRefusal.empty()) {
            MoveCurrentFolderTo(strChosen);
            strPath = strChosen;
            return true;
        }
        CMessageBox::Show({pOwner, strRefusal + "\nChoose another name.", "Save As", MB_ICONERROR});
    }
}

std::string CPathChooser::SaveRefusal(const std::string& strPath)
{
    const QFileInfo file(FromLocal(strPath));
    if (file.isDir())
        return "This is a folder: " + strPath;
    if (file.exists())
        return IsWritable(file) ? std::string() : "The file is read-only: " + strPath;
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return "The folder does not exist: " + folder.filePath().toLocal8Bit().toStdString();
    if (!IsWritable(folder))
        return "The folder is write-protected: " + folder.filePath().toLocal8Bit().toStdString();
    return {};
}

void CPathChooser::PutPath(CDialog& dlg, int nEditId, const std::string& strPath)
{
    dlg.SetDlgItemText(nEditId, strPath);
    dlg.SetFocusTo(nEditId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nEditId)))
        pEdit->setCursorPosition(pEdit->text().length());  // no selection; the end scrolls into view
}
