/*
 * Resolves a typed name against the catalogue in one pass that gathers candidates for an error
 * message as it goes. An exact match ends the search at once; failing that, a match that differs
 * only in case is taken if it is the only one. Otherwise Find builds an error from two sources:
 * names that share a word with the typed text come first, then names that CNearestWords finds
 * close to it.
 */
#include "CatalogueName.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Commands.h"
#include "NearestWords.h"
#include "qfconvert/qfconvert.h"

namespace {

constexpr std::size_t NEAREST_SHOWN = 5;
constexpr std::size_t SHORTEST_PART = 3;  // shorter texts and words are not looked for in names

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// The words of a name, lower case: "Kid1BDay" is kid, 1, b, day; "To:ZIP" is to, zip.
std::vector<std::string> Words(const std::string& strName)
{
    std::vector<std::string> words;
    // 1 is a digit, 2 lower case, 3 upper case; 0 is any other byte, which separates words and is
    // dropped.
    const auto kind = [](unsigned char c) { return std::isdigit(c) ? 1 : std::islower(c) ? 2 : std::isupper(c) ? 3 : 0; };
    for (std::size_t i = 0; i < strName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strName[i]);
        if (kind(c) == 0)
            continue;
        const int nPrev = i > 0 ? kind(static_cast<unsigned char>(strName[i - 1])) : 0;
        // The last capital of a run belongs to the word after it: "ZIPCode" splits before the C
        // into zip and code.
        const bool bUpperBeforeLower = kind(c) == 3 && nPrev == 3 && i + 1 < strName.size() &&
                                       kind(static_cast<unsigned char>(strName[i + 1])) == 2;
        const bool bNew = words.empty() || nPrev == 0 || (nPrev == 2 && kind(c) == 3) ||
                          ((nPrev == 1) != (kind(c) == 1)) || bUpperBeforeLower;
        if (bNew)
            words.emplace_back();
        words.back() += static_cast<char>(std::tolower(c));
    }
    return words;
}

// Whether an entry shares a word with what was typed, or holds the whole typed text.
bool SharesWords(const std::string& strTyped, const std::string& strEntry)
{
    // Catches text that spans words: "bday" lies inside "Kid1BDay", whose words are b and day.
    if (strTyped.size() >= SHORTEST_PART && Lower(strEntry).find(Lower(strTyped)) != std::string::npos)
        return true;
    const std::vector<std::string> entryWords = Words(strEntry);
    for (const std::string& strWord : Words(strTyped))
        if (strWord.size() >= SHORTEST_PART && std::find(entryWords.begin(), entryWords.end(), strWord) != entryWords.end())
            return true;
    return false;
}

}  // namespace

std::string CCatalogueName::Find(const std::string& strName, std::string& strError)
{
    const std::string strLower = Lower(strName);
    std::vector<std::string> sameButCase, names, suggested;
    for (const qfconvert::CatalogueEntry& entry : qfconvert::Catalogue()) {
        if (strName == entry.name)
            return strName;
        if (strLower == Lower(entry.name))
            sameButCase.push_back(entry.name);
        names.push_back(entry.name);
        if (SharesWords(strName, entry.name))
            suggested.push_back(entry.name);
    }
    // Two or more names that differ only in case leave the choice open, so they lead to the error
    // instead of a silent pick.
    if (sameButCase.size() == 1)
        return sameButCase[0];
    // The names holding its words first, then those spelt like it.
    for (const std::string& strNear : CNearestWords::Near(strName, names, NEAREST_SHOWN))
        if (std::find(suggested.begin(), suggested.end(), strNear) == suggested.end())
            suggested.push_back(strNear);
    // Taken before the list is cut, so that ", ..." appears only when names were left out.
    const bool bMore = suggested.size() > NEAREST_SHOWN;
    suggested.resize(std::min(suggested.size(), NEAREST_SHOWN));
    strError = Shown(strName) + " is not a catalogue name" + CNearestWords::Hint(suggested) + (bMore ? ", ..." : "") +
               "; 'qfconvert-cli catalogue' lists all names";
    return "";
}
