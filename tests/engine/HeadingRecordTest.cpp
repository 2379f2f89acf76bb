#include <gtest/gtest.h>

#include <string>

#include "HeadingRecord.h"
#include "ImportFile.h"
#include "ImportStart.h"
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

namespace {

std::string ReadAll(FILE* pFile)
{
    std::string text;
    char buffer[7];  // small reads cross the record's end
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;)
        text.append(buffer, n);
    return text;
}

}  // namespace

// The split reads the import as the engine does (a file with a mark as its decoded copy), and
// the engine opened from the start it finds reads exactly the records after the headings.
TEST(HeadingRecord, SplitGivesTheHeadingRecordAndWhereTheRecordsStart)
{
    const struct {
        const char* pszName;
        std::string bytes;
        int64_t nStart;
        std::string heading, records;
        int64_t nSkip = 0;
        bool bHeadings = true;
    } cases[] = {
        {"plain", "a,\"b\r\nc\"\r\nd,e\r\n", 10, "a,\"b\r\nc\"\r\n", "d,e\r\n"},
        {"marked", "\xef\xbb\xbf" "a,b\r\nc", 5, "a,b\r\n", "c"},
        {"lines skipped before the headings", "Acct:\r\n\r\na,b\r\nc\r\n", 14, "a,b\r\n", "c\r\n", 2},
        {"lines skipped before the records", "Acct:\r\n\r\na,b\r\nc\r\n", 9, "", "a,b\r\nc\r\n", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempFile file(c.bytes);
        CHeadingRecord heading;
        std::string strError;
        ASSERT_TRUE(heading.Split(file.Path(), "in.csv", "\r\n", strError, c.nSkip, c.bHeadings)) << strError;
        int nError = 0;
        EXPECT_EQ(CHeadingRecord::StartAfter(file.Path(), "\r\n", c.nSkip + (c.bHeadings ? 1 : 0), nError), c.nStart);
        EXPECT_EQ(heading.Start(), c.nStart);
        FILE* pRecord = heading.OpenRecord();
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(ReadAll(pRecord), c.heading);
        std::fclose(pRecord);

        FILE* pFile = nullptr;
        const long nSize = CImportFile::Open(file.Path(), pFile, nError, [](const char*) {}, heading.Start());
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(nSize, static_cast<long>(c.records.size()));
        EXPECT_EQ(ReadAll(pFile), c.records);
        ASSERT_EQ(CImportStart::Seek(pFile, 1), 0);  // offsets count from the start
        EXPECT_EQ(ReadAll(pFile), c.records.substr(1));
        char byte = 0;
        EXPECT_EQ(CImportStart::ReadAt(pFile, &byte, 1, 0), 1);
        EXPECT_EQ(byte, c.records[0]);
        CImportStart::Close(pFile);
        EXPECT_EQ(CImportFile::Measure(file.Path(), nError, static_cast<int64_t>(c.bytes.size())), 0);  // nothing past it
    }
}

TEST(HeadingRecord, SplitTellsWhyThereAreNoRecords)
{
    CTempFile headsOnly("a,b\r\n"), empty;
    const struct {
        std::string path;
        std::string error;
        int64_t nSkip = 0;
        bool bHeadings = true;
    } cases[] = {
        {headsOnly.Path(), "import file 'in.csv' holds no record after its headings"},
        {headsOnly.Path(), "import file 'in.csv' holds no record after the 1 records skipped", 1, false},
        {headsOnly.Path(), "import file 'in.csv' holds no record after its headings", 1, true},
        {empty.Path(), "import file 'in.csv' is empty"},
        {headsOnly.Path() + ".missing", "cannot open import file 'in.csv': No such file or directory"},
        {"/", "cannot open import file 'in.csv': Is a directory"},
    };
    for (const auto& c : cases) {
        CHeadingRecord heading;
        std::string strError;
        EXPECT_FALSE(heading.Split(c.path, "in.csv", "\r\n", strError, c.nSkip, c.bHeadings));
        EXPECT_EQ(strError, c.error);
        EXPECT_EQ(heading.Start(), 0);
        EXPECT_EQ(heading.OpenRecord(), nullptr);
    }
}
