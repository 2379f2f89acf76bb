#include "HeadingMatch.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// A typed heading as the preview shows a heading under format: each run of bytes above 127 in
// plain letters (or left out, for ASCII).
std::string ShownHeading(const std::string& strTyped, TEXT_FORMAT format)
{
    CTextFormat text(format);
    CTextFormat::LOSS loss;
    std::string strShown;
    const auto high = [&](std::size_t i) { return i < strTyped.size() && static_cast<unsigned char>(strTyped[i]) > 127; };
    for (std::size_t i = 0; i < strTyped.size();) {
        std::size_t nEnd = i;
        while (high(nEnd))
            ++nEnd;
        if (nEnd == i)
            strShown += strTyped[i++];
        else
            text.AppendPlain(std::string_view(strTyped).substr(i, nEnd - i), strShown, loss);
        i = std::max(i, nEnd);
    }
    return CHeadingMatch::RawText(strShown);
}

// The headings quoted one after the other, the first HEADINGS_LISTED of them.
std::string HeadingList(const std::vector<std::string>& headings)
{
    constexpr std::size_t HEADINGS_LISTED = 20;
    std::string strList;
    for (std::size_t i = 0; i < headings.size() && i < HEADINGS_LISTED; ++i)
        strList += (i ? ", " : "") + Quoted(headings[i]);
    if (headings.size() > HEADINGS_LISTED)
        strList += ", ... (" + std::to_string(headings.size()) + " in all)";
    return strList.empty() ? "none" : strList;
}

}  // namespace

int64_t CHeadingMatch::Field(const std::vector<std::string>& headings, const std::string& strTyped, TEXT_FORMAT format,
                             const std::string& strName, std::string& strError)
{
    const std::string strShown = ShownHeading(strTyped, format);
    const std::pair<const std::string*, bool> ways[] = {
        {&strTyped, false}, {&strShown, false}, {&strTyped, true}, {&strShown, true}};
    std::vector<int64_t> fields;
    for (const auto& [pTyped, bAnyCase] : ways) {
        for (std::size_t i = 0; i < headings.size(); ++i)
            if (bAnyCase ? Lower(headings[i]) == Lower(*pTyped) : headings[i] == *pTyped)
                fields.push_back(static_cast<int64_t>(i) + 1);
        if (!fields.empty())
            break;
    }
    if (fields.empty()) {
        strError = "no heading " + Quoted(strTyped) + " in the first record of " + Quoted(strName) +
                   "; its headings: " + HeadingList(headings);
        return 0;
    }
    if (fields.size() > 1) {
        strError = "heading " + Quoted(strTyped) + " is fields ";
        for (std::size_t i = 0; i < fields.size(); ++i)
            strError += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + std::to_string(fields[i]);
        strError += " of " + Quoted(strName) + "; map one of them by its number";
        return 0;
    }
    return fields[0];
}

std::string CHeadingMatch::RawText(std::string_view text)
{
    constexpr std::string_view AMP = "&amp;";
    std::string strRaw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        strRaw += text[i];
        // A text cut inside the escape ends with the start of it: that is the "&" too.
        const std::string_view rest = text.substr(i, AMP.size());
        if (rest[0] == '&' && AMP.substr(0, rest.size()) == rest)
            i += rest.size() - 1;
    }
    return strRaw;
}
