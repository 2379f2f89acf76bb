#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "LetterModule.h"
#include "TextFormat.h"

#ifdef QF_EXPECT_LETTERS
// A build with ICU has its letters; the other tests would skip.
TEST(TextFormat, BuildWithIcuHasItsLetters)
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

// A run fed in parts, as a long field is read block by block, gives the text and counts of the
// whole run wherever the parts end: inside a character, at a piece's end, among invalid bytes.
TEST(TextFormat, RunFedInPartsGivesWhatTheWholeRunGives)
{
    const CLetterModule* pModule = CLetterModule::Get();
    if (!pModule)
        GTEST_SKIP() << "built without ICU";
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k)
            out += s;
        return out;
    };
    const std::string de = "\xd0\x94";                      // a letter after which no piece ends
    const std::string emoji = "\xf0\x9f\x98\x80";           // a surrogate pair with no plain form
    const std::string ka = "\xe3\x82\xab", tsu = "\xe3\x83\x83";  // small tsu is read with the next letter
    const struct {
        const char* pszWhat;
        bool bUtf8;
        std::string run;
    } cases[] = {
        {"characters of 2, 3 and 4 bytes", true, "\xc3\xa9\xe2\x82\xac" + emoji + "\xc3\x9f"},
        {"invalid bytes and cut sequences", true, "\xe3\x83\xc3\xa9\xf0\x9f\x98\xff\x80\x80\xe1\x80"},
        {"a surrogate pair across a piece's end", true, repeat(de, 1023) + emoji + repeat(de, 1500)},
        {"a piece's end between small tsu and its letter", true, ka + repeat(tsu + ka, 1500)},
        {"letters and spaces", true, repeat("J\xc3\xb6rgen \xd0\x94\xd0\xbc ", 700) + "\xc3"},
        {"Han syllables, a space between each two", true, repeat("\xe6\x97\xa5\xe6\x9c\xac", 1500)},
        {"Greek letters read together", true, repeat("\xce\x93\xce\x93\xce\xb1", 900)},
        {"windows-1252", false, "\x8c\x80\x81\xe9\x93"},
        {"windows-1252, long", false, repeat("\xe9\x8c\xdf\x81\x80\xa0", 900)},
    };
    void* pLetters = pModule->Open();
    void* pStream = pModule->OpenStream();
    ASSERT_TRUE(pLetters && pStream);
    for (const auto& c : cases) {
        std::string whole;
        int64_t nBytes = 0, nCharacters = 0;
        pModule->Plain(pLetters, c.bUtf8, c.run, whole, nBytes, nCharacters);
        // Parts of one size each, the last one ending the run; or two parts, then an empty end.
        std::vector<std::vector<std::size_t>> plans;
        for (std::size_t nSize : {1, 2, 3, 5, 1021, 4096})
            plans.push_back(std::vector<std::size_t>((c.run.size() + nSize - 1) / nSize, nSize));
        for (std::size_t nCut = 0; c.run.size() < 16 && nCut <= c.run.size(); ++nCut)
            plans.push_back({nCut, c.run.size() - nCut, 0});
        for (const auto& plan : plans) {
            SCOPED_TRACE(std::string(c.pszWhat) + ", parts of " + std::to_string(plan[0]) + ", " +
                         std::to_string(plan.size()) + " parts");
            std::string out;
            int64_t nPartBytes = 0, nPartCharacters = 0;
            std::size_t nAt = 0;
            for (std::size_t k = 0; k < plan.size(); ++k) {
                const std::string_view part = std::string_view(c.run).substr(nAt, plan[k]);
                nAt += part.size();
                pModule->FeedRun(pLetters, pStream, c.bUtf8, part, k + 1 == plan.size(), out, nPartBytes,
                              nPartCharacters);
            }
            EXPECT_TRUE(out == whole) << out.substr(0, 300);
            EXPECT_EQ(nPartBytes, nBytes);
            EXPECT_EQ(nPartCharacters, nCharacters);
        }
    }
    pModule->CloseStream(pStream);
    pModule->Close(pLetters);
}

// The plain form of a long run does not depend on where the run is cut: neither the parts it
// is read in nor the length of a segment that goes to the transliterator at once.
TEST(TextFormat, LongRunsKeepEveryJoin)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU";
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k)
            out += s;
        return out;
    };
    const struct {
        std::string unit, plain, join;  // the plain form of unit, and what joins two
        int nTimes;
    } cases[] = {
        {"\xe6\x97\xa5\xe6\x9c\xac", "ri ben", " ", 150001},   // Han: a space between syllables
        {"\xc3\xa9", "e", "", 3000000},                          // one accented letter
        {"\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9", "Dmitrij", "", 20000},
    };
    for (const auto& c : cases) {
        const std::string run = repeat(c.unit, c.nTimes);
        std::string want = c.plain;
        want.reserve(c.nTimes * (c.plain.size() + c.join.size()));
        for (int k = 1; k < c.nTimes; ++k)
            want += c.join + c.plain;
        CTextFormat format(TEXT_FORMAT::UTF8);
        std::string whole;
        CTextFormat::LOSS loss;
        format.AppendPlain(run, whole, loss);
        EXPECT_TRUE(whole == want) << c.plain << ": " << whole.substr(0, 100);
        // Fed as a long field is read: parts of odd sizes, through the run's holding buffer.
        for (const std::size_t nPart : {std::size_t{1021}, std::size_t{65537}}) {
            CTextFormat::RUN held;
            std::string parts;
            for (std::size_t nAt = 0; nAt < run.size(); nAt += nPart)
                format.AddToRun(held, std::string_view(run).substr(nAt, nPart), parts, loss);
            format.EndRun(held, parts, loss);
            EXPECT_TRUE(parts == want) << c.plain << " in parts of " << nPart;
        }
        EXPECT_FALSE(loss.Any());
    }
}

// The table of letters and joins writes what the transliterator writes for the same run: for
// words of letters that join side by side, with a space, or read together, words that repeat,
// and more distinct letters than the square of joins holds.
TEST(TextFormat, TableWritesWhatTheTransliteratorWrites)
{
    const CLetterModule* pModule = CLetterModule::Get();
    if (!pModule)
        GTEST_SKIP() << "built without ICU";
    const auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += static_cast<char>(0xc0 | (c >> 6));
        } else {
            s += static_cast<char>(0xe0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        }
        s += static_cast<char>(0x80 | (c & 0x3f));
        return s;
    };
    const struct {
        const char* pszWhat;
        char32_t first, last;  // the letters words are made of
    } scripts[] = {
        {"Greek, with accents", 0x386, 0x3ce},
        {"Cyrillic", 0x410, 0x44f},
        {"Latin-1 letters", 0xc0, 0xff},
        {"Han, over 512 of them", 0x4e00, 0x51ff},
        {"Hiragana and Katakana", 0x3041, 0x30fa},
    };
    std::mt19937 rng(20261218);
    void* pLetters = pModule->Open();
    ASSERT_TRUE(pLetters);
    for (const auto& script : scripts) {
        CTextFormat format(TEXT_FORMAT::UTF8);
        std::vector<std::string> words;
        for (int n = 0; n < 3000; ++n) {
            std::string word;
            if (!words.empty() && rng() % 4 == 0) {
                word = words[rng() % words.size()];
            } else {
                for (int k = 0, nLen = 1 + static_cast<int>(rng() % 8); k < nLen; ++k)
                    word += utf8(script.first + rng() % (script.last - script.first + 1));
                words.push_back(word);
            }
            std::string want, got;
            int64_t nBytes = 0, nCharacters = 0;
            pModule->Plain(pLetters, true, word, want, nBytes, nCharacters);
            CTextFormat::LOSS loss;
            format.AppendPlain(word, got, loss);
            ASSERT_EQ(got, want) << script.pszWhat << ", word " << n;
            ASSERT_EQ(loss.nCharacters, nCharacters) << script.pszWhat << ", word " << n;
        }
    }
    pModule->Close(pLetters);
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
