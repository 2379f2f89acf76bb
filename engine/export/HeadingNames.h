#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Matches the headings of a file to catalogue names by a fixed table of the words contacts and
// address exports use, in English, German, French and Spanish (ui/res/help.html lists it). A heading
// is compared as its key: letters and digits only, accents and case folded, a byte-order mark
// and every space and punctuation mark left out ("E-Mail-Adresse" is "emailadresse"). A word
// for where ("Business", "Home", "geschäftlich", "(domicile)", "del trabajo") before or after
// the rest chooses between the catalogue's To:, Home: and Work: names. Nothing is guessed from
// data: a heading the table does not hold matches nothing.
class CHeadingNames {
public:
    // The catalogue name for one heading (UTF-8 or Windows-1252 bytes); nullptr when none.
    static const char* Match(std::string_view heading);
    // Every heading of a file that matches, as (field number from 1, catalogue name), in field
    // order. First, middle and last names all match "To:Name", which joins them in that order.
    static std::vector<std::pair<int64_t, std::string>> MatchAll(const std::vector<std::string>& headings);
    // A heading's key as Match compares it.
    static std::string Key(std::string_view heading);
};
