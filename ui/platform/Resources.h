#pragma once

#include <QIcon>
#include <string>

// A string of the program's string table.
struct STRING_RESOURCE {
    int nId;
    const char* pszText;
};

// An icon of the program's: its id and its picture in XPM form.
struct ICON_RESOURCE {
    int nId;
    const char* const* ppszXpm;
};

// The program's resources: the string table and the icons that the program registers (ui/res/
// does when it is linked in). Tables stay owned by the caller and must live as long as the program.
class CResources {
public:
    // The tables end with an entry whose text or picture is null; a later call replaces them.
    static void Register(const STRING_RESOURCE* pStrings, const ICON_RESOURCE* pIcons);
    // The string with that id; "" when there is none.
    static std::string LoadString(int nId);
    // The icon with that id; a null icon when there is none.
    static QIcon LoadIcon(int nId);
};
