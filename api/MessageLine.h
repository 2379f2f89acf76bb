#pragma once

#include <string>

// A message or notice as the library hands it out: one line, with its control bytes escaped as
// the command line writes them (\n, \r, \t, else \xHH for bytes below 32 and 127).
class CMessageLine {
public:
    static std::string Of(const std::string& strText);
};
