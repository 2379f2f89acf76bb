#include <gtest/gtest.h>

#include <string>

#include "DelimiterDetector.h"
#include "engine/TempFile.h"

namespace {

CDelimiterDetector::RESULT Detect(const std::string& sample, bool bWhole = true)
{
    return CDelimiterDetector::FromBytes(sample.data(), sample.size(), bWhole);
}

}  // namespace

TEST(DelimiterDetector, LineEndIsTheOneMostLinesUseOutsideQuotes)
{
    const struct {
        std::string sample;
        const char* pszWant;
        bool bFound;
    } cases[] = {
        {"a,b\r\nc,d\r\n", "CR/LF", true},
        {"a,b\nc,d\n", "LF", true},
        {"a,b\r\nc\nd\ne\n", "LF", true},
        {"a,b\r\nc\nd\r\n", "CR/LF", true},
        {"a,\"b\nc\nd\"\r\n", "CR/LF", true},  // line breaks inside quotes are field text
        {"abc", "CR/LF", false},
        {"", "CR/LF", false},
    };
    for (const auto& c : cases) {
        const CDelimiterDetector::RESULT result = Detect(c.sample);
        EXPECT_EQ(result.strRecordChoice, c.pszWant) << c.sample;
        EXPECT_EQ(result.bRecordFound, c.bFound) << c.sample;
    }
}

TEST(DelimiterDetector, FieldDelimiterSplitsTheLinesMostConsistently)
{
    const struct {
        std::string sample;
        bool bWhole;
        const char* pszWant;
    } cases[] = {
        {"a,b,c\nd,e,f\n", true, "Comma"},
        {"a;b;c\r\nd;e;f\r\n", true, "Semi-Colon"},
        {"a\tb\tc\nd\te\tf\n", true, "Tab"},
        {"1,5;x\n2;y\n3,25;z\n", true, "Semi-Colon"},  // decimal commas vary
        {"Smith, Ann\tLeeds\nJones\tYork\n", true, "Tab"},
        {"\"a;b\",c\n\"d;e\",f\n", true, "Comma"},     // quoted semicolons do not count
        {"a;b", true, "Semi-Colon"},                    // one line without its end still decides
        {"a,b;c;d\n", true, "Semi-Colon"},              // a tie: more fields win
        {"a;b\nc,d\n", true, "Comma"},                  // a tie in both: the list's order
        {"abc\ndef\n", true, "Comma"},                  // nothing decides
        {"a,b\nc;d\ne;f", false, "Comma"},              // a cut last line is left out
        {"a,b\nc;d\ne;f", true, "Semi-Colon"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.sample, c.bWhole).strFieldChoice, c.pszWant) << c.sample;
}

TEST(DelimiterDetector, StreamSampleIsTheFirst64KiBAndThePositionIsKept)
{
    std::string big(CDelimiterDetector::SAMPLE_BYTES - 3, 'x');
    big += "a;b;c;d\n";  // cut at the sample's end: left out
    for (const auto& [bytes, pszWant] : {std::pair<std::string, const char*>("a;b\n", "Semi-Colon"),
                                         std::pair<std::string, const char*>(big, "Comma")}) {
        CTempFile file(bytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        EXPECT_EQ(CDelimiterDetector::FromStream(pFile).strFieldChoice, pszWant);
        EXPECT_EQ(std::ftell(pFile), 0);
        std::fclose(pFile);
    }
}
