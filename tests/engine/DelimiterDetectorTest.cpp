#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "DelimiterDetector.h"
#include "TempFile.h"

namespace {

struct DETECT_CASE {
    const char* pszName;
    std::string strBytes;
    const char* pszField;
    const char* pszRecord;
    bool bFieldFound, bRecordFound;
};

const DETECT_CASE kCases[] = {
    {"comma, LF", "a,b,c\nd,e,f\ng,h,i\n", "Comma", "LF", true, true},
    {"semicolon, CR LF", "a;b;c\r\nd;e;f\r\n", "Semi-Colon", "CR/LF", true, true},
    {"tab, last line without an end", "a\tb\nc\td", "Tab", "LF", true, true},
    // Commas in the text, but the semicolons split every line the same way.
    {"consistent beats frequent", "Name;Note\nAda;one, two, three\nTom;four\nGrace;x,y\n",
     "Semi-Colon", "LF", true, true},
    // Delimiters and line ends inside quotes do not count.
    {"quoted", "\"a;b;c\",d\r\n\"e\nf;g\",h\r\n\"i;j\",k\r\n", "Comma", "CR/LF", true, true},
    {"mostly CR LF", "a,b\r\nc,d\r\ne,f\ng,h\r\n", "Comma", "CR/LF", true, true},
    {"nothing decides", "one line of words", "Comma", "CR/LF", false, false},
    {"empty", "", "Comma", "CR/LF", false, false},
};

TEST(DelimiterDetector, ChoosesTheLineEndAndTheFieldDelimiterThatSplitTheFileConsistently)
{
    for (const DETECT_CASE& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const auto result = CDelimiterDetector::FromBytes(c.strBytes.data(), c.strBytes.size(), true);
        EXPECT_EQ(result.strFieldChoice, c.pszField);
        EXPECT_EQ(result.strRecordChoice, c.pszRecord);
        EXPECT_EQ(result.bFieldFound, c.bFieldFound);
        EXPECT_EQ(result.bRecordFound, c.bRecordFound);

        // From a stream: the same answer, and the stream is back where it was.
        CTempFile file(c.strBytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        const auto fromStream = CDelimiterDetector::FromStream(pFile);
        EXPECT_EQ(fromStream.strFieldChoice, c.pszField);
        EXPECT_EQ(fromStream.strRecordChoice, c.pszRecord);
        EXPECT_EQ(std::ftell(pFile), 0);
        std::fclose(pFile);
    }
}

// A stream that cannot be read gives the fallbacks and tells why (a folder opens, but reads fail).
TEST(DelimiterDetector, StreamThatCannotBeReadTellsTheError)
{
    FILE* pFile = std::fopen("/tmp", "rb");
    ASSERT_NE(pFile, nullptr);
    const auto result = CDelimiterDetector::FromStream(pFile);
    std::fclose(pFile);
    EXPECT_EQ(result.nReadErrno, EISDIR);
    EXPECT_EQ(result.strFieldChoice, "Comma");
    EXPECT_EQ(result.strRecordChoice, "CR/LF");
}

// Only the first 64 KiB count: a file whose line ends change after them keeps the first kind.
TEST(DelimiterDetector, LooksOnlyAtTheStartOfTheFile)
{
    std::string strBytes;
    while (strBytes.size() < CDelimiterDetector::SAMPLE_BYTES)
        strBytes += "a;b\r\n";
    const std::size_t nStart = strBytes.size();
    while (strBytes.size() < 4 * nStart)
        strBytes += "a,b,c\n";
    const auto result = CDelimiterDetector::FromBytes(strBytes.data(), strBytes.size(), true);
    EXPECT_EQ(result.strRecordChoice, "CR/LF");
    EXPECT_EQ(result.strFieldChoice, "Semi-Colon");
}


// A first line longer than the sample: its line end is the first one after it, outside quotes,
// and its start stands for the lines in the field guess.
TEST(DelimiterDetector, FirstLineLongerThanTheSampleIsReadToItsEnd)
{
    std::string wide;
    while (wide.size() <= CDelimiterDetector::SAMPLE_BYTES)
        wide += "word\t";
    const struct {
        const char* pszName;
        std::string strBytes;
        const char* pszField;
        const char* pszRecord;
        bool bRecordFound;
    } cases[] = {
        {"LF", wide + "x\na\tb\n", "Tab", "LF", true},
        {"CR LF", wide + "x\r\na\tb\r\n", "Tab", "CR/LF", true},
        {"CR LF across the sample's end", wide.substr(0, CDelimiterDetector::SAMPLE_BYTES - 1) + "\r\nx\n", "Tab",
         "CR/LF", true},
        {"quoted line end first", wide + "\"q\n\"\r\na\r\n", "Tab", "CR/LF", true},
        {"no line end", wide + "x", "Tab", "CR/LF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempFile file("head," + c.strBytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(std::fseek(pFile, 5, SEEK_SET), 0);  // from where the stream stands
        const auto result = CDelimiterDetector::FromStream(pFile);
        EXPECT_EQ(result.strFieldChoice, c.pszField);
        EXPECT_EQ(result.strRecordChoice, c.pszRecord);
        EXPECT_EQ(result.bRecordFound, c.bRecordFound);
        EXPECT_EQ(result.nReadErrno, 0);
        EXPECT_EQ(std::ftell(pFile), 5);
        std::fclose(pFile);
    }
}

}  // namespace
