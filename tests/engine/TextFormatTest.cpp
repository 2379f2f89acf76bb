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

// A long run goes through the transliterator in pieces (one piece would take time in the square
// of its length): a piece ends where no rule looks across, so the pieces join into what the run
// gives whole. Each pattern's plain form stands alone, so the long run's is that form repeated.
TEST(TextFormat, LongRunsGiveWhatTheirPartsGive)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU";
    const struct {
        TEXT_FORMAT format;
        std::string pattern;
    } cases[] = {
        {TEXT_FORMAT::UTF8, "\xc3\xa9"},                                              // e
        {TEXT_FORMAT::UTF8, "\xc3\x9f\xc5\x92\xc3\xb6"},                              // ssOEo
        {TEXT_FORMAT::UTF8, "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9\xe3\x80\x82"},  // Dmitrij.
        {TEXT_FORMAT::UTF8, "\xe3\x83\x83\xe3\x82\xab\xe3\x80\x81"},                      // kka, (no split after the small tsu)
        {TEXT_FORMAT::UTF8, "\xf0\x9f\x98\x80\xc3\xa9"},                              // an emoji and e
        {TEXT_FORMAT::WINDOWS_1252, "\xe9\x8c\xdf"},                                // eOEss
    };
    for (const auto& c : cases) {
        CTextFormat format(c.format);
        std::string one;
        CTextFormat::LOSS oneLoss;
        format.AppendPlain(c.pattern, one, oneLoss);
        std::string run, want;
        const int nTimes = 5000;
        for (int n = 0; n < nTimes; ++n) {
            run += c.pattern;
            want += one;
        }
        std::string out;
        CTextFormat::LOSS loss;
        format.AppendPlain(run, out, loss);
        EXPECT_TRUE(out == want) << c.pattern << ": " << out.substr(0, 200);
        EXPECT_EQ(loss.nBytes, oneLoss.nBytes * nTimes) << c.pattern;
        EXPECT_EQ(loss.nCharacters, oneLoss.nCharacters * nTimes) << c.pattern;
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
