#pragma once

#include <string>

class CDialog;

// The Browse and Save As commands' use of the file choosers. After a choice the process's
// current folder is the chosen file's folder, as the system's choosers leave it, so a path
// typed later without a folder is taken relative to it.
class CPathChooser {
public:
    // An existing file to import. False, and nothing changed, when the user cancelled.
    static bool ChooseImport(CDialog* pOwner, std::string& strPath);
    // A file to write the document to. A read-only file or a folder that cannot be written is
    // refused with a message box, and the chooser asks again. False when the user cancelled.
    static bool ChooseExport(CDialog* pOwner, std::string& strPath);

    // Why the document cannot be saved under strPath, as one line naming the path; "" when it can.
    // The path is judged exactly as it will be opened: ".." and links as written.
    static std::string SaveRefusal(const std::string& strPath);

    // Writes strPath into the edit nEditId as if typed, gives it the focus and puts the caret
    // after the last character with the end of the path in view.
    static void PutPath(CDialog& dlg, int nEditId, const std::string& strPath);
};
