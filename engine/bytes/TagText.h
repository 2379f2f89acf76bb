#pragma once

#include <cstddef>

// Text in a field that the word processor reads as one of the document's own tags: "<BODY>",
// "</BODY>", "<BR>", "<META" or "</HTML>", in any case. Fields are written verbatim, so such a
// field breaks the record's body; the user is told.
class CTagText {
public:
    // Whether the n bytes at p hold such a tag.
    static bool Holds(const char* p, std::size_t n);
};
