/*
 * Feeds short samples of delimited text to CDelimiterDetector and compares the field delimiter and
 * line end it guesses, given as named choices such as Comma, Other or CR/LF. Flags in the result
 * tell a real guess from the fallbacks, Comma and CR/LF. The main table goes through FromBytes and
 * then FromStream, which has to agree and leave the stream where it stood. Further tests cover
 * mixed line ends, loose quotes, a failing stream and the limit of the sample.
 */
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
    // One of the named choices, or Other when the delimiter has no name of its own; pszOther then
    // holds it, and is empty otherwise.
    const char* pszField;
    const char* pszOther;  // the "Other" text with it
    const char* pszRecord;
    // False means that nothing decided and the expected choice is the fallback: a one-line file
    // has no line end to judge by, so its record delimiter is expected as CR/LF and not found.
    bool bFieldFound, bRecordFound;
};

// Where several bytes could be the delimiter, the rows fix which evidence wins. In the decimal
// commas row the semicolon occurs twice in each of the three lines while the commas number 1, 1
// and 0, so the semicolon is expected. In the mostly CR LF row three line ends are CR LF and one
// is LF, and the majority counts. A delimiter can be two bytes long, as the comma and space row
// shows.
const DETECT_CASE kCases[] = {
    {"comma, LF", "a,b,c\nd,e,f\ng,h,i\n", "Comma", "", "LF", true, true},
    {"semicolon, CR LF", "a;b;c\r\nd;e;f\r\n", "Semi-Colon", "", "CR/LF", true, true},
    {"tab, last line without an end", "a\tb\nc\td", "Tab", "", "LF", true, true},
    {"pipe", "id|name|city\n1|Ann Lee|Oslo\n2|Bob|New York\n", "Other", "|", "LF", true, true},
    {"space", "1 2.5 3\r\n4 5.5 6\r\n7 8 9\r\n", "Other", " ", "CR/LF", true, true},
    {"space in aligned columns", "id  amount  code\n1   12.50   A-1\n22  3.00    B-7\n333 0.5     C\n", "Other",
     " ", "LF", true, true},
    {"colon", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n", "Other",
     ":", "LF", true, true},
    {"hash", "name#qty#price\nnut#3#0.10\nbolt#12#0.25\n", "Other", "#", "LF", true, true},
    {"caret", "name^qty^price\nnut^3^0.10\nbolt^12^0.25\n", "Other", "^", "LF", true, true},
    {"comma and space", "Name, Age, City\nAnn, 31, \"Oslo, Norway\"\nBob, 42, Rome\n", "Other", ", ", "LF", true,
     true},
    {"CR alone", "a,b\rc,d\re,f\r", "Comma", "", "CR", true, true},
    {"CR alone, last line without an end", "a;b\rc;d", "Semi-Colon", "", "CR", true, true},
    // A quote opened at the first byte and never closed hides every line end and delimiter:
    // they still tell, and so does a stray quote in the middle of a quoted file.
    {"quote left open", "\"a|b\nc|d\ne|f\n", "Other", "|", "LF", true, true},
    {"stray quote", "\"a\";\"b, c\"\n\"\"d\";\"e, f\"\n\"g\";\"h, i\"\n\"j\";\"k, l\"\n", "Semi-Colon", "", "LF", true, true},
    {"line ends inside quotes do not count", "a,\"x\ny\nz\"\r\nb,c\r\nd,e\r\n", "Comma", "", "CR/LF", true, true},
    // Commas in the text, but the semicolons split every line the same way.
    {"consistent beats frequent", "Name;Note\nAda;one, two, three\nTom;four\nGrace;x,y\n", "Semi-Colon", "", "LF",
     true, true},
    {"decimal commas", "a;1,5;x\nb;2,25;y\nc;3;z\n", "Semi-Colon", "", "LF", true, true},
    {"quoted texts with commas", "\"a\";\"b, c\";\"d\"\n\"e\";\"f, g\";\"h\"\n", "Semi-Colon", "", "LF", true, true},
    {"times do not make colon", "12:30,Ann,5\n13:45,Bob,6\n09:00,Cy,7\n", "Comma", "", "LF", true, true},
    {"names with spaces do not make space", "Ann Lee,31\nBob Ray,42\nCy Young,7\n", "Comma", "", "LF", true, true},
    // Delimiters and line ends inside quotes do not count.
    {"quoted", "\"a;b;c\",d\r\n\"e\nf;g\",h\r\n\"i;j\",k\r\n", "Comma", "", "CR/LF", true, true},
    {"mostly CR LF", "a,b\r\nc,d\r\ne,f\ng,h\r\n", "Comma", "", "CR/LF", true, true},
    {"a comment line", "# exported\na,b\nc,d\ne,f\n", "Comma", "", "LF", true, true},
    {"one line", "Name,Age,City", "Comma", "", "CR/LF", true, false},
    {"a single column of names", "Name\nAnn Lee\nBob Ray\nCy Young\n", "Comma", "", "LF", false, true},
    {"prose", "The quick brown fox\njumps over\nthe lazy dog today\n", "Comma", "", "LF", false, true},
    {"nothing decides", "one line of words", "Comma", "", "CR/LF", false, false},
    {"empty", "", "Comma", "", "CR/LF", false, false},
    // Comments, titles and "Key: value" lines before the table do not vote.
    {"comments with colons", "# Source: city portal\n# Licence: CC-BY\n# Updated: 2024-02-01 06:00\nst,date,v\nA1,2024-01-31,12.5\nB2,2024-01-31,7\n",
     "Comma", "", "LF", true, true},
    {"Key: value preamble", "Report: Sales\nPeriod: Q1\nRegion: North\nName,Total\nAnna,12\nBen,7\nCarla,9\n", "Comma", "",
     "LF", true, true},
    {"title and blank line", "Inventory\nPrinted 2024-06-01\n\nItem;Count\r\nBolts;120\r\nNuts;300\r\n", "Semi-Colon", "",
     "CR/LF", true, true},
    {"a delimiter that only ends lines", "1, I;\n2, II;\n3, III;\n4, IV;\n", "Other", ", ", "LF", true, true},
    {"colon in two of three lines", "a:b\nc:d\ne\nf\n", "Comma", "", "LF", false, true},
    {"sep= first line", "sep=;\r\nName,Note;City\r\nAnn,x;Oslo\r\n", "Semi-Colon", "", "CR/LF", true, true},
    {"empty rows below the table", "a,b,c\n1,2,3\n,,\n,,\n,,\n", "Comma", "", "LF", true, true},
};

// bMixedLineEnds is expected when more than one kind of line end stands outside quotes, so an LF
// within a quoted field does not count. bLooseQuotes is expected for a quote inside an unquoted
// tab field, such as an inch mark; the same quote in a comma file, or quotes that enclose tab
// fields, leave it false.
TEST(DelimiterDetector, TellsMixedLineEndsAndQuotesInsideTabFields)
{
    const struct {
        const char* pszName;
        std::string strBytes;
        bool bMixed, bLoose;
    } cases[] = {
        {"CR LF and LF", "Name,City\r\nAnna,Boston\nBob,Denver\r\nCara,Austin\n", true, false},
        {"CR and LF", "a,b\rc,d\ne,f\r", true, false},
        {"LF alone", "a,b\nc,d\n", false, false},
        {"line ends inside quotes do not mix", "a,\"x\ny\"\r\nb,c\r\n", false, false},
        {"an inch mark in a tab field", "part\tsize\nA\t12\" long\nB\t24\" long\n", false, true},
        {"quotes around tab fields", "\"a\"\t\"b\"\n\"c\"\t\"d\"\n", false, false},
        {"a quote inside a comma field", "a,12\" long\nb,c\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const auto result = CDelimiterDetector::FromBytes(c.strBytes.data(), c.strBytes.size(), true);
        EXPECT_EQ(result.bMixedLineEnds, c.bMixed);
        EXPECT_EQ(result.bLooseQuotes, c.bLoose);
    }
}

TEST(DelimiterDetector, ChoosesTheLineEndAndTheFieldDelimiterThatSplitTheFileConsistently)
{
    for (const DETECT_CASE& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const auto result = CDelimiterDetector::FromBytes(c.strBytes.data(), c.strBytes.size(), true);
        EXPECT_EQ(result.strFieldChoice, c.pszField);
        EXPECT_EQ(result.strFieldOther, c.pszOther);
        EXPECT_EQ(result.strRecordChoice, c.pszRecord);
        EXPECT_EQ(result.bFieldFound, c.bFieldFound);
        EXPECT_EQ(result.bRecordFound, c.bRecordFound);

        // From a stream: the same answer, and the stream is back where it was.
        CTempFile file(c.strBytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        const auto fromStream = CDelimiterDetector::FromStream(pFile);
        EXPECT_EQ(fromStream.strFieldChoice, c.pszField);
        EXPECT_EQ(fromStream.strFieldOther, c.pszOther);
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
    // The error number is kept in the result, so it is still there after fclose, which may change
    // errno itself.
    EXPECT_EQ(result.nReadErrno, EISDIR);
    EXPECT_EQ(result.strFieldChoice, "Comma");
    EXPECT_EQ(result.strRecordChoice, "CR/LF");
}

// Only the first 64 KiB count: a file whose line ends change after them keeps the first kind.
TEST(DelimiterDetector, LooksOnlyAtTheStartOfTheFile)
{
    std::string strBytes;
    // Lines of 5 bytes do not fill 65536 exactly: the loop stops at 13108 lines, 65540 bytes, so
    // the whole sample lies in this first part.
    while (strBytes.size() < CDelimiterDetector::SAMPLE_BYTES)
        strBytes += "a;b\r\n";
    const std::size_t nStart = strBytes.size();
    // The second part is three times as long, 32770 LF lines against 13108 CR LF ones, so a count
    // over the whole file would favour LF and the comma.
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
    // The size must exceed the sample, so that a line end added after the full string lies outside
    // it and only the tabs are there to judge by.
    while (wide.size() <= CDelimiterDetector::SAMPLE_BYTES)
        wide += "word\t";
    // In the row across the sample's end, the cut to SAMPLE_BYTES - 1 makes the CR the last byte
    // of the sample and the LF the first after it; judging by the sample alone would give CR. In
    // the quoted row the LF lies between quotes and is passed over for the CR LF. In the last row
    // the fallback comes with bRecordFound false.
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
        {"CR", wide + "x\ra\tb\r", "Tab", "CR", true},
        {"CR at the end", wide + "x\r", "Tab", "CR", true},
        {"a quote left open: the first line end inside it", wide + "\"x\ra\tb\r\nc\n", "Tab", "CR", true},
        {"no line end", wide + "x", "Tab", "CR/LF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The five bytes in front are no part of the case. A detector that went back to the start
        // of the file would sample them too, and the sample's end would no longer fall between CR
        // and LF.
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
