/*
 * Searches text for a fixed set of tags without regard to case, by jumping from one '<' to the
 * next and comparing there. For text in pieces, HoldsAfter carries the last few bytes over in
 * tail, so the pieces of one text must come in order with the same tail.
 */
#include "TagText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// In lower case, as only the text is lowered; "<meta" is left open so that it matches whatever
// attributes follow.
constexpr std::string_view TAGS[] = {"<body>", "</body>", "<br>", "<meta", "</html>"};
constexpr std::size_t TAG_LONGEST = 7;  // "</body>", "</html>"

bool StartsWithLower(const char* p, std::size_t n, std::string_view tag)
{
    if (n < tag.size())
        return false;
    for (std::size_t k = 0; k < tag.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(p[k])) != tag[k])
            return false;
    return true;
}

}  // namespace

bool CTagText::Holds(const char* p, std::size_t n)
{
    const char* const pEnd = p + n;
    while (p < pEnd) {
        const auto* pOpen = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(pEnd - p)));
        if (!pOpen)
            return false;
        for (const std::string_view tag : TAGS)
            if (StartsWithLower(pOpen, static_cast<std::size_t>(pEnd - pOpen), tag))
                return true;
        p = pOpen + 1;
    }
    return false;
}

bool CTagText::HoldsAfter(std::string& tail, const char* p, std::size_t n)
{
    // A tag that spans the join lies within the tail and the piece's first bytes.
    const std::size_t nHead = std::min(n, TAG_LONGEST - 1);
    std::string join = tail;
    join.append(p, nHead);
    if (Holds(join.data(), join.size()) || Holds(p, n))
        return true;
    // Six bytes are enough, as a longer tail could only add a whole tag, already found. A short
    // piece keeps bytes of the old tail too: "<b", "r", ">" leaves "<b", then "<br", and the third
    // join holds "<br>".
    if (n >= TAG_LONGEST - 1)
        tail.assign(p + n - (TAG_LONGEST - 1), TAG_LONGEST - 1);
    else
        tail = join.substr(join.size() - std::min(join.size(), TAG_LONGEST - 1));
    return false;
}
