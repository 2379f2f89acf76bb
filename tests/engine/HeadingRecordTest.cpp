#include <gtest/gtest.h>

#include <string>

#include "HeadingRecord.h"
#include "engine/TempFile.h"

TEST(HeadingRecord, NextRecordStartsAfterTheFirstDelimiterOutsideQuotes)
{
    const std::string longHeading(70000, 'h');
    const struct {
        std::string bytes;
        const char* pszRecord;
        long long nWant;
    } cases[] = {
        {"a,b\r\nc\r\n", "\r\n", 5},
        {"a,\"b\r\nx\"\r\nc", "\r\n", 10},   // a quoted line end is field text
        {"a\"b\r\nc", "\r\n", -1},            // an open quote hides every later delimiter
        {"a,b\r\n", "\r\n", -1},              // nothing follows the headings
        {"a,b", "\r\n", -1},
        {"a\rb\r\r\nc", "\r\n", 6},           // a lone CR is no delimiter
        {"ab||c", "||", 4},
        {"a|\"|b|c", "|\"", 3},               // the delimiter's own quote is passed over
        {"a,b;c", "", -1},                    // no record delimiter: one record
        {longHeading + "\r\nc", "\r\n", 70002},  // across the read size
    };
    for (const auto& c : cases) {
        CTempFile file(c.bytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        EXPECT_EQ(CHeadingRecord::NextRecordOffset(pFile, c.pszRecord), c.nWant) << c.bytes.substr(0, 20);
        std::fclose(pFile);
    }
}

TEST(HeadingRecord, AFailedReadIsNoMissingRecord)
{
    CTempFile file("a,b\r\nc\r\n");
    // A folder opens for reading but fails every read; a stream open for writing cannot be read.
    for (FILE* pFile : {std::fopen("/", "rb"), std::fopen(file.Path().c_str(), "ab")}) {
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(CHeadingRecord::NextRecordOffset(pFile, "\r\n"), CHeadingRecord::READ_FAILED);
        std::fclose(pFile);
    }
}
