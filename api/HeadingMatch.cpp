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

// A heading as people write it: without a byte-order mark before it and the spaces and tabs
// around it.
std::string Bare(std::string strText)
{
    if (strText.starts_with("\xef\xbb\xbf"))
        strText.erase(0, 3);
    const std::size_t nFirst = strText.find_first_not_of(" \t");
    if (nFirst == std::string::npos)
        return "";
    return strText.substr(nFirst, strText.find_last_not_of(" \t") - nFirst + 1);
}

// The headings quoted one after the other: every one, unless the list grows past
// HEADINGS_TEXT bytes; then the count of the rest.
std::string HeadingList(const std::vector<std::string>& headings)
{
    constexpr std::size_t HEADINGS_TEXT = 2000;
    std::string strList;
    std::size_t i = 0;
    for (; i < headings.size() && strList.size() < HEADINGS_TEXT; ++i)
        strList += (i ? ", " : "") + Quoted(headings[i]);
    if (i < headings.size())
        strList += " and " + std::to_string(headings.size() - i) + " more (" + std::to_string(headings.size()) + " in all)";
    return strList.empty() ? "none" : strList;
}

}  // namespace

int64_t CHeadingMatch::Field(const std::vector<std::string>& headings, const std::string& strTyped, TEXT_FORMAT format,
                             const std::string& strName, std::string& strError)
{
    const std::string strShown = ShownHeading(strTyped, format);
    const struct {
        const std::string* pTyped;
        bool bAnyCase, bBare;
    } ways[] = {{&strTyped, false, false}, {&strShown, false, false}, {&strTyped, true, false},
                {&strShown, true, false},  {&strTyped, false, true},  {&strShown, false, true},
                {&strTyped, true, true},   {&strShown, true, true}};
    std::vector<int64_t> fields;
    for (const auto& way : ways) {
        const auto key = [&](const std::string& strText) {
            const std::string strKey = way.bBare ? Bare(strText) : strText;
            return way.bAnyCase ? Lower(strKey) : strKey;
        };
        const std::string strWanted = key(*way.pTyped);
        for (std::size_t i = 0; i < headings.size(); ++i)
            if (key(headings[i]) == strWanted)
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
