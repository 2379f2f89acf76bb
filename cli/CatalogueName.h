#pragma once

#include <string>

// Finds catalogue names as a user types them.
class CCatalogueName {
public:
    // The catalogue's spelling of strName: the name itself, else the one name that differs from
    // it only in case. Empty when there is none, with a one-line reason in strError that
    // offers the nearest names.
    static std::string Find(const std::string& strName, std::string& strError);
};
