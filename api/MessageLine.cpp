/*
 * Escapes control bytes in one pass; every other byte, including those of UTF-8 sequences, is
 * copied as it stands.
 */
#include "MessageLine.h"

#include <cstdio>

std::string CMessageLine::Of(const std::string& strText)
{
    std::string out;
    // Unsigned, since a signed byte such as 0xc3 would be negative and pass the test b < 0x20.
    for (const unsigned char b : strText) {
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7f) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\x%02x", b);
            out += szEscape;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}
