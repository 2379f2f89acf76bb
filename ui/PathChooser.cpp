#include "PathChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Dialog.h"
#include "FileChooser.h"
#include "MessageBox.h"

namespace {

// Writable for this process and not marked read-only: a file or folder without any write
// permission bit counts as read-only even for a user who could write it anyway (root).
bool IsWritable(const std::string& strPath, const struct stat& st)
{
    return ::access(strPath.c_str(), W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

// The folder part of a path exactly as written: "a/../b.qf" gives "a/..", "b.qf" gives ".".
std::string RawFolder(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// The path for a message: absolute, but with every ".." and link as written.
std::string Shown(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(strPath, error);
    return error ? strPath : full.string();
}

void MoveCurrentFolderTo(const std::string& strPath)
{
    QDir::setCurrent(QFileInfo(QString::fromLocal8Bit(strPath)).absolutePath());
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
    struct stat st;
    if (::stat(strPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "This is a folder: " + strPath;
        return IsWritable(strPath, st) ? std::string() : "The file is read-only: " + strPath;
    }
    const std::string strFolder = RawFolder(strPath);
    if (::stat(strFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "The folder does not exist: " + Shown(strFolder);
    if (!IsWritable(strFolder, st))
        return "The folder is write-protected: " + Shown(strFolder);
    return {};
}

void CPathChooser::PutPath(CDialog& dlg, int nEditId, const std::string& strPath)
{
    dlg.SetDlgItemText(nEditId, strPath);
    dlg.SetFocusTo(nEditId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nEditId)))
        pEdit->setCursorPosition(pEdit->text().length());  // no selection; the end scrolls into view
}
