#pragma once

#include <QIcon>
#include <string>

// The program's resources compiled in from res/: the string table and the icons.
class CResources {
public:
    // The string with that id; "" when there is none.
    static std::string LoadString(int nId);
    // The icon with that id; a null icon when there is none.
    static QIcon LoadIcon(int nId);
};
