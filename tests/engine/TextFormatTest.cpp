#include <gtest/gtest.h>

#include <string>

#include "TextFormat.h"

#ifdef QF_EXPECT_LETTERS
// A build with ICU finds its letters module beside the program; the other tests would skip.
TEST(TextFormat, BuildWithIcuLoadsItsLettersModule)
{
    EXPECT_TRUE(CTextFormat::Available());
}
#endif

TEST(TextFormat, RunsAboveAsciiBecomePlainLetters)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU";
    const struct {
        TEXT_FORMAT format;
        std::string run;
        std::string want;
        int64_t nBytes, nCharacters;
    } cases[] = {
        {TEXT_FORMAT::UTF8, "\xc3\xb6", "o", 0, 0},                                // ö
        {TEXT_FORMAT::UTF8, "\xc3\x9f", "ss", 0, 0},                               // ß
        {TEXT_FORMAT::UTF8, "\xc5\x92", "OE", 0, 0},                               // Œ
        {TEXT_FORMAT::UTF8, "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9", "Dmitrij", 0, 0},
        {TEXT_FORMAT::UTF8, "\xef\xbc\x86", "&amp;", 0, 0},                        // fullwidth &
        {TEXT_FORMAT::UTF8, "\xf0\x9f\x98\x80", "", 0, 1},                         // an emoji: no form
        {TEXT_FORMAT::UTF8, "\xc3", "", 1, 0},                                     // cut sequence
        {TEXT_FORMAT::UTF8, "\xe9\xc3\xa9\xff", "e", 2, 0},                        // Latin-1 bytes
        {TEXT_FORMAT::WINDOWS_1252, "\xf6", "o", 0, 0},
        {TEXT_FORMAT::WINDOWS_1252, "\x8c\x80", "OE", 0, 1},                        // Œ, and € has no form
        {TEXT_FORMAT::WINDOWS_1252, "\x81\x93", "\"", 1, 0},                       // undefined, “
        {TEXT_FORMAT::ASCII, "\xc3\xb6", "", 2, 0},
    };
    for (const auto& c : cases) {
        CTextFormat format(c.format);
        for (int n = 0; n < 2; ++n) {  // the second time from the cache
            std::string out = "x";
            CTextFormat::LOSS loss;
            format.AppendPlain(c.run, out, loss);
            EXPECT_EQ(out, "x" + c.want) << c.run;
            EXPECT_EQ(loss.nBytes, c.nBytes) << c.run;
            EXPECT_EQ(loss.nCharacters, c.nCharacters) << c.run;
        }
    }
}

TEST(TextFormat, NamesOfTheFormats)
{
    TEXT_FORMAT format;
    ASSERT_TRUE(CTextFormat::FromName("UTF-8", format));
    EXPECT_EQ(format, TEXT_FORMAT::UTF8);
    ASSERT_TRUE(CTextFormat::FromName("windows-1252", format));
    EXPECT_EQ(format, TEXT_FORMAT::WINDOWS_1252);
    ASSERT_TRUE(CTextFormat::FromName("ascii", format));
    EXPECT_EQ(format, TEXT_FORMAT::ASCII);
    EXPECT_FALSE(CTextFormat::FromName("latin-1", format));
}
