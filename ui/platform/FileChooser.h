#pragma once

#include <functional>
#include <string>

class CDialog;

// The system's file choosers, for opening an existing file or naming a file to save.
// Run returns true and the chosen path (local 8-bit encoding) when the user chose a file,
// false when the user cancelled. Tests replace the chooser with a hook.
class CFileChooser {
public:
    struct REQUEST {
        bool bOpen;      // open an existing file (true) or name a file to save (false)
        CDialog* pOwner; // the window the chooser is shown over; may be null
    };
    using HOOK = std::function<bool(const REQUEST&, std::string& strPath)>;

    static bool Run(const REQUEST& request, std::string& strPath);
    static void SetHook(HOOK hook);

private:
    static HOOK& Hook();
};
