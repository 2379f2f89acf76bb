#pragma once

#include <string>

// What the engine reads of a file's bytes, modelled plainly: a UTF-8 byte-order mark is not
// there, and UTF-16 (after its mark, or known by NUL bytes at one parity of its first 4096
// bytes) reads as UTF-8. Shares no code with the engine.
class CReferenceText {
public:
    // With bDecodesUtf16 false (a build without ICU) UTF-16 stays bytes.
    CReferenceText(const std::string& file, bool bDecodesUtf16);

    std::string text;        // the bytes read
    bool fromUtf16 = false;  // decoded from UTF-16: letters are UTF-8 in either letter format

private:
    static std::string FromUtf16(const std::string& file, std::size_t start, bool bigEndian);
};
