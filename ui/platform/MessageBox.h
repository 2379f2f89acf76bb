#pragma once

#include <functional>
#include <string>

#include "Platform.h"

class CDialog;

// Message boxes. Show puts up a box with an OK button over pOwner (no owner when null) and
// returns IDOK once it is dismissed; with MB_YESNO it asks, and returns IDYES or IDNO (Escape and
// the close box answer No; MB_DEFBUTTON2 makes No the default). Tests replace the box with a hook that records it.
class CMessageBox {
public:
    struct BOX {
        CDialog* pOwner;
        std::string strText;
        std::string strCaption;
        UINT nType;  // MB_OK or MB_YESNO, MB_ICONERROR or MB_ICONQUESTION, MB_DEFBUTTON2
    };
    using HOOK = std::function<int(const BOX&)>;

    static int Show(const BOX& box);
    // Replaces the box for every later call; an empty hook restores the real box.
    static void SetHook(HOOK hook);

private:
    static HOOK& Hook();
};
