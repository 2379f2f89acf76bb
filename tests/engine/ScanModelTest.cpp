#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <string>

#include "PlainWindow.h"
#include "engine/TempFile.h"
#include "model/ExpectWindowMatchesModel.h"
#include "model/ReferenceScan.h"

// The engine's scan against the byte-at-a-time model, on random files, delimiter choices,
// positions and mappings, with read chunks from one byte up to the production size.
namespace {

const char kAlphabet[] = {',', ';', '\t', '\r', '\n', '"', '&', 'a', 'b', '\f', '\xe9', '|', '\0',
                          '\xc3', '\xb6', '\x80', '\x81', '\xd0', '\x94'};
const char* const kFormats[] = {"ascii", "utf-8", "windows-1252"};
const char* const kFieldChoices[] = {"Comma", "Semi-Colon", "CR/LF", "Tab", "Other", "", "LF",
                                     "Page Break", "comma"};
const char* const kRecordChoices[] = {"CR/LF", "LF", "Page Break", "Semi-Colon", "Tab", "Other",
                                      "", "Comma", "Other", "CR"};
const char* const kNames[] = {"Date", "To:Name", "Ignore", "Assitant"};

class CRandomCase {
public:
    explicit CRandomCase(unsigned nSeed) : m_rng(nSeed) {}

    int Int(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_rng); }

    std::string Bytes(int nMin, int nMax, int nLetterWeight)
    {
        std::string out(static_cast<size_t>(Int(nMin, nMax)), 'a');
        for (char& c : out) {
            const int pick = Int(0, static_cast<int>(sizeof kAlphabet) - 1 + nLetterWeight);
            c = pick < static_cast<int>(sizeof kAlphabet) ? kAlphabet[pick] : 'x';
        }
        return out;
    }

    template <size_t N>
    const char* Pick(const char* const (&items)[N]) { return items[Int(0, N - 1)]; }

private:
    std::mt19937 m_rng;
};

// One random session: several refreshes with changed choices, positions, names and file.
// With bRecallCounts, every count is kept for later scans of the unchanged file, and every
// write of the file gives it a new modification time, as time passing does.
void RunSession(unsigned nSeed, int nMinLen, int nMaxLen, int nLetterWeight, size_t nChunk,
                bool bRecallCounts = false)
{
    CRandomCase rnd(nSeed);
    std::string bytes = rnd.Bytes(nMinLen, nMaxLen, nLetterWeight);
    CTempFile file(bytes);
    CPlainWindow window;
    window.m_pConverter->SetScanChunk(nChunk);
    long nWrites = 0;
    const auto stamp = [&] {
        const timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {1000000 + ++nWrites, 0}};
        ::utimensat(AT_FDCWD, file.Path().c_str(), times, 0);
    };
    if (bRecallCounts) {
        window.m_pConverter->SetCountSettle(std::chrono::nanoseconds(0));
        stamp();
    }
    window.m_strImportPath = file.Path();
    CReferenceScan model;
    model.format = CTextFormat::Available() ? kFormats[nSeed % 3] : "ascii";
    TEXT_FORMAT format = TEXT_FORMAT::ASCII;
    CTextFormat::FromName(model.format, format);
    window.m_pConverter->SetTextFormat(format);
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE("seed " + std::to_string(nSeed) + " step " + std::to_string(step));
        switch (rnd.Int(0, 5)) {
        case 0:
            model.fieldChoice = window.m_strFieldDelim = rnd.Pick(kFieldChoices);
            model.recordChoice = window.m_strRecordDelim = rnd.Pick(kRecordChoices);
            model.fieldOther = window.m_strFieldOther = rnd.Bytes(0, 5, 0);
            model.recordOther = window.m_strRecordOther = rnd.Bytes(0, 5, 0);
            break;
        case 1:
            model.cur = window.m_nCurRecord = rnd.Int(-2, window.m_nRecordCount + 3);
            break;
        case 2:
            model.first = window.m_nFirstField = rnd.Int(-2, window.m_nFieldCount + 3);
            break;
        case 3: {
            const int r = rnd.Int(0, PREVIEW_ROWS - 1);
            model.rows[r].name = window.m_grid.m_rows[r].strName = rnd.Pick(kNames);
            window.m_pConverter->CollectMappings();
            model.CollectMappings();
            break;
        }
        case 4:
            bytes = rnd.Bytes(std::max(nMinLen, 1), nMaxLen, nLetterWeight);
            file.Write(bytes);
            if (bRecallCounts)
                stamp();
            break;
        default:
            model.cur = window.m_nCurRecord = rnd.Int(1, window.m_nRecordCount + 1);
            model.first = window.m_nFirstField = rnd.Int(1, window.m_nFieldCount + 1);
            break;
        }
        if (bytes.empty())
            continue;
        window.Refresh();
        model.Refresh(bytes);
        ExpectWindowMatchesModel(window, model);
        const SCAN_RESULT& scan = window.m_pConverter->m_lastScan;
        EXPECT_EQ(scan.loss.nBytes, model.lostBytes);
        EXPECT_EQ(scan.loss.nCharacters, model.lostCharacters);
        EXPECT_EQ(scan.loss.nNul, model.lostNul);
        EXPECT_EQ(scan.bOpenQuote, model.openQuote);
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace

TEST(ScanModel, SmallFilesWithTinyAndProductionChunks)
{
    const size_t chunks[] = {1, 2, 3, 4, 5, 7, 64, 67, 130, SCAN_CHUNK};
    for (unsigned seed = 1; seed <= 3000 && !HasFailure(); ++seed)
        RunSession(seed, 1, 300, 4, chunks[seed % std::size(chunks)]);
}

TEST(ScanModel, CountsRecalledForAnUnchangedFile)
{
    for (unsigned seed = 1; seed <= 1500 && !HasFailure(); ++seed)
        RunSession(seed, 1, 300, 4, seed % 2 ? 3 : SCAN_CHUNK, true);
}

TEST(ScanModel, FilesAcrossTheChunkBoundary)
{
    for (unsigned seed = 1; seed <= 40 && !HasFailure(); ++seed)
        RunSession(seed, SCAN_CHUNK - 200, SCAN_CHUNK * 2 + 200, 60, SCAN_CHUNK);
}

TEST(ScanModel, RefreshAndMoveEqualsTwoRefreshes)
{
    const char* const fieldChoices[] = {"Comma", "Tab", "Other", ""};
    for (unsigned seed = 1; seed <= 3000 && !HasFailure(); ++seed) {
        CRandomCase rnd(seed);
        const std::string bytes = rnd.Bytes(1, 200, 4);
        CTempFile file(bytes);
        CPlainWindow window;
        CReferenceScan model;
        window.m_strImportPath = file.Path();
        model.fieldChoice = window.m_strFieldDelim = rnd.Pick(fieldChoices);
        model.recordChoice = window.m_strRecordDelim = rnd.Pick(kRecordChoices);
        model.fieldOther = window.m_strFieldOther = rnd.Bytes(0, 2, 0);
        model.recordOther = window.m_strRecordOther = rnd.Bytes(1, 2, 0);
        for (int nField : {3, 1}) {
            auto pMap = std::make_unique<CFieldMap>();
            pMap->m_nField = nField;
            pMap->m_strName = "Date";
            window.m_pConverter->AddMapping(std::move(pMap));
            model.AddMapping(nField, "Date");
        }
        const int nRecord = rnd.Int(-1, 9), nFirst = rnd.Int(-1, 16);
        SCOPED_TRACE("seed " + std::to_string(seed) + " record " + std::to_string(nRecord) +
                     " first " + std::to_string(nFirst));
        window.RefreshAndMove(nRecord, nFirst);
        model.Refresh(bytes);
        model.cur = nRecord;
        model.first = nFirst;
        model.Refresh(bytes);
        ExpectWindowMatchesModel(window, model);
    }
}
