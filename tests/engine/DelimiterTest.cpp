/*
 * Checks how the choice and "Other" texts held by a window become the converter's delimiter
 * strings, and which choice enables the "Other" edits. The converter takes the texts from its
 * window when UpdateDelimiters is called, so a test sets the members first and calls afterwards.
 * Delimiters outlast a later call whose choice is not recognised, which makes the state before
 * each call part of the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PlainWindow.h"

namespace {

// The "Other" texts are std::string so that one can carry a NUL. They are cut to four characters:
// "abcdef" gives "abcd".
struct DELIM_CASE {
    const char* pszField;
    std::string fieldOther;
    const char* pszRecord;
    std::string recordOther;
    const char* pszWantField;
    const char* pszWantRecord;
};

// Each case starts from delimiters "#" and "@", so "unchanged" shows.
const DELIM_CASE kCases[] = {
    {"Comma", "", "CR/LF", "", ",", "\r\n"},
    {"Semi-Colon", "", "Semi-Colon", "", ";", ";"},
    {"CR/LF", "", "CR/LF", "", "\r\n", "\r\n"},
    {"Tab", "", "Tab", "", "\t", "\t"},
    {"Comma", "", "LF", "", ",", "\n"},
    {"Comma", "", "Page Break", "", ",", "\f"},
    {"Comma", "", "CR", "", ",", "\r"},
    {"Other", "||", "Other", "~~~~", "||", "~~~~"},
    {"Other", "", "Other", "", "", ""},
    {"Other", "abcdef", "Other", "12345", "abcd", "1234"},
    {"Other", std::string("a\0b", 3), "Other", "\"", "a", "\""},
    {"Comma", "ignored", "Tab", "ignored", ",", "\t"},
    {"", "", "", "", "", "@"},
    {"Page Break", "", "Comma", "", "#", "@"},
    {"LF", "", "lf", "", "#", "@"},
    // Texts neither list offers leave both as they were, though the command line has names for them.
    {"CR", "", "Pipe", "", "#", "@"},
    {"Space", "", "Colon", "", "#", "@"},
    {"comma", "", "Other ", "x", "#", "@"},
};

}  // namespace

TEST(Delimiters, ChoiceTextsBecomeDelimiters)
{
    for (const DELIM_CASE& c : kCases) {
        SCOPED_TRACE(std::string(c.pszField) + " / " + c.pszRecord);
        CPlainWindow window;
        CDelimitedConverter& converter = *window.m_pConverter;
        // "#" and "@" first, through the "Other" texts.
        window.m_strFieldDelim = window.m_strRecordDelim = "Other";
        window.m_strFieldOther = "#";
        window.m_strRecordOther = "@";
        // This call has to come before the case's own texts are set, or "#" and "@" would never
        // reach the converter. An empty field choice then clears "#", while an empty record choice
        // keeps "@".
        converter.UpdateDelimiters();
        window.m_strFieldDelim = c.pszField;
        window.m_strFieldOther = c.fieldOther;
        window.m_strRecordDelim = c.pszRecord;
        window.m_strRecordOther = c.recordOther;
        converter.UpdateDelimiters();
        // The comparison ends at the first NUL, so "a\0b" is seen as "a".
        EXPECT_STREQ(converter.GetFieldDelim(), c.pszWantField);
        EXPECT_STREQ(converter.GetRecordDelim(), c.pszWantRecord);
    }
}

TEST(Delimiters, NewConverterHasNone)
{
    CPlainWindow window;
    EXPECT_STREQ(window.m_pConverter->GetFieldDelim(), "");
    EXPECT_STREQ(window.m_pConverter->GetRecordDelim(), "");
    window.m_pConverter->UpdateDelimiters();  // no choice in either list
    EXPECT_STREQ(window.m_pConverter->GetFieldDelim(), "");
    EXPECT_STREQ(window.m_pConverter->GetRecordDelim(), "");
}

TEST(Delimiters, OtherEditEnabledOnlyForOther)
{
    const struct {
        const char* pszChoice;
        bool bEnabled;
    } cases[] = {{"Other", true}, {"other", false}, {"Other ", false}, {"", false}, {"Tab", false}};
    for (const auto& c : cases) {
        CPlainWindow window;
        // Both flags start opposite to the expected value, so a call that does nothing fails the
        // case: for "Tab" they start true and must become false.
        window.m_bFieldOtherEnabled = window.m_bRecordOtherEnabled = !c.bEnabled;
        window.m_pConverter->EnableFieldDelimOther(c.pszChoice);
        window.m_pConverter->EnableRecordDelimOther(c.pszChoice);
        EXPECT_EQ(window.m_bFieldOtherEnabled, c.bEnabled) << c.pszChoice;
        EXPECT_EQ(window.m_bRecordOtherEnabled, c.bEnabled) << c.pszChoice;
    }
}
