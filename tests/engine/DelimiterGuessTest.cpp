/*
 * Checks how a sample of delimited text yields the names of its likely record and field
 * delimiters, and how that sample is taken from a stream. RecordChoice and FieldChoice run over
 * tables of small samples and return choice names, while FieldChoice is handed the record
 * delimiter as its actual characters. ReadSample runs on temporary files, because the cut flag and
 * the stream position it leaves matter as much as the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "DelimiterGuess.h"
#include "engine/TempFile.h"

TEST(DelimiterGuess, LineEndIsTheOneMostLinesUseOutsideQuotes)
{
    // The third sample has one CR LF against two bare LFs, so LF wins. A sample without a line end
    // gives CR/LF.
    const struct {
        std::string sample;
        const char* pszWant;
    } cases[] = {
        {"a,b\r\nc,d\r\n", "CR/LF"},
        {"a,b\nc,d\n", "LF"},
        {"a,b\r\nc\nd\ne\n", "LF"},
        {"a,b\r\nc\nd\r\n", "CR/LF"},
        {"a,\"b\nc\nd\"\r\n", "CR/LF"},  // line breaks inside quotes are field text
        {"abc", "CR/LF"},
        {"", "CR/LF"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CDelimiterGuess::RecordChoice(c.sample), c.pszWant) << c.sample;
}

TEST(DelimiterGuess, FieldDelimiterSplitsTheLinesMostConsistently)
{
    const struct {
        std::string sample;
        const char* pszRecord;
        // True when the sample stops before the file does. In "a,b\nc;d\ne;f" a cut drops "e;f",
        // leaving one line each and so Comma; uncut, semicolons lead two to one.
        bool bCut;
        const char* pszWant;
    } cases[] = {
        {"a,b,c\nd,e,f\n", "\n", false, "Comma"},
        {"a;b;c\r\nd;e;f\r\n", "\r\n", false, "Semi-Colon"},
        {"a\tb\tc\nd\te\tf\n", "\n", false, "Tab"},
        {"1,5;x\n2;y\n3,25;z\n", "\n", false, "Semi-Colon"},        // decimal commas vary
        {"Smith, Ann\tLeeds\nJones\tYork\n", "\n", false, "Tab"},
        {"\"a;b\",c\n\"d;e\",f\n", "\n", false, "Comma"},           // quoted semicolons do not count
        {"a;b\nc;d\n", "\r\n", false, "Semi-Colon"},              // one line: still decides
        {"a,b;c;d\n", "\n", false, "Semi-Colon"},                 // a tie: more fields win
        {"a;b\nc,d\n", "\n", false, "Comma"},                     // a tie in both: the list's order
        {"abc\ndef\n", "\n", false, "Comma"},                     // nothing decides
        {"a,b\nc;d\ne;f", "\n", true, "Comma"},                  // a cut last line is left out
        {"a,b\nc;d\ne;f", "\n", false, "Semi-Colon"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CDelimiterGuess::FieldChoice(c.sample, c.pszRecord, c.bCut), c.pszWant) << c.sample;
}

TEST(DelimiterGuess, SampleIsTheFirst64KiBAndTheStreamIsRewound)
{
    // Ten bytes past the limit, so the sample must be shortened and bCut set.
    const std::string big(CDelimiterGuess::SAMPLE_BYTES + 10, 'x');
    for (const std::string& bytes : {std::string("a,b\n"), big}) {
        CTempFile file(bytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        bool bCut = false;
        const std::string sample = CDelimiterGuess::ReadSample(pFile, bCut);
        EXPECT_EQ(sample, bytes.substr(0, CDelimiterGuess::SAMPLE_BYTES));
        EXPECT_EQ(bCut, bytes.size() > CDelimiterGuess::SAMPLE_BYTES);
        EXPECT_EQ(std::ftell(pFile), 0);
        std::fclose(pFile);
    }
}
