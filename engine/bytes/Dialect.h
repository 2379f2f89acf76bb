#pragma once

#include <string>

// How double quotes are read.
enum class QUOTE_RULE {
    CSV,     // a quote opens a quoted text only as a field's first byte; "" in it is one quote
    TOGGLE,  // every quote turns delimiter recognition off and on and is dropped
    NONE,    // quotes are text
};

// The reading rules of an import: the delimiters' bytes (0 to 4 each; empty never matches),
// whether any line end (CR LF, LF or CR) ends a record in place of the record delimiter, and the
// quote rule. A plain value: the converter holds one and hands it to what reads the import.
struct CDialect {
    std::string strField;
    std::string strRecord;
    bool bAnyLineEnd = false;
    QUOTE_RULE quotes = QUOTE_RULE::TOGGLE;

    // Whether a delimiter holds the double quote: the quote rules other than toggle then read
    // as toggle (such a delimiter makes a quote part of the file's structure).
    bool DelimiterHoldsQuote() const
    {
        return strField.find('"') != std::string::npos || (!bAnyLineEnd && strRecord.find('"') != std::string::npos);
    }
    // The quote rule in effect.
    QUOTE_RULE Quotes() const { return DelimiterHoldsQuote() ? QUOTE_RULE::TOGGLE : quotes; }
    // Whether a quote right after a closing quote is read as a quote character of the text.
    bool QuoteEscapes() const { return Quotes() != QUOTE_RULE::TOGGLE; }

    bool operator==(const CDialect&) const = default;
};
