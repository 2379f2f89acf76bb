#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DocumentWriter.h"
#include "OutputName.h"
#include "PlainWindow.h"
#include "engine/MadeStream.h"
#include "engine/TempFile.h"
#include "model/ExpectWindowMatchesModel.h"
#include "model/ReferenceExport.h"

namespace {

using MAPPINGS = std::vector<std::pair<int, std::string>>;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The files a run may have left beside strPath while it wrote a replacement: ".name.*".
std::vector<std::string> FilesBeside(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    const std::string strPrefix = "." + strPath.substr(nSlash + 1) + ".";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(strPath.substr(0, nSlash)))
        if (entry.path().filename().string().rfind(strPrefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

mode_t ModeOf(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One export setting: the file, the four delimiter texts and the mapping list.
struct SETUP {
    std::string file;
    std::string fieldChoice = "Comma", fieldOther, recordChoice = "CR/LF", recordOther;
    MAPPINGS maps;
    std::string format = "ascii";
};

std::string Describe(const SETUP& s)
{
    std::ostringstream out;
    out << "field '" << s.fieldChoice << "' other '" << s.fieldOther << "', record '"
        << s.recordChoice << "' other '" << s.recordOther << "', format " << s.format << ", maps";
    for (const auto& [field, name] : s.maps)
        out << " " << field << "=" << name;
    out << ", file of " << s.file.size() << " bytes";
    if (s.file.size() < 200)
        out << ": '" << s.file << "'";
    return out.str();
}

// A plain window whose refresh can be followed by a test's own step, such as handing the
// converter a stream that fails part-way.
class CHookedWindow : public CPlainWindow {
public:
    void Refresh() override
    {
        CPlainWindow::Refresh();
        if (m_afterRefresh)
            m_afterRefresh();
    }
    std::function<void()> m_afterRefresh;
};

// The engine side: a window refreshed on the file as the Convert command does before it runs.
class CExportBench {
public:
    explicit CExportBench(const SETUP& setup, bool bShowProgress = true) : m_import(setup.file)
    {
        m_window.m_strImportPath = m_import.Path();
        m_window.m_strExportPath = m_output.Path();
        m_window.m_strFieldDelim = setup.fieldChoice;
        m_window.m_strFieldOther = setup.fieldOther;
        m_window.m_strRecordDelim = setup.recordChoice;
        m_window.m_strRecordOther = setup.recordOther;
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        CTextFormat::FromName(setup.format, format);
        m_window.m_pConverter->SetTextFormat(format);
        for (const auto& [field, name] : setup.maps) {
            auto pMap = std::make_unique<CFieldMap>();
            pMap->m_nField = field;
            pMap->m_strName = name;
            m_window.m_pConverter->AddMapping(std::move(pMap));
        }
        if (bShowProgress)
            m_window.m_onProgress = [this](int nPos, const std::string& text) {
                m_progress.emplace_back(nPos, text);
            };
        m_window.m_onTurn = [this] {
            if (m_duringTurn)
                m_duringTurn(m_nTurns);
            return m_nTurns++ == m_nCancelTurn;
        };
        m_window.Refresh();
    }

    int Export(int nCancelTurn = -1)
    {
        m_nCancelTurn = nCancelTurn;
        return m_window.m_pConverter->Export();
    }
    std::string Document() const { return ReadFile(m_output.Path()); }
    // After a failed run: the output holds what it held before, and nothing new is beside it.
    bool KeptOldDocument() const { return Document() == OLD_DOCUMENT && FilesBeside(m_output.Path()).empty(); }

    static constexpr const char* OLD_DOCUMENT = "an older document\n";
    CTempFile m_import;
    CTempFile m_output{OLD_DOCUMENT};  // a name typed over an existing file
    CHookedWindow m_window;
    std::function<void(int)> m_duringTurn;  // runs at each turn, given its number
    std::vector<std::pair<int, std::string>> m_progress;
    int m_nTurns = 0;
    int m_nCancelTurn = -1;
};

// The oracle side: the plain model with the same settings, refreshed once.
CReferenceScan ModelFor(const SETUP& setup)
{
    CReferenceScan scan;
    scan.fieldChoice = setup.fieldChoice;
    scan.fieldOther = setup.fieldOther;
    scan.recordChoice = setup.recordChoice;
    scan.recordOther = setup.recordOther;
    scan.format = setup.format;
    for (const auto& [field, name] : setup.maps)
        scan.AddMapping(field, name);
    scan.Refresh(setup.file);
    return scan;
}

// Runs both, cancelled at the same turn, and compares everything the run leaves behind. A
// window that shows no progress gets no reports (and the run may count records as it goes).
void ExpectSameAsModel(const SETUP& setup, int nCancelTurn = -1, bool bShowProgress = true)
{
    SCOPED_TRACE(Describe(setup) + ", cancel at turn " + std::to_string(nCancelTurn) +
                 (bShowProgress ? "" : ", no progress shown"));
    CReferenceScan model = ModelFor(setup);
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, setup.file, nCancelTurn);

    CExportBench bench(setup, bShowProgress);
    const int nResult = bench.Export(nCancelTurn);
    ASSERT_EQ(nResult, expected.result) << bench.m_window.m_pConverter->GetLastError();
    const std::string doc = bench.Document();
    ASSERT_EQ(doc.size(), expected.document.size());
    ASSERT_EQ(doc, expected.document);
    if (bShowProgress) {
        EXPECT_EQ(bench.m_progress, expected.progress);
    }
    EXPECT_EQ(bench.m_nTurns, expected.turns);

    ExpectWindowMatchesModel(bench.m_window, model);
}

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
    static const char* const recordChoices[] = {"CR/LF", "CR", "Page Break", "Semi-Colon",
                                                "Tab", "LF", "Other", "Other", ""};
    SETUP s;
    s.file = RandomBytes(rng, 1 + rng() % nBytes);
    s.fieldChoice = fieldChoices[rng() % std::size(fieldChoices)];
    s.recordChoice = recordChoices[rng() % std::size(recordChoices)];
    s.fieldOther = RandomOther(rng);
    s.recordOther = RandomOther(rng);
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

struct MODEL_CASE {
    const char* pszWhat;
    SETUP setup;
};

const MODEL_CASE kModelCases[] = {
    {"one mapping, three records", {"a,b\r\nc,d\r\ne,f\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}}},
    {"two fields to one name", {"a,b\r\n,d\r\n,\r\n", "Comma", "", "CR/LF", "", {{1, "To:Name"}, {2, "To:Name"}}}},
    {"field 20 of 25", {std::string(48, ',') + "\r\nx\r\n", "Comma", "", "CR/LF", "", {{20, "Date"}}}},
    {"field 16 of 15", {std::string(14, 'a') + "\r\n", "Comma", "", "CR/LF", "", {{16, "Date"}, {2, "Text"}}}},
    {"mapping beyond the last field", {"a,b\r\nc", "Comma", "", "CR/LF", "", {{9, "Date"}}}},
    {"city, name, city", {"1,2,3\r\n4,5,6", "Comma", "", "CR/LF", "", {{3, "To:City"}, {1, "To:Name"}, {2, "To:City"}}}},
    {"Ignore is written", {"a,b", "Comma", "", "CR/LF", "", {{1, "Ignore"}}}},
    {"text with LF, percent and angle", {"a\nb%s<i>,c\r\n", "Comma", "", "CR/LF", "", {{1, "Text"}}}},
    {"field number 0", {"a,b\r\n", "Comma", "", "CR/LF", "", {{0, "Text"}, {1, "Date"}}}},
    {"negative field number", {"a,b,c\r\nd,e\r\n", "Comma", "", "CR/LF", "", {{-3, "Text"}, {2, "Date"}, {-20, "Text"}}}},
    {"same delimiter both ways", {"a\r\nb\r\nc", "CR/LF", "", "CR/LF", "", {{2, "Text"}, {3, "Date"}}}},
    {"same delimiter, field longer than the preview keeps",
     {"a\tb" + std::string(20000, '&') + "\tc", "Tab", "", "Tab", "", {{2, "Text"}, {3, "Date"}}}},
    {"quoted CSV delimiter", {"\"a\",\"b\"\r\n\"c\",\"d\"\r\n", "Other", "\",\"", "CR/LF", "", {{2, "Text"}, {1, "Date"}}}},
    {"field delimiter holds the record's first byte", {"a\rb\r\nc\rd\r\n", "Other", "\r", "CR/LF", "", {{2, "Text"}}}},
    {"unknown name", {"a,b", "Comma", "", "CR/LF", "", {{1, "Nope"}, {2, "Date"}}}},
    {"record delimiter ends the file", {"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{3, "Text"}, {2, "Date"}}}},
    {"thirteen fields", {"1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n1,2", "Comma", "", "CR/LF", "", {{14, "Text"}, {1, "Date"}}}},
    // Every '&' becomes five bytes: a render block's text fills more than a quarter MiB.
    {"one pass, ampersands longer than a render block",
     {"a," + std::string(70000, '&') + ",b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{2, "Text"}, {3, "Date"}}}},
    {"general, ampersands longer than a render block",
     {"a,\"" + std::string(70000, '&') + ",\"b\r\nc,\"d\r\n", "Other", ",\"", "CR/LF", "", {{2, "Text"}, {3, "Date"}}}},
    {"long records, short texts near each other",
     {std::string(20000, 'q') + "\r\nb&\r\n\"c\r\n\"\r\nx\nd\r\n" + std::string(20000, 'q') + "\r\ne\n", "CR/LF", "", "LF", "",
      {{2, "Text"}, {3, "Date"}, {2, "To:Name"}}}},
};

TEST(ExportAgainstModel, KnownCases)
{
    for (const MODEL_CASE& c : kModelCases) {
        SCOPED_TRACE(c.pszWhat);
        ExpectSameAsModel(c.setup);
    }
}

// A run that shows no progress and keeps no preview, as on the command line, leaves the record
// count to the export: the count, the document and a quote left open at the file's end are those
// of the count made before the run.
TEST(ExportAgainstModel, RecordsCountedByTheRunItself)
{
    const MODEL_CASE known[] = {
        {"quote open at the end", {"a\r\nb\nc\r\n\"d\ne", "CR/LF", "", "LF", "", {{1, "Text"}, {2, "Date"}}}},
        {"quote closed", {"a\r\nb\nc\r\n\"d\"\ne\n", "CR/LF", "", "LF", "", {{2, "Text"}}}},
        {"quote inside the first record only", {"\"a\n\"\r\nb\nc", "CR/LF", "", "LF", "", {{1, "Text"}}}},
        {"quoted CSV delimiter", {"\"x\",\"y\r\n\"z\r\n\"q", "Other", "\",\"", "CR/LF", "", {{2, "Text"}}}},
        {"equal delimiters", {"a\tb\t\"c\td", "Tab", "", "Tab", "", {{1, "Text"}, {3, "Date"}}}},
        {"two-byte record delimiter", {"aXb\"aaXc\"aa\"d", "Other", "X", "Other", "aa", {{1, "Text"}}}},
    };
    std::vector<MODEL_CASE> cases(std::begin(known), std::end(known));
    std::mt19937 rng(31);
    for (int n = 0; n < 150; ++n)
        cases.push_back({"random", RandomSetup(rng, 200)});
    for (const MODEL_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.pszWhat) + ": " + Describe(c.setup));
        CReferenceScan model = ModelFor(c.setup);
        const bool bOpenQuote = model.openQuote;
        const CReferenceExport::RESULT expected = CReferenceExport::Run(model, c.setup.file);
        CExportBench counted(c.setup), bench(c.setup, false);
        counted.m_window.m_bKeepsPreview = false;
        bench.m_window.m_bKeepsPreview = false;
        ASSERT_EQ(counted.Export(), EXPORT_OK);
        ASSERT_EQ(bench.Export(), EXPORT_OK);
        EXPECT_EQ(bench.Document(), expected.document);
        EXPECT_EQ(bench.m_window.m_nRecordCount, counted.m_window.m_nRecordCount);
        const int64_t nOpenQuoteRecord = bench.m_window.m_pConverter->GetNotices().nOpenQuoteRecord;
        EXPECT_EQ(nOpenQuoteRecord, counted.m_window.m_pConverter->GetNotices().nOpenQuoteRecord);
        EXPECT_EQ(nOpenQuoteRecord != 0, bOpenQuote);
    }
}

TEST(ExportAgainstModel, CancelBeforeTheFirstMapping)
{
    SETUP s{"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}, {2, "Text"}}};
    ExpectSameAsModel(s, 0);
    CExportBench bench(s);
    EXPECT_EQ(bench.Export(0), EXPORT_CANCELLED);
    EXPECT_EQ(bench.Document(), "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n<BODY>");
    EXPECT_EQ(bench.m_window.m_mapList.front()->m_nMapId, 0);  // never looked up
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

// ---- failures ----

TEST(ExportFailure, EmptyMappingListOpensNothing)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {}};
    CExportBench bench(s);
    std::remove(bench.m_output.Path().c_str());
    bench.m_window.m_nCurRecord = 5;
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "no field is mapped for '" + bench.m_import.Path() + "'");
    EXPECT_FALSE(Exists(bench.m_output.Path()));
    EXPECT_EQ(bench.m_window.m_nCurRecord, 5);
}

TEST(ExportFailure, ImportFileGoneOrEmpty)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string path = bench.m_import.Path();
    bench.m_import.Write("");
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "import file '" + path + "' is empty");
    std::remove(path.c_str());
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "cannot open import file '" + path + "': No such file or directory");
    const struct {
        std::string path, error;
    } others[] = {{"/tmp", "cannot open import file '/tmp': Is a directory"},
                  {"", "cannot open import file '': no path given"}};
    for (const auto& c : others) {
        bench.m_window.m_strImportPath = c.path;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED) << c.path;
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), c.error);
    }
}

TEST(ExportFailure, OutputThatCannotBeOpened)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    bench.m_window.m_strExportPath = "/nonexistent-dir/out.qf";
    bench.m_window.m_nCurRecord = 1;
    EXPECT_EQ(bench.Export(), EXPORT_FAILED);
    EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
              "cannot open output '/nonexistent-dir/out.qf': No such file or directory");
}

TEST(ExportFailure, WriteErrorIsReported)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    for (int i = 0; i < 3; ++i) {
        CExportBench bench(s);
        bench.m_window.m_strExportPath = "/dev/full";
        EXPECT_EQ(bench.Export(i == 2 ? 0 : -1), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "write error on '/dev/full': No space left on device");
        s.recordChoice = "Other";  // the second round takes the general path
        s.recordOther = ",";
    }
}

TEST(ExportFailure, OutputNamingTheImportFile)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string path = bench.m_import.Path();
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string hard = path + ".hard", soft = path + ".soft";
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), soft.c_str()), 0);
    for (const std::string& out : {path, dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/" + name, hard, soft}) {
        SCOPED_TRACE(out);
        bench.m_window.m_strExportPath = out;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(), "output '" + out + "' is the import file");
        EXPECT_EQ(ReadFile(path), "a,b\r\n");
    }
    std::remove(hard.c_str());
    std::remove(soft.c_str());
}

TEST(ExportOutput, DerivedNameCutsTheFileNameAtItsFirstDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a.b/list.txt", "/home/a.b/list.qf"},
        {"/home/a.b/list", "/home/a.b/list.qf"},
        {"list.tar.gz", "list.qf"},
        {"dir.x/", "dir.x/.qf"},
        {"/tmp/.hidden", "/tmp/.qf"},
        {"", ".qf"},
    };
    for (const auto& [import, expected] : cases)
        EXPECT_EQ(COutputName::DeriveBase(import), expected) << import;
}

// The window's typed name never waits for a FIFO's reader; a file is created or cut as "wb",
// but not while another run writes it.
TEST(ExportOutput, ATypedNameOpensWithoutWaitingForAReader)
{
    const CTempFile file("old text");
    const std::string strFifo = file.Path() + ".fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);

    FILE* pOut = COutputName::OpenTyped(file.Path(), false);
    ASSERT_NE(pOut, nullptr);
    std::fputs("first run", pOut);
    std::fflush(pOut);
    for (const bool bWait : {false, true}) {
        errno = 0;
        EXPECT_EQ(COutputName::OpenTyped(file.Path(), bWait), nullptr) << bWait;
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_EQ(ReadFile(file.Path()), "first run");
    std::fclose(pOut);

    std::string strDerived;
    pOut = COutputName::CreateDerived(file.Path() + "-derived.csv", strDerived);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(COutputName::OpenTyped(strDerived, true), nullptr) << "a derived document is locked too";
    EXPECT_EQ(errno, EWOULDBLOCK);
    std::fclose(pOut);
    std::remove(strDerived.c_str());

    pOut = COutputName::OpenTyped(file.Path(), true);
    ASSERT_NE(pOut, nullptr);
    std::fclose(pOut);
    EXPECT_EQ(ReadFile(file.Path()), "");

    errno = 0;
    EXPECT_EQ(COutputName::OpenTyped(strFifo, false), nullptr);
    EXPECT_EQ(errno, ENXIO);

    const int fdRead = ::open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);
    pOut = COutputName::OpenTyped(strFifo, false);
    ASSERT_NE(pOut, nullptr);
    std::fputs("doc", pOut);
    std::fclose(pOut);
    char text[8] = {};
    EXPECT_EQ(::read(fdRead, text, sizeof text), 3);
    EXPECT_STREQ(text, "doc");
    ::close(fdRead);
    ::unlink(strFifo.c_str());
}

// A run whose document was removed or replaced under its name fails; one written through a
// link to its file is complete.
TEST(ExportOutput, ADocumentNoLongerUnderItsNameFailsTheRun)
{
    SETUP s{"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    const struct {
        const char* pszWhat;
        void (*change)(const std::string& strPath);
    } cases[] = {
        {"removed", [](const std::string& strPath) { std::remove(strPath.c_str()); }},
        {"replaced", [](const std::string& strPath) {
             std::ofstream(strPath + ".new") << "x";
             std::rename((strPath + ".new").c_str(), strPath.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CExportBench bench(s);
        const std::string strOut = bench.m_output.Path();
        bench.m_duringTurn = [&](int nTurn) {
            if (nTurn == 1)
                c.change(strOut);
        };
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "output '" + strOut + "' was removed or replaced during the conversion");
    }
    CExportBench linked(s);
    const std::string strLink = linked.m_output.Path() + ".link";
    ASSERT_EQ(::symlink(linked.m_output.Path().c_str(), strLink.c_str()), 0);
    linked.m_window.m_strExportPath = strLink;
    EXPECT_EQ(linked.Export(), EXPORT_OK) << linked.m_window.m_pConverter->GetLastError();
    EXPECT_NE(linked.Document().find("</HTML>"), std::string::npos);
    std::remove(strLink.c_str());
}

// Memory that runs out at the opening refresh or part way through either export fails the run
// with a message, and the file under the name is left as it was.
TEST(ExportOutput, MemoryRunningOutFailsTheRunAndKeepsTheOldFile)
{
    const SETUP pairs[] = {
        {"a,b\r\nc,d\r\ne,f\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}, {2, "Time"}}},
        {"a,\"b\r\nc,\"d\r\n", "Other", ",\"", "CR/LF", "", {{1, "Date"}, {2, "Time"}}},  // general export
    };
    for (const SETUP& s : pairs) {
        for (const int nTurn : {-1, 0, 3}) {  // -1: at the export's own refresh
            SCOPED_TRACE(s.fieldChoice + " at turn " + std::to_string(nTurn));
            CExportBench bench(s);
            bool bRunning = false;
            bench.m_window.m_afterRefresh = [&] {
                if (nTurn < 0 && !std::exchange(bRunning, true))
                    throw std::bad_alloc();
            };
            bench.m_duringTurn = [&](int n) {
                if (n == nTurn)
                    throw std::bad_alloc();
            };
            EXPECT_EQ(bench.Export(), EXPORT_FAILED);
            EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                      "out of memory converting '" + bench.m_import.Path() + "'");
            EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
        }
    }
}

TEST(ExportOutput, DerivedNameSkipsTakenNames)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string base = bench.m_import.Path() + ".qf";  // the temporary name has no dot
    bench.m_window.m_strExportPath = "ab";                   // under 3 characters: derived
    CTempFile taken0;
    ASSERT_EQ(std::rename(taken0.Path().c_str(), base.c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (base + "0").c_str()), 0);
    ASSERT_EQ(::chmod(base.c_str(), 0), 0);
    ASSERT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_EQ(bench.m_window.m_pConverter->GetOutputPath(), base + "1");
    EXPECT_NE(ReadFile(base + "1").find("<BODY>"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(base.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);  // the unreadable file was not truncated or written
    for (const std::string& p : {base, base + "0", base + "1"})
        std::remove(p.c_str());
}

// ---- the run's input ----

// The two export paths: comma fields are read in one pass, the field delimiter Other ",\""
// takes the general path.
struct PATH_CASE {
    const char* pszWhat;
    const char* pszFieldChoice;
    const char* pszFieldOther;
};
const PATH_CASE kPaths[] = {{"one pass", "Comma", ""}, {"general", "Other", ",\""}};

std::string Letters(int nRecords)
{
    std::string file;
    for (int i = 0; i < nRecords; ++i)
        file += "name" + std::to_string(i) + ",street " + std::to_string(i) + ",2024-01-02\r\n";
    return file;
}

TEST(ExportInput, ReadErrorFailsEveryPathAndKeepsTheOldFile)
{
    for (const PATH_CASE& path : kPaths) {
        SCOPED_TRACE(path.pszWhat);
        SETUP s{Letters(3000), path.pszFieldChoice, path.pszFieldOther, "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
        CExportBench bench(s);
        CDelimitedConverter& converter = *bench.m_window.m_pConverter;
        // From the run's opening refresh on, the stream fails with EIO half-way through the file.
        bench.m_window.m_afterRefresh = [&] {
            if (!converter.IsExporting())
                converter.SetImportFile(MADE_STREAM::Open({s.file, s.file.size(), s.file.size() / 2}));
        };
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(converter.GetLastError(), "read error on '" + bench.m_import.Path() + "': Input/output error");
        EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
    }
}

TEST(ExportInput, ReadErrorInThePreviewIsReported)
{
    const std::string file = Letters(100);
    CPlainWindow window;
    window.m_strImportPath = "/data/letters.csv";
    window.m_strFieldDelim = "Comma";
    window.m_strRecordDelim = "CR/LF";
    window.m_nCurRecord = 100;
    window.m_nRecordCount = 100;
    CDelimitedConverter& converter = *window.m_pConverter;
    converter.SetImportFile(MADE_STREAM::Open({file, file.size(), file.size() / 2}));
    converter.LoadPreview();
    EXPECT_TRUE(converter.ScanFailed());
    EXPECT_EQ(converter.GetLastError(), "read error on '/data/letters.csv': Input/output error");

    converter.SetImportFile(MADE_STREAM::Open({file, file.size()}));
    converter.LoadPreview();
    EXPECT_FALSE(converter.ScanFailed());
    EXPECT_EQ(window.m_nRecordCount, 100);
}

// The run reads the file it opened, on every path: a file renamed or replaced under its name
// during the run changes nothing in the document; one emptied or grown fails the run. The file is larger
// than the runs read at once, so reading goes on after the change.
TEST(ExportInput, RunKeepsReadingTheFileItOpened)
{
    const std::string file = Letters(60000);
    const struct {
        const char* pszWhat;
        void (*change)(const std::string& path);
        bool bFails;
    } cases[] = {
        {"renamed", [](const std::string& p) { std::rename(p.c_str(), (p + ".moved").c_str()); }, false},
        {"replaced", [](const std::string& p) {
             std::rename(p.c_str(), (p + ".moved").c_str());
             std::ofstream(p, std::ios::binary) << Letters(10);
         }, false},
        {"emptied", [](const std::string& p) { ::truncate(p.c_str(), 0); }, true},
        {"grown", [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "x,y\r\n"; }, true},
    };
    for (const PATH_CASE& path : kPaths) {
        SETUP s{file, path.pszFieldChoice, path.pszFieldOther, "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
        CExportBench untouched(s);
        ASSERT_EQ(untouched.Export(), EXPORT_OK);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path.pszWhat) + ", " + c.pszWhat);
            CExportBench bench(s);
            const std::string importPath = bench.m_import.Path();
            bench.m_duringTurn = [&](int nTurn) {
                if (nTurn == 1)
                    c.change(importPath);
            };
            if (c.bFails) {
                EXPECT_EQ(bench.Export(), EXPORT_FAILED);
                EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                          "import file '" + importPath + "' changed during the conversion");
                EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
            } else {
                EXPECT_EQ(bench.Export(), EXPORT_OK) << bench.m_window.m_pConverter->GetLastError();
                EXPECT_EQ(bench.Document(), untouched.Document());
            }
            std::remove((importPath + ".moved").c_str());
        }
    }
}

TEST(ExportInput, ImportFileCutDuringTheRunFailsIt)
{
    for (const PATH_CASE& path : kPaths) {
        // Both paths read up to 1 MiB at a time: the file is larger, so the cut lies ahead.
        const std::string file = Letters(120000);
        for (const std::size_t nCutTo : {file.size() / 2, std::size_t{0}}) {
            SCOPED_TRACE(std::string(path.pszWhat) + ", cut to " + std::to_string(nCutTo));
            SETUP s{file, path.pszFieldChoice, path.pszFieldOther, "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
            CExportBench bench(s);
            bench.m_duringTurn = [&](int nTurn) {
                if (nTurn == 10) {
                    ASSERT_EQ(::truncate(bench.m_import.Path().c_str(), static_cast<off_t>(nCutTo)), 0);
                }
            };
            EXPECT_EQ(bench.Export(), EXPORT_FAILED);
            EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                      "import file '" + bench.m_import.Path() + "' changed during the conversion");
            EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
        }
    }
}

TEST(ExportInput, NothingInTheWindowChangesTheRunsInput)
{
    // Whatever a window handler does during a turn, the run keeps its stream, delimiters and
    // mapping list: the document is the one an untouched run writes.
    for (const PATH_CASE& path : kPaths) {
        SCOPED_TRACE(path.pszWhat);
        SETUP s{Letters(50), path.pszFieldChoice, path.pszFieldOther, "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
        CExportBench untouched(s), meddled(s);
        ASSERT_EQ(untouched.Export(), EXPORT_OK);
        CHookedWindow& window = meddled.m_window;
        meddled.m_duringTurn = [&](int) {
            window.m_strFieldDelim = "Tab";
            window.m_strRecordDelim = "Semi-Colon";
            window.m_grid.m_rows[1].strName = "Date";
            window.m_pConverter->CollectMappings();
            auto pMap = std::make_unique<CFieldMap>();
            pMap->m_nField = 2;
            pMap->m_strName = "Text";
            window.m_pConverter->AddMapping(std::move(pMap));
            window.Refresh();  // reopens the file and hands the converter a new stream
        };
        EXPECT_EQ(meddled.Export(), EXPORT_OK) << meddled.m_window.m_pConverter->GetLastError();
        EXPECT_EQ(meddled.Document(), untouched.Document());
    }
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

TEST(ExportOutput, DerivedNameIsNeverOpenedThroughALink)
{
    SETUP s{"a,b\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}};
    CExportBench bench(s);
    const std::string base = bench.m_import.Path() + ".qf";
    bench.m_window.m_strExportPath = "";
    CTempFile mine("mine");
    ASSERT_EQ(::symlink(mine.Path().c_str(), base.c_str()), 0);
    ASSERT_EQ(bench.Export(), EXPORT_OK);
    EXPECT_EQ(bench.m_window.m_pConverter->GetOutputPath(), base + "0");
    EXPECT_EQ(ReadFile(mine.Path()), "mine");
    for (const std::string& p : {base, base + "0"})
        std::remove(p.c_str());
}

// The ways a typed name leads to a file: the file itself, a symbolic or a hard link to it, a
// name with nothing under it, a link to nothing.
enum class NAME_KIND { FILE, SYMLINK, HARDLINK, NEW, DANGLING };

// Makes strTarget's name of the kind; returns the name to type.
std::string NameFor(NAME_KIND kind, const std::string& strTarget)
{
    switch (kind) {
    case NAME_KIND::FILE:
        return strTarget;
    case NAME_KIND::SYMLINK:
        EXPECT_EQ(::symlink(strTarget.c_str(), (strTarget + ".link").c_str()), 0);
        return strTarget + ".link";
    case NAME_KIND::HARDLINK:
        EXPECT_EQ(::link(strTarget.c_str(), (strTarget + ".hard").c_str()), 0);
        return strTarget + ".hard";
    case NAME_KIND::NEW:
        return strTarget + ".new";
    case NAME_KIND::DANGLING:
        EXPECT_EQ(::symlink((strTarget + ".nowhere").c_str(), (strTarget + ".dangling").c_str()), 0);
        return strTarget + ".dangling";
    }
    return strTarget;
}

bool IsLink(const std::string& strPath)
{
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A run that fails part-way leaves whatever the name leads to as it was: an existing file keeps
// its bytes and mode (under both names of a hard link), a link stays a link, and what the run
// created is removed.
TEST(ExportOutput, AFailedRunLeavesWhatTheNameLeadsToAsItWas)
{
    const SETUP s{Letters(3000), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    const NAME_KIND kinds[] = {NAME_KIND::FILE, NAME_KIND::SYMLINK, NAME_KIND::HARDLINK, NAME_KIND::NEW,
                               NAME_KIND::DANGLING};
    for (const NAME_KIND kind : kinds)
        for (const bool bReadError : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (bReadError ? ", read error" : ", out of memory"));
            CExportBench bench(s);
            CDelimitedConverter& converter = *bench.m_window.m_pConverter;
            const std::string strTarget = bench.m_output.Path();
            ASSERT_EQ(::chmod(strTarget.c_str(), 0640), 0);
            const std::string strName = NameFor(kind, strTarget);
            bench.m_window.m_strExportPath = strName;
            bench.m_window.m_afterRefresh = [&] {
                if (bReadError && !converter.IsExporting())
                    converter.SetImportFile(MADE_STREAM::Open({s.file, s.file.size(), s.file.size() / 2}));
            };
            bench.m_duringTurn = [&](int nTurn) {
                if (!bReadError && nTurn == 100)
                    throw std::bad_alloc();
            };
            EXPECT_EQ(bench.Export(), EXPORT_FAILED);
            EXPECT_EQ(converter.GetLastError(), bReadError ? "read error on '" + bench.m_import.Path() + "': Input/output error"
                                                           : "out of memory converting '" + bench.m_import.Path() + "'");
            EXPECT_TRUE(bench.KeptOldDocument()) << bench.Document().substr(0, 100);
            EXPECT_EQ(ModeOf(strTarget), 0640u);
            EXPECT_TRUE(FilesBeside(strName).empty());
            if (kind == NAME_KIND::HARDLINK) {
                EXPECT_EQ(ReadFile(strName), CExportBench::OLD_DOCUMENT);
            }
            if (kind == NAME_KIND::SYMLINK || kind == NAME_KIND::DANGLING) {
                EXPECT_TRUE(IsLink(strName));
            }
            if (kind == NAME_KIND::NEW) {
                EXPECT_FALSE(Exists(strName));
            }
            if (kind == NAME_KIND::DANGLING) {
                EXPECT_FALSE(Exists(strTarget + ".nowhere"));
            }
            if (strName != strTarget)
                std::remove(strName.c_str());
        }
}

// A complete or cancelled run replaces the file the name leads to with a new one that takes its
// mode (and owner and group, where the process may set them); a symbolic link stays a link, the
// other name of a hard link keeps the old file.
TEST(ExportOutput, AKeptRunReplacesTheFileTheNameLeadsTo)
{
    const SETUP s{Letters(20), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    const bool bRoot = ::geteuid() == 0;
    for (const NAME_KIND kind : {NAME_KIND::FILE, NAME_KIND::SYMLINK, NAME_KIND::HARDLINK, NAME_KIND::DANGLING})
        for (const bool bCancel : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (bCancel ? ", cancelled" : ", complete"));
            CExportBench bench(s);
            const std::string strOld = bench.m_output.Path();
            ASSERT_EQ(::chmod(strOld.c_str(), 0604), 0);
            if (bRoot) {
                ASSERT_EQ(::chown(strOld.c_str(), 1234, 5678), 0);
            }
            struct stat before {};
            ASSERT_EQ(::stat(strOld.c_str(), &before), 0);
            const std::string strName = NameFor(kind, strOld);
            bench.m_window.m_strExportPath = strName;
            EXPECT_EQ(bench.Export(bCancel ? 7 : -1), bCancel ? EXPORT_CANCELLED : EXPORT_OK)
                << bench.m_window.m_pConverter->GetLastError();

            // The file written: the one the link leads to, or the hard link's own name.
            const std::string strWritten = kind == NAME_KIND::HARDLINK   ? strName
                                           : kind == NAME_KIND::DANGLING ? strOld + ".nowhere"
                                                                         : strOld;
            const std::string doc = ReadFile(strWritten);
            EXPECT_EQ(doc.rfind(CDocumentWriter::HEADER, 0), 0u);
            EXPECT_EQ(doc.find(CDocumentWriter::TRAILER) != std::string::npos, !bCancel);
            EXPECT_TRUE(FilesBeside(strWritten).empty());
            if (kind == NAME_KIND::SYMLINK || kind == NAME_KIND::DANGLING) {
                EXPECT_TRUE(IsLink(strName));
            }
            if (kind == NAME_KIND::HARDLINK || kind == NAME_KIND::DANGLING) {
                EXPECT_EQ(ReadFile(strOld), CExportBench::OLD_DOCUMENT);
            }
            if (kind != NAME_KIND::DANGLING) {
                struct stat after {};
                ASSERT_EQ(::stat(strWritten.c_str(), &after), 0);
                EXPECT_NE(after.st_ino, before.st_ino) << "a new file, renamed over the old";
                EXPECT_EQ(after.st_mode & 07777, 0604u);
                if (bRoot) {
                    EXPECT_EQ(after.st_uid, 1234u);
                    EXPECT_EQ(after.st_gid, 5678u);
                }
            }
            if (strName != strOld)
                std::remove(strName.c_str());
            if (kind == NAME_KIND::DANGLING)
                std::remove((strOld + ".nowhere").c_str());
        }
}

// A small file system that fills part-way: the run fails with the write error and the file under
// the name, or the one its link leads to, keeps its bytes. Needs the right to mount one.
TEST(ExportOutput, AFullFileSystemFailsTheRunAndKeepsTheOldFile)
{
    std::string strDir = "/tmp/qffullXXXXXX";
    ASSERT_NE(::mkdtemp(strDir.data()), nullptr);
    if (::mount("tmpfs", strDir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        const int nError = errno;
        ::rmdir(strDir.c_str());
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(nError);
    }
    const std::string strOld = strDir + "/keep.qf";
    std::ofstream(strOld, std::ios::binary) << CExportBench::OLD_DOCUMENT;
    const SETUP s{Letters(20000), "Comma", "", "CR/LF", "", {{1, "To:Name"}, {3, "Date"}}};
    for (const NAME_KIND kind : {NAME_KIND::FILE, NAME_KIND::SYMLINK}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CExportBench bench(s);
        const std::string strName = NameFor(kind, strOld);
        bench.m_window.m_strExportPath = strName;
        EXPECT_EQ(bench.Export(), EXPORT_FAILED);
        EXPECT_EQ(bench.m_window.m_pConverter->GetLastError(),
                  "write error on '" + strName + "': No space left on device");
        EXPECT_EQ(ReadFile(strOld), CExportBench::OLD_DOCUMENT);
        EXPECT_TRUE(FilesBeside(strOld).empty());
    }
    ::umount2(strDir.c_str(), MNT_DETACH);
    ::rmdir(strDir.c_str());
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
TEST(ExportInput, AWaitingCancelEndsTheRunInsideALongRecord)
{
    const std::string strLong(3 << 20, 'x');
    const std::string strLongFirst = strLong + "\r\na,b\r\n", strShortFirst = "a,b\r\n" + strLong + "\r\n";
    const MAPPINGS maps = {{1, "To:Name"}};
    std::string strFirstOnly;  // the document of the short record alone, its trailer left out
    {
        CExportBench bench({"a,b\r\n", "Comma", "", "CR/LF", "", maps}, false);
        ASSERT_EQ(bench.Export(), EXPORT_OK);
        strFirstOnly = bench.Document();
        strFirstOnly.resize(strFirstOnly.size() - CDocumentWriter::TRAILER.size());
    }
    const std::string strCutFirst = std::string(CDocumentWriter::HEADER) + "<BODY>";
    struct CASE {
        const PATH_CASE& path;
        const std::string& file;
        bool bFromRunStart;  // else the cancel waits from the opening refresh on
        bool bKeepsPreview;
        int nResult;
        std::string strDocument;
    };
    const CASE cases[] = {
        {kPaths[0], strLongFirst, false, false, EXPORT_CANCELLED, strCutFirst},
        {kPaths[1], strLongFirst, false, false, EXPORT_CANCELLED, strCutFirst},
        {kPaths[0], strShortFirst, true, false, EXPORT_CANCELLED, strFirstOnly + "<BODY>"},
        // The general run looks for the next record's start before it writes the first record.
        {kPaths[1], strShortFirst, true, false, EXPORT_CANCELLED, strCutFirst},
        {kPaths[0], strShortFirst, true, true, EXPORT_OK, ""},
        {kPaths[1], strLongFirst, false, true, EXPORT_OK, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.path.pszWhat) + (c.file == strLongFirst ? ", long first" : ", short first") +
                     (c.bKeepsPreview ? ", keeps preview" : ""));
        CExportBench bench({c.file, c.path.pszFieldChoice, c.path.pszFieldOther, "CR/LF", "", maps}, false);
        bench.m_window.m_bKeepsPreview = c.bKeepsPreview;
        CDelimitedConverter& converter = *bench.m_window.m_pConverter;
        bool bAskedInRun = false;
        bench.m_window.m_onCancelWaiting = [&] {
            bAskedInRun = bAskedInRun || converter.IsExporting();
            return !c.bFromRunStart || converter.IsExporting();
        };
        EXPECT_EQ(bench.Export(), c.nResult);
        if (c.nResult == EXPORT_CANCELLED) {
            EXPECT_TRUE(bench.Document() == c.strDocument) << bench.Document().substr(0, 200);
            EXPECT_EQ(bAskedInRun, c.bFromRunStart) << "a cancel waiting from the start ends the opening refresh";
        } else {
            EXPECT_EQ(bench.m_nTurns, 2);  // both records written whole
        }
    }
}
