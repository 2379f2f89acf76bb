/*
 * Looks up delimiter choices by list text, command-line name or delimiter bytes, and orders their
 * names for help. Each lookup walks the constant CHOICES table from the top, so the first matching
 * row wins. A choice's place in the field or record list, picked by bField, drives both the sort
 * and the membership test.
 */
#include "DelimiterChoices.h"

#include <algorithm>
#include <cctype>

namespace {

using CHOICE = CDelimiterChoices::CHOICE;

// Each list numbers its items 1 to its count, each number once.
constexpr bool ItemsNumberedOnce(bool bField)
{
    const std::size_t nItems = CDelimiterChoices::ItemCount(bField);
    for (std::size_t nPlace = 1; nPlace <= nItems; ++nPlace) {
        int nHolders = 0;
        for (const CHOICE& choice : CDelimiterChoices::CHOICES)
            nHolders += static_cast<std::size_t>(bField ? choice.nFieldItem : choice.nRecordItem) == nPlace;
        if (nHolders != 1)
            return false;
    }
    return true;
}
// ItemTexts stores each text at its number minus one, so a gap or duplicate would leave a null
// entry.
static_assert(ItemsNumberedOnce(true) && ItemsNumberedOnce(false), "a list's items are numbered 1 to its count");

int ItemPlace(const CHOICE& choice, bool bField)
{
    return bField ? choice.nFieldItem : choice.nRecordItem;
}

// The list's items in their order, then the other choices in the table's order.
std::vector<const CHOICE*> InListOrder(bool bField)
{
    std::vector<const CHOICE*> choices;
    for (const CHOICE& choice : CDelimiterChoices::CHOICES)
        choices.push_back(&choice);
    // Choices numbered 0 compare equal, so only a stable sort keeps them in table order behind the
    // items.
    std::stable_sort(choices.begin(), choices.end(), [bField](const CHOICE* pA, const CHOICE* pB) {
        const int nA = ItemPlace(*pA, bField), nB = ItemPlace(*pB, bField);
        return nA != 0 && (nB == 0 || nA < nB);
    });
    return choices;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many bytes from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const CDelimiterChoices::CHOICE* CDelimiterChoices::FindText(std::string_view text)
{
    for (const CHOICE& choice : CHOICES)
        if (text == choice.pszText)
            return &choice;
    return nullptr;
}

const CDelimiterChoices::CHOICE* CDelimiterChoices::FindName(std::string_view name)
{
    for (const CHOICE& choice : CHOICES)
        for (const char* pszName : choice.names)
            if (pszName && SameIgnoringCase(name, pszName))
                return &choice;
    return nullptr;
}

const char* CDelimiterChoices::Bytes(std::string_view text, bool bField)
{
    const CHOICE* pChoice = FindText(text);
    if (!pChoice)
        return nullptr;
    // Null can come from a known text too: "LF" has no field delimiter, so it gives null when
    // bField is true.
    return bField ? pChoice->pszField : pChoice->pszRecord;
}

bool CDelimiterChoices::IsChoiceOf(const CHOICE& choice, bool bField)
{
    return ItemPlace(choice, bField) != 0 || *choice.pszText == '\0';
}

const char* CDelimiterChoices::Delimiter(const CHOICE& choice)
{
    // Page Break falls through to its record delimiter and Pipe to pszNamed.
    if (choice.pszField)
        return choice.pszField;
    return choice.pszRecord ? choice.pszRecord : choice.pszNamed;
}

const CDelimiterChoices::CHOICE* CDelimiterChoices::FindDelimiter(std::string_view bytes)
{
    // The null test must precede the comparison, which would read through the pointer.
    for (const CHOICE& choice : CHOICES)
        if (const char* pszBytes = Delimiter(choice); pszBytes && bytes == pszBytes)
            return &choice;
    return nullptr;
}

std::string CDelimiterChoices::NameList(bool bField)
{
    std::string strList;
    for (const std::string& strName : ShownNames(bField))
        strList += (strList.empty() ? "" : ", ") + strName;
    return strList;
}

std::vector<std::string> CDelimiterChoices::ShownNames(bool bField)
{
    std::vector<std::string> names;
    // The record list gives crlf, lf, cr, pagebreak, semicolon, tab, any, then comma, pipe and the
    // rest.
    for (const CHOICE* pChoice : InListOrder(bField))
        if (std::string_view(pChoice->pszText) != OTHER && !(bField && std::string_view(pChoice->pszText) == ANY_LINE_END))
            names.push_back(pChoice->names[0]);
    return names;
}
