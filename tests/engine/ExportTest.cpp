// The export against the plain model: random settings, the known cases on every path, long
// fields and letters, and the general export against the one-pass export.
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"


#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PlainWindow.h"
#include "cases/ExportCases.h"
#include "engine/ExportBench.h"
#include "engine/ExpectSameAsModel.h"


namespace {

// ---- random cases ----

const char* const kNames[] = {"To:Name", "Date", "To:City", "Ignore", "Text", "Assitant",
                              "Nope", "date"};

std::string RandomBytes(std::mt19937& rng, std::size_t n)
{
    static const std::string alphabet = "abcxyz019 ,,,;;\t\t\r\n\r\n\"\"&<%|\f";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned pick = rng() % 100;
        if (pick < 3)
            out += static_cast<char>(0xe9);
        else if (pick < 5)
            out += pick == 3 ? "\xc3\xb6" : "\xd0\x94\x80";
        else if (pick < 6)
            out += '\0';
        else
            out += alphabet[rng() % alphabet.size()];
    }
    return out;
}

std::string RandomOther(std::mt19937& rng)
{
    static const char* const others[] = {"", "|", "\"", "\",\"", "ab", "a", "\r\n", ",\r",
                                          "\n", "&", "\xe9", "||", "x\"", "\r", ";;", "\t|",
                                          "aa", "aba", ",\"", "\n\r", "a\"b"};
    return others[rng() % std::size(others)];
}

SETUP RandomSetup(std::mt19937& rng, std::size_t nBytes)
{
    static const char* const fieldChoices[] = {"Comma", "Comma", "Semi-Colon", "CR/LF", "Tab",
                                               "Other", "Other", ""};
    // The last choice is "Other" left empty: no record delimiter, the general export.
    static const char* const recordChoices[] = {"CR/LF", "CR", "Page Break", "Semi-Colon",
                                                "Tab", "LF", "Other", "Other", "", "Other"};
    SETUP s;
    s.file = RandomBytes(rng, 1 + rng() % nBytes);
    s.fieldChoice = fieldChoices[rng() % std::size(fieldChoices)];
    const std::size_t nRecordChoice = rng() % std::size(recordChoices);
    s.recordChoice = recordChoices[nRecordChoice];
    s.fieldOther = RandomOther(rng);
    s.recordOther = nRecordChoice + 1 < std::size(recordChoices) ? RandomOther(rng) : "";
    static const char* const formats[] = {"ascii", "utf-8", "windows-1252"};
    s.format = CTextFormat::Available() ? formats[rng() % 3] : "ascii";
    const int nMaps = 1 + rng() % 6;
    for (int m = 0; m < nMaps; ++m)
        s.maps.emplace_back(rng() % 30, kNames[rng() % std::size(kNames)]);
    return s;
}

TEST(ExportAgainstModel, RandomFilesDelimitersAndMappings)
{
    std::mt19937 rng(20261215);
    for (int n = 0; n < 400; ++n)
        ExpectSameAsModel(RandomSetup(rng, 300), -1, n % 3 != 0);
}

// The csv and none quote rules and any line end, against the model's own byte-at-a-time
// reading of them: files dense in quotes, delimiters and line ends of every kind, through both
// exports, a run that counts its own records, and the preview of a few records read in small
// chunks. The toggle rule goes along under any line end.
TEST(ExportAgainstModel, QuoteRulesAndAnyLineEnd)
{
    struct DELIMS {
        const char *pszField, *pszFieldOther, *pszRecord, *pszRecordOther;
    };
    const DELIMS delims[] = {
        {"Comma", "", "CR/LF", ""}, {"Comma", "", "Any Line End", ""}, {"Tab", "", "LF", ""},
        {"Semi-Colon", "", "Any Line End", ""}, {"Other", ", ", "CR", ""}, {"Other", "ab", "Other", "xy"},
        {"Tab", "", "Tab", ""}, {"", "", "Any Line End", ""}, {"Comma", "", "", ""},
    };
    const char* const rules[] = {"csv", "none", "toggle"};
    std::mt19937 rng(30);
    for (int n = 0; n < 360; ++n) {
        const DELIMS& d = delims[rng() % std::size(delims)];
        SETUP s;
        s.fieldChoice = d.pszField;
        s.fieldOther = d.pszFieldOther;
        s.recordChoice = d.pszRecord;
        s.recordOther = d.pszRecordOther;
        s.quotes = rules[n % 3 == 2 && std::string(d.pszRecord) != "Any Line End" ? 0 : n % 3];
        const std::string alphabet = std::string("\"\"\"\",,;\t\r\n\r\nab xy&") + d.pszFieldOther + "\xe9";
        for (std::size_t i = 0, nBytes = n % 10 == 9 ? 5000 : 1 + rng() % 200; i < nBytes; ++i)
            s.file += alphabet[rng() % alphabet.size()];
        if (n % 7 == 0)
            s.file = "\"" + s.file;  // a quote that opens at the file's start
        const int nMaps = 1 + rng() % 4;
        for (int m = 0; m < nMaps; ++m)
            s.maps.emplace_back(1 + rng() % 6, kNames[rng() % std::size(kNames)]);
        ExpectSameAsModel(s, -1, n % 2 == 0, n % 4 != 3);
        if (n % 5 == 0)
            ExpectUnshownRunSameAsModel(s);
        if (n % 6 == 0)
            ExpectPreviewSameAsModel(s, 1 + static_cast<int>(rng() % 4), 1 + rng() % 7);
        if (HasFatalFailure())
            return;
    }
}

// Pairs whose record bounds depend on which record is current: a quote in the field
// delimiter, a field delimiter holding the record delimiter's first byte, equal delimiters,
// self-overlapping delimiters. Files are made of the delimiters' own bytes, so records and
// fields are many and short, with a few long lines.
TEST(ExportAgainstModel, PairsWhoseBoundsDependOnTheCurrentRecord)
{
    struct PAIR {
        const char *pszField, *pszFieldOther, *pszRecord, *pszRecordOther;
    };
    const PAIR pairs[] = {
        {"CR/LF", "", "LF", ""},          {"Other", "x\"", "CR/LF", ""},
        {"Other", ",\"", "LF", ""},       {"Tab", "", "Tab", ""},
        {"CR/LF", "", "CR/LF", ""},       {"Other", "aa", "Other", "aa"},
        {"Other", "a", "Other", "aa"},    {"Other", "ba", "Other", "aa"},
        {"Other", "\r", "CR/LF", ""},     {"Other", "b\n", "LF", ""},
        {"Other", "\"a", "Other", "a\"b"}, {"Other", ";a", "Other", "aba"},
        {"Other", "\n;", "Other", "x\"\n"},
    };
    std::mt19937 rng(12);
    for (const PAIR& pair : pairs) {
        const std::string alphabet = std::string(pair.pszFieldOther) + pair.pszRecordOther +
                                     "\r\n\r\n\n\"abab,;x&\xe9 ";
        for (int n = 0; n < 40; ++n) {
            SETUP s;
            s.fieldChoice = pair.pszField;
            s.fieldOther = pair.pszFieldOther;
            s.recordChoice = pair.pszRecord;
            s.recordOther = pair.pszRecordOther;
            if (n % 4 == 3) {
                // Long lines of many fields: later records lie on an earlier record's path.
                const auto delim = [](const char* pszChoice, const char* pszOther) {
                    const std::string choice = pszChoice;
                    return choice == "CR/LF" ? std::string("\r\n") : choice == "LF" ? std::string("\n")
                           : choice == "Tab" ? std::string("\t") : std::string(pszOther);
                };
                const std::string fd = delim(pair.pszField, pair.pszFieldOther);
                const std::string rd = delim(pair.pszRecord, pair.pszRecordOther);
                for (int line = 0, nLines = 1 + rng() % 4; line < nLines; ++line) {
                    for (int f = 0, nFields = rng() % 40; f < nFields; ++f)
                        s.file += std::string(rng() % 3, "xyz&\"q"[rng() % 6]) + fd;
                    s.file += line + 1 < nLines || rng() % 2 ? "w" + rd : "w";
                }
            } else {
                const std::size_t nBytes = n % 8 == 6 ? 3000 : 1 + rng() % 400;
                for (std::size_t i = 0; i < nBytes; ++i)
                    s.file += alphabet[rng() % alphabet.size()];
            }
            const int nMaps = 1 + rng() % 5;
            for (int m = 0; m < nMaps; ++m)
                s.maps.emplace_back(static_cast<int>(rng() % 16) - 2, kNames[rng() % std::size(kNames)]);
            ExpectSameAsModel(s, n % 5 == 4 ? static_cast<int>(rng() % 60) : -1);
        }
    }
}

// A line of thousands of fields under one record's walk: later records step along that walk's
// delimiters and the starts found ahead of them, beyond what either keeps.
TEST(ExportAgainstModel, ThousandsOfRecordsOnOneWalk)
{
    struct LONG_LINE {
        const char *pszField, *pszRecord, *pszDelim;
    };
    const LONG_LINE lines[] = {{"CR/LF", "LF", "\r\n"}, {"Tab", "Tab", "\t"}};
    for (const LONG_LINE& line : lines) {
        SETUP s;
        s.fieldChoice = line.pszField;
        s.recordChoice = line.pszRecord;
        s.file = "h\n";
        for (int f = 0; f < 2500; ++f)
            s.file += std::string(f % 7 == 0 ? "&\"y\n\"" : "x") + line.pszDelim;
        s.file += "w\nlast\r\nz\n";
        s.maps = {{2, "Text"}, {13, "Date"}, {1, "To:Name"}};
        ExpectSameAsModel(s);
    }
}

TEST(ExportAgainstModel, RandomCancels)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        SETUP s = RandomSetup(rng, 200);
        ExpectSameAsModel(s, rng() % 40, n % 3 != 0);
    }
}

TEST(ExportAgainstModel, LongFieldsAcrossReadChunks)
{
    std::mt19937 rng(99);
    for (int n = 0; n < 12; ++n) {
        SETUP s = RandomSetup(rng, 50);
        // Fields of 10 to 40 KiB with few delimiters inside them cross the 16 KiB chunks.
        std::string big;
        for (int f = 0; f < 4; ++f)
            big += std::string(10000 + rng() % 30000, "xq&\xe9"[rng() % 4]) + "\n,";
        s.file = RandomBytes(rng, 40) + "\r\n" + big + "\r\n" + RandomBytes(rng, 40);
        ExpectSameAsModel(s);
    }
}

TEST(ExportAgainstModel, LongFieldWithLettersToKeep)
{
    // Over 64 KiB of text with letters, rendered and written block by block.
    std::string big;
    for (int n = 0; big.size() < 200000; ++n)
        big += n % 5 == 0 ? "J\xc3\xb6rgen &" : n % 7 == 0 ? "\"q\r\n\n\"" : "abc ";
    for (const char* pszFormat : {"utf-8", "windows-1252"}) {
        if (!CTextFormat::Available())
            break;
        SETUP s{"h\r\nx\n" + big + "\r\n" + big + "\nz", "CR/LF", "", "LF", "", {{1, "Text"}, {2, "Text"}, {3, "Date"}}};
        s.format = pszFormat;
        ExpectSameAsModel(s);
    }
}

TEST(ExportAgainstModel, RecordLongerThanTheReadBuffer)
{
    // A record of over 1 MiB leaves the one-pass buffer; its texts are read back.
    SETUP s;
    s.file = "h1,h2\r\n" + std::string(700000, 'a') + "&," + std::string(600000, 'b') +
             ",\"q,\r\n\"z\r\nlast,x";
    s.maps = {{2, "Text"}, {1, "Text"}, {3, "Date"}};
    ExpectSameAsModel(s);
}

// The import read from a start byte: the bytes before it are never read, whatever they hold, and
// every walk, read back and count of both exports is taken from the start on.
TEST(ExportAgainstModel, ImportFromAStartByte)
{
    std::mt19937 rng(20261218);
    for (int n = 0; n < 150; ++n) {
        const SETUP s = RandomSetup(rng, 300);
        const std::string skipped = RandomBytes(rng, 1 + rng() % 100);
        ExpectSameAsModel(s, n % 4 == 0 ? static_cast<int>(rng() % 6) : -1, n % 2 == 0, true, skipped);
        // A run that shows no progress counts the records with its first one: cancelled within
        // that record, it leaves the count and the record label as a run that counted first.
        ExpectSameAsModel(s, n % 5, false, true, skipped);
    }
    SETUP s;
    s.file = std::string(700000, 'a') + "&," + std::string(600000, 'b') + ",\"q,\r\n\"z\r\nlast,x";
    s.maps = {{2, "Text"}, {1, "Text"}, {3, "Date"}};
    const std::string skipped = "\"h1,h2\r\n";  // an open quote: read, it would hide every record delimiter
    ExpectSameAsModel(s, -1, true, true, skipped);
    s.fieldChoice = "Other";
    s.fieldOther = ",\"";  // a quote in the field delimiter: the general export
    ExpectSameAsModel(s, -1, true, true, skipped);
}

// A long run of letters goes out as its plain form completes, across render blocks, the letters
// module's feeds and (at over 512 KiB) the one-pass buffer, in both exports: the document is the
// one whose field holds the whole run's plain form in ASCII, and the notices count what the whole
// run loses. The units are of a length that cuts characters at every block's end.
TEST(ExportLetters, LongRunsWriteWhatTheWholeRunGives)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU";
    const struct {
        const char* pszFormat;
        std::string unit;
        std::size_t nBytes;
    } cases[] = {
        // D, small tsu and ka (read together), an emoji (no plain form), a cut sequence
        {"utf-8", "\xd0\x94\xe3\x83\x83\xe3\x82\xab\xf0\x9f\x98\x80\xc3", 700000},
        // e, OE, ss, an undefined byte, the euro (no plain form), a no-break space
        {"windows-1252", "\xe9\x8c\xdf\x81\x80\xa0", 150000},
    };
    for (const auto& c : cases) {
        std::string run;
        while (run.size() < c.nBytes)
            run += c.unit;
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        CTextFormat::FromName(c.pszFormat, format);
        std::string plain;
        CTextFormat::LOSS loss;
        CTextFormat(format).AppendPlain(run, plain, loss);
        const auto file = [](const std::string& field) { return "h1,h2\r\nx,a" + field + "b,y\r\nlast,z\r\n"; };
        SETUP plainSetup{file(plain), "Comma", "", "CR/LF", "", {{2, "Text"}, {1, "To:Name"}}};
        CExportBench want(plainSetup, false);
        ASSERT_EQ(want.Export(), EXPORT_OK);
        SETUP s = plainSetup;
        s.file = file(run);
        s.format = c.pszFormat;
        for (bool bOnePass : {true, false}) {
            SCOPED_TRACE(std::string(c.pszFormat) + (bOnePass ? ", one-pass export" : ", general export"));
            CExportBench bench(s, false);
            bench.m_window.m_pConverter->AllowOnePass(bOnePass);
            ASSERT_EQ(bench.Export(), EXPORT_OK);
            EXPECT_TRUE(bench.Document() == want.Document());
            const IMPORT_NOTICES& notices = bench.m_window.m_pConverter->GetNotices();
            EXPECT_EQ(notices.loss.nBytes, loss.nBytes);
            EXPECT_EQ(notices.loss.nCharacters, loss.nCharacters);
            EXPECT_EQ(notices.nLossRecords, 1);
        }
    }
}

// ---- the cases the run is known by ----

// Every case through the preview of its first and last record (tiny and production reads) and
// through every export path.
TEST(ExportAgainstModel, KnownCases)
{
    for (const EXPORT_CASE& c : kExportCases) {
        SCOPED_TRACE(std::string(c.pszWhat) + (c.nGaps ? std::string(", not every path: ") + c.pszWhy : ""));
        const int nLast = ModelFor(c.setup).count;
        for (const int nCur : {1, nLast})
            for (const size_t nChunk : {size_t{3}, size_t{0}})
                ExpectPreviewSameAsModel(c.setup, nCur, nChunk);
        ExpectEveryExportPath(c.setup, c.nGaps);
    }
}

// A run that shows no progress and keeps no preview, as on the command line, leaves the record
// count to the export, on random settings as on the known cases.
TEST(ExportAgainstModel, RecordsCountedByTheRunItself)
{
    std::mt19937 rng(31);
    for (int n = 0; n < 150; ++n)
        ExpectUnshownRunSameAsModel(RandomSetup(rng, 200), n % 4 != 3);
}

TEST(ExportAgainstModel, CancelBeforeTheFirstMapping)
{
    SETUP s{"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}, {2, "Text"}}};
    ExpectSameAsModel(s, 0);
    // Under a new name the cancelled document stays; an existing file is left as it was.
    for (const bool bNew : {true, false}) {
        CExportBench bench(s);
        if (bNew)
            bench.NewOutput();
        EXPECT_EQ(bench.Export(0), EXPORT_CANCELLED);
        EXPECT_EQ(bench.m_window.m_pConverter->OldFileKept(), !bNew);
        if (bNew) {
            EXPECT_EQ(bench.Document(), "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n<BODY>");
        } else {
            EXPECT_TRUE(bench.KeptOldDocument());
        }
        EXPECT_EQ(bench.m_window.m_mapList.front()->m_nMapId, 0);  // never looked up
    }
}

TEST(Export, WorkedExampleDocument)
{
    SETUP s{"d1,n1,c1\r\nd2,n2,c2\r\n", "Comma", "", "CR/LF", "",
            {{2, "To:Name"}, {1, "Date"}, {3, "To:Name"}}};
    CExportBench bench(s);
    ASSERT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_EQ(bench.Document(),
              "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n"
              "<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\nn1 c1<BR>\r\n"
              "\r\n<META TYPE=\"date\" MAP=\"1\">\r\nd1<BR>\r\n</BODY>"
              "<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\nn2 c2<BR>\r\n"
              "\r\n<META TYPE=\"date\" MAP=\"1\">\r\nd2<BR>\r\n</BODY></HTML>\r\n");
    EXPECT_EQ(bench.m_progress, (std::vector<std::pair<int, std::string>>{{1, "1 of 2"}, {2, "2 of 2"}}));
}

TEST(Export, PacedRunWritesTheSameDocument)
{
    SETUP s{"", "Comma", "", "CR/LF", "", {{1, "Date"}, {2, "Text"}}};
    for (int i = 0; i < 5000; ++i)
        s.file += "a" + std::to_string(i) + ",b\r\n";
    CExportBench exact(s), paced(s);
    paced.m_window.m_pConverter->SetPacing(std::chrono::seconds(10));
    ASSERT_EQ(exact.Export(), EXPORT_OK);
    ASSERT_EQ(paced.Export(), EXPORT_OK);
    EXPECT_EQ(paced.Document(), exact.Document());
    EXPECT_EQ(exact.m_nTurns, 10000);
    EXPECT_LT(paced.m_nTurns, 10);
    ASSERT_FALSE(paced.m_progress.empty());
    EXPECT_EQ(paced.m_progress.back(), std::make_pair(5000, std::string("5000 of 5000")));
}

// A text that shows nothing is not written, but what it left out is counted, however long it
// is: past the length rendered at once, and past the bytes held in the read buffer.
TEST(ExportNotices, TextsThatShowNothingCountWhatTheyLeftOut)
{
    const struct {
        const char* pszWhat;
        std::string field;
        int64_t nNul, nBytes;
    } cases[] = {
        {"short NULs", std::string(100, '\0'), 100, 0},
        {"long NULs", std::string(70000, '\0'), 70000, 0},
        {"long high bytes, quoted", "\"" + std::string(70000, '\xe9') + "\"", 0, 70000},
        {"NULs beyond the buffer", std::string((3 << 20) + 5, '\0'), (3 << 20) + 5, 0},
    };
    for (const bool bOnePass : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(bOnePass ? "one pass, " : "general, ") + c.pszWhat);
            SETUP s{"a,b\r\n" + c.field + ",x\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{1, "To:Name"}, {2, "Date"}}};
            CExportBench bench(s, false);
            bench.m_window.m_pConverter->AllowOnePass(bOnePass);
            ASSERT_EQ(bench.Export(), EXPORT_OK);
            const IMPORT_NOTICES& notices = bench.m_window.m_pConverter->GetNotices();
            EXPECT_EQ(notices.loss.nNul, c.nNul);
            EXPECT_EQ(notices.loss.nBytes, c.nBytes);
            EXPECT_EQ(notices.nLossRecords, 1);
            EXPECT_EQ(notices.nFirstLossRecord, 2);
            EXPECT_NE(bench.Document().find("<BODY>\r\n<META TYPE=\"single\" MAP=\"5\">\r\n<BR>\r\n\r\n"
                                            "<META TYPE=\"date\" MAP=\"1\">\r\nx<BR>"),
                      std::string::npos);
        }
}

// Texts that hold the document's own tags are counted once per body that shows them, by
// either export, however long the field: a tag may straddle the pieces a long field is read in.
TEST(ExportNotices, FieldsHoldingDocumentTagsInBothExports)
{
    const std::string longText((3 << 20) + 7, 'x');
    const struct {
        const char* pszWhat;
        std::string first, second;
        MAPPINGS maps;
        int64_t nTagFields, nFirstRecord;
    } cases[] = {
        {"both fields, any case", "a</Html>", "<meta b", {{1, "To:Name"}, {2, "Date"}}, 2, 2},
        {"only in a field not mapped", "a", "b,<BR>", {{1, "To:Name"}, {2, "Date"}}, 0, 0},
        {"one field mapped twice", "<body>", "b", {{1, "To:Name"}, {1, "Date"}}, 1, 2},
        {"across a piece of a long field", std::string(65534, 'x') + "<bR>" + longText, "b",
         {{1, "To:Name"}, {2, "Date"}}, 1, 2},
        {"at the end of a long field", "b", longText + "</BODY>", {{1, "To:Name"}, {2, "Date"}}, 1, 2},
        {"a long field without one", longText + "<BOD", "Y>", {{1, "To:Name"}, {2, "Date"}}, 0, 0},
    };
    for (const bool bOnePass : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(bOnePass ? "one pass, " : "general, ") + c.pszWhat);
            SETUP s{"a,b\r\n" + c.first + "," + c.second + "\r\nc,d\r\n", "Comma", "", "CR/LF", "", c.maps};
            CExportBench bench(s, false);
            bench.m_window.m_pConverter->AllowOnePass(bOnePass);
            ASSERT_EQ(bench.Export(), EXPORT_OK);
            const IMPORT_NOTICES& notices = bench.m_window.m_pConverter->GetNotices();
            EXPECT_EQ(notices.nTagFields, c.nTagFields);
            EXPECT_EQ(notices.nFirstTagRecord, c.nFirstRecord);
        }
}



}  // namespace


// For the pairs the one-pass export takes, the general export must write the same document and
// tell the same notices: what the texts left out, in how many bodies, from which on. Records on
// one line are not among these pairs, so every text is rendered once per body it shows in.
TEST(GeneralExport, WritesAndNoticesWhatTheOnePassExportDoes)
{
    static const char* const fields[] = {"Comma", "Semi-Colon", "Tab"};
    static const char* const records[] = {"CR/LF", "LF", "Page Break", "CR"};
    static const char* const formats[] = {"ascii", "utf-8", "windows-1252"};
    std::mt19937 rng(20261216);
    for (int n = 0; n < 300; ++n) {
        SETUP s = RandomSetup(rng, n % 10 == 0 ? 3000 : 300);
        s.fieldChoice = fields[rng() % std::size(fields)];
        s.recordChoice = records[rng() % std::size(records)];
        if (CTextFormat::Available())
            s.format = formats[rng() % std::size(formats)];
        SCOPED_TRACE(Describe(s));
        CExportBench onePass(s, false), general(s, false);
        general.m_window.m_pConverter->AllowOnePass(false);
        ASSERT_EQ(general.Export(), onePass.Export());
        EXPECT_EQ(general.Document(), onePass.Document());
        const IMPORT_NOTICES& want = onePass.m_window.m_pConverter->GetNotices();
        const IMPORT_NOTICES& got = general.m_window.m_pConverter->GetNotices();
        EXPECT_EQ(got.loss.nBytes, want.loss.nBytes);
        EXPECT_EQ(got.loss.nCharacters, want.loss.nCharacters);
        EXPECT_EQ(got.loss.nNul, want.loss.nNul);
        EXPECT_EQ(got.nLossRecords, want.nLossRecords);
        EXPECT_EQ(got.nFirstLossRecord, want.nFirstLossRecord);
        EXPECT_EQ(got.nOpenQuoteRecord, want.nOpenQuoteRecord);
        EXPECT_EQ(got.nTagFields, want.nTagFields);
        EXPECT_EQ(got.nFirstTagRecord, want.nFirstTagRecord);
    }
}

// A cancel that waits (a signal caught by the command line) ends a run inside a long record at
// once, as that record's first turn would end it: its body begun and empty. The turns here never
// cancel, so a run that read the record to its end would complete. A window that keeps its
// preview is not asked: the preview after a cancel needs the whole record.
