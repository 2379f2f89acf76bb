#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The delimiter choices, once: the texts of the window's field and record lists and the order
// the lists are given them in, the delimiter each choice selects, and the names the command line
// takes for them. The dialog's two lists, the converter's look-up, the file's guess and the
// command line's names and help are all made from this table. Every pointer it hands out points
// into static data.
class CDelimiterChoices {
public:
    static constexpr int MAX_NAMES = 2;

    struct CHOICE {
        const char* pszText;    // the list text; "" is the empty choice, nothing chosen
        const char* pszField;   // the field delimiter it selects; null: the delimiter stays
        const char* pszRecord;  // the record delimiter it selects; null: the delimiter stays
        int nFieldItem;         // its place among the field list's items, from 1; 0: not an item
        int nRecordItem;        // likewise for the record list
        std::array<const char*, MAX_NAMES> names;  // the command line's, lower case; the first
                                                   // is the one help shows; null: no more
        const char* pszNamed;   // for a choice neither list offers: the delimiter its names
                                // stand for; else null
    };

    // The choice whose delimiter is the text of the "Other" edit beside the list.
    static constexpr const char* OTHER = "Other";

    // The table's order counts: the file's guess prefers the earlier of two field delimiters
    // that split as well, and help names the choices a list does not offer in this order.
    static constexpr const char* ANY_LINE_END = "Any Line End";

    static constexpr std::array<CHOICE, 15> CHOICES = {{
        {"Comma", ",", nullptr, 1, 0, {"comma", nullptr}, nullptr},
        {"Semi-Colon", ";", ";", 2, 5, {"semicolon", "semi-colon"}, nullptr},
        {"CR/LF", "\r\n", "\r\n", 3, 1, {"crlf", "cr/lf"}, nullptr},
        {"LF", nullptr, "\n", 0, 2, {"lf", nullptr}, nullptr},
        {"CR", nullptr, "\r", 0, 3, {"cr", nullptr}, nullptr},
        {"Tab", "\t", "\t", 4, 6, {"tab", nullptr}, nullptr},
        {"Page Break", nullptr, "\f", 0, 4, {"pagebreak", "page break"}, nullptr},
        {"Pipe", nullptr, nullptr, 0, 0, {"pipe", nullptr}, "|"},
        {"Space", nullptr, nullptr, 0, 0, {"space", nullptr}, " "},
        {"Colon", nullptr, nullptr, 0, 0, {"colon", nullptr}, ":"},
        {"Hash", nullptr, nullptr, 0, 0, {"hash", nullptr}, "#"},
        {"Caret", nullptr, nullptr, 0, 0, {"caret", nullptr}, "^"},
        {OTHER, nullptr, nullptr, 5, 7, {"other", nullptr}, nullptr},
        // CR LF, LF and CR each end a record (the reading rule CDialect::bAnyLineEnd).
        {ANY_LINE_END, nullptr, nullptr, 0, 8, {"any", nullptr}, nullptr},
        {"", "", nullptr, 0, 0, {"none", ""}, nullptr},
    }};

    // How many items the list has, and their texts in the order the list is given them.
    static constexpr std::size_t ItemCount(bool bField)
    {
        std::size_t nItems = 0;
        for (const CHOICE& choice : CHOICES)
            nItems += (bField ? choice.nFieldItem : choice.nRecordItem) != 0;
        return nItems;
    }
    template <std::size_t N>
    static constexpr std::array<const char*, N> ItemTexts(bool bField)
    {
        std::array<const char*, N> texts{};
        for (const CHOICE& choice : CHOICES)
            if (const int nItem = bField ? choice.nFieldItem : choice.nRecordItem)
                texts[nItem - 1] = choice.pszText;
        return texts;
    }

    // The choice with exactly this list text; null when there is none.
    static const CHOICE* FindText(std::string_view text);

    // The choice a command-line name stands for, compared without regard to case; null when
    // the name is none of the table's.
    static const CHOICE* FindName(std::string_view name);

    // The delimiter a list text selects; null when it leaves the delimiter as it was (a text
    // the list does not offer, and "Other", whose delimiter is the edit's text).
    static const char* Bytes(std::string_view text, bool bField);

    // Whether the list takes the choice as it stands: one of its items or the empty choice. A
    // choice it does not take stands there for its delimiter given under "Other".
    static bool IsChoiceOf(const CHOICE& choice, bool bField);

    // The delimiter a choice stands for wherever it is given (for "Other": null).
    static const char* Delimiter(const CHOICE& choice);

    // The choice whose command-line names stand for exactly these delimiter bytes; null when
    // none does ("none" stands for no bytes).
    static const CHOICE* FindDelimiter(std::string_view bytes);

    // The names help and the refusal of an unknown name show, in the order ShownNames gives
    // the field list's, comma separated.
    static std::string NameList(bool bField);

    // The names help shows for the list's delimiters: its items in their order, then the
    // choices it does not offer, then "none" ("other" is not shown: it needs the edit's text).
    static std::vector<std::string> ShownNames(bool bField);
};

// A list's item texts in the order the list is given them, as a dialog template holds a list:
// DELIMITER_ITEMS<true>::LIST for the field list, DELIMITER_ITEMS<false>::LIST for the record list.
template <bool bField, class INDEXES = std::make_index_sequence<CDelimiterChoices::ItemCount(bField)>>
struct DELIMITER_ITEMS;

template <bool bField, std::size_t... I>
struct DELIMITER_ITEMS<bField, std::index_sequence<I...>> {
    static constexpr std::array<const char*, sizeof...(I)> TEXTS = CDelimiterChoices::ItemTexts<sizeof...(I)>(bField);
    static constexpr std::initializer_list<const char*> LIST = {TEXTS[I]...};
};
