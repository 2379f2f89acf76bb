// The run's input on both export paths: read errors, a file changed during the run, a window
// that changes its texts during a turn, and a cancel that waits.
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DocumentWriter.h"
#include "PlainWindow.h"
#include "engine/ExportBench.h"
#include "engine/MadeStream.h"
#include "engine/TempFile.h"


namespace {

// ---- the run's input ----

// The two export paths: comma fields are read in one pass, the field delimiter Other ",\""
// takes the general path.
struct PATH_CASE {
    const char* pszWhat;
    const char* pszFieldChoice;
    const char* pszFieldOther;
};
const PATH_CASE kPaths[] = {{"one pass", "Comma", ""}, {"general", "Other", ",\""}};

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

// The run reads the file it opened, on every path: a file moved away from its name during the
// run changes nothing in the document; one replaced under its name (by a rename), emptied, grown
// or written where it stands fails the run. The file is larger than the runs read at once, so
// reading goes on after the change.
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
         }, true},
        // Past the clock's tick at the run's start, so that the write moves the file's time.
        {"written", [](const std::string& p) {
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             std::fstream(p, std::ios::binary | std::ios::in | std::ios::out) << "X";
         }, true},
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


}  // namespace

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
        bench.NewOutput();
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
