#pragma once

#include <cstddef>
#include <string>

// Text in a field that the word processor reads as one of the document's own tags: "<BODY>",
// "</BODY>", "<BR>", "<META" or "</HTML>", in any case. Fields are written verbatim, so such a
// field breaks the record's body; the user is told.
class CTagText {
public:
    // Whether the n bytes at p hold such a tag.
    static bool Holds(const char* p, std::size_t n);
    // The same for a text given in pieces, in order: whether the piece at p, or the pieces
    // before it (whose last bytes tail keeps, empty at the text's start) joined to it, hold one.
    static bool HoldsAfter(std::string& tail, const char* p, std::size_t n);
};
