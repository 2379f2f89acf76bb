#include "TagText.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view TAGS[] = {"<body>", "</body>", "<br>", "<meta", "</html>"};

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
