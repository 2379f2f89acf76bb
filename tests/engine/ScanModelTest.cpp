/*
 * Drives a window's converter and a slow reference model through the same random sessions and
 * expects them to agree. Each seed yields file bytes, delimiter choices and positions; every
 * choice is set on both sides, the window reads the bytes from a temporary file and the model gets
 * them as a string. Both are then refreshed and compared, so a setting given to one side alone
 * shows up as a false mismatch. The seed loops end at the first failure, and the trace names the
 * seed that repeats it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "PlainWindow.h"
#include "engine/TempFile.h"
#include "model/ExpectWindowMatchesModel.h"
#include "model/ReferenceScan.h"
#include "model/ReferenceText.h"

// The engine's scan against the byte-at-a-time model, on random files, delimiter choices,
// positions and mappings, with read chunks from one byte up to the production size.
namespace {

// An array without a terminator, so sizeof counts exactly its 19 entries, the NUL among them.
// \xc3\xb6 and \xd0\x94 form UTF-8 letters when they fall side by side; alone or in another order
// they are malformed.
const char kAlphabet[] = {',', ';', '\t', '\r', '\n', '"', '&', 'a', 'b', '\f', '\xe9', '|', '\0',
                          '\xc3', '\xb6', '\x80', '\x81', '\xd0', '\x94'};
const char* const kFormats[] = {"ascii", "utf-8", "windows-1252"};
const char* const kFieldChoices[] = {"Comma", "Semi-Colon", "CR/LF", "Tab", "Other", "", "LF",
                                     "Page Break", "comma"};
const char* const kRecordChoices[] = {"CR/LF", "LF", "Page Break", "Semi-Colon", "Tab", "Other",
                                      "", "Comma", "Other", "CR"};
const char* const kNames[] = {"Date", "To:Name", "Ignore", "Assitant"};

// All draws of a case come from one generator, so their order is part of the case: adding or
// moving a draw changes everything that follows it for the same seed.
class CRandomCase {
public:
    explicit CRandomCase(unsigned nSeed) : m_rng(nSeed) {}

    // Both ends are included, and nLow must not exceed nHigh.
    int Int(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_rng); }

    std::string Bytes(int nMin, int nMax, int nLetterWeight)
    {
        std::string out(static_cast<size_t>(Int(nMin, nMax)), 'a');
        for (char& c : out) {
            // Picks past the alphabet become 'x', so the weight thins out the special bytes: with
            // 4, picks run from 0 to 22 and 4 of 23 are 'x'; with 60, 60 of 79 are; with 0, none.
            const int pick = Int(0, static_cast<int>(sizeof kAlphabet) - 1 + nLetterWeight);
            c = pick < static_cast<int>(sizeof kAlphabet) ? kAlphabet[pick] : 'x';
        }
        return out;
    }

    template <size_t N>
    const char* Pick(const char* const (&items)[N]) { return items[Int(0, N - 1)]; }

    // The bytes as a file stores them: mostly as they are; else after a UTF-8 byte-order mark, or
    // each byte as a UTF-16 unit in either order, with its mark or without.
    std::string Stored(const std::string& bytes)
    {
        // 5 to 11 leave the bytes alone, 7 cases in 12. 0 adds the UTF-8 mark, 1 and 2 write
        // UTF-16 with a mark, 3 and 4 write it without.
        const int nHow = Int(0, 11);
        if (nHow > 4)
            return bytes;
        if (nHow == 0)
            return "\xef\xbb\xbf" + bytes;
        // Only 2 is big-endian: 'a' becomes FE FF 00 61. With 1 it becomes FF FE 61 00, and with 3
        // just 61 00.
        const bool bBig = nHow == 2;
        std::string out = nHow == 3 || nHow == 4 ? "" : (bBig ? "\xfe\xff" : "\xff\xfe");
        for (const char c : bytes) {
            out += bBig ? '\0' : c;
            out += bBig ? c : '\0';
        }
        // Without a mark, empty input leaves nothing here, and pop_back on an empty string is
        // undefined.
        if (nHow == 4 && !out.empty())
            out.pop_back();  // an odd last byte
        return out;
    }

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
    std::string bytes = rnd.Stored(rnd.Bytes(nMinLen, nMaxLen, nLetterWeight));
    CTempFile file(bytes);
    CPlainWindow window;
    window.m_pConverter->SetScanChunk(nChunk);
    long nWrites = 0;
    // Sets modification times of 1000001 s, 1000002 s and so on, leaving the access time alone.
    // Real times of two quick writes could be equal, and the second file would then pass for the
    // unchanged first.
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
    // The format follows the seed, not the generator: seed 3 gives ascii, seed 4 utf-8, seed 5
    // windows-1252.
    const std::string strFormat = CTextFormat::Available() ? kFormats[nSeed % 3] : "ascii";
    TEXT_FORMAT format = TEXT_FORMAT::ASCII;
    CTextFormat::FromName(strFormat, format);
    window.m_pConverter->SetTextFormat(format);
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE("seed " + std::to_string(nSeed) + " step " + std::to_string(step));
        // Each step changes one group of settings or the file; the rest carries over, so later
        // steps scan with a mixture of old and new state.
        switch (rnd.Int(0, 5)) {
        case 0:
            // Chained assignment gives both sides the result of a single draw; two calls to Pick
            // would give them different choices.
            model.fieldChoice = window.m_strFieldDelim = rnd.Pick(kFieldChoices);
            model.recordChoice = window.m_strRecordDelim = rnd.Pick(kRecordChoices);
            model.fieldOther = window.m_strFieldOther = rnd.Bytes(0, 5, 0);
            model.recordOther = window.m_strRecordOther = rnd.Bytes(0, 5, 0);
            break;
        case 1:
            // The range reaches below 1 and past the last record counted by the previous refresh,
            // so both sides must treat positions out of range alike.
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
            bytes = rnd.Stored(rnd.Bytes(std::max(nMinLen, 1), nMaxLen, nLetterWeight));
            file.Write(bytes);
            // Stamped after the write, since writing sets the modification time itself.
            if (bRecallCounts)
                stamp();
            break;
        default:
            model.cur = window.m_nCurRecord = rnd.Int(1, window.m_nRecordCount + 1);
            model.first = window.m_nFirstField = rnd.Int(1, window.m_nFieldCount + 1);
            break;
        }
        const CReferenceText read(bytes, CTextFormat::Available());
        // Neither side is refreshed on empty text, so they stay in step, and this step's change
        // takes effect at the next refresh.
        if (read.text.empty())
            continue;
        // Text decoded from UTF-16 is held as UTF-8, so windows-1252 no longer fits it. Worked out
        // anew each step, because a rewrite can switch the file between UTF-16 and plain bytes.
        model.format = read.fromUtf16 && strFormat == "windows-1252" ? "utf-8" : strFormat;
        window.Refresh();
        model.Refresh(read.text);
        ExpectWindowMatchesModel(window, model);
        ExpectScanMatchesModel(window, model);
        // Once the two sides differ, later steps would only repeat the mismatch from diverged
        // state.
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace

TEST(ScanModel, SmallFilesWithTinyAndProductionChunks)
{
    // Ten sizes against three formats: 10 and 3 share no factor, so every pair comes up, 100 times
    // in 3000 seeds.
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
    // The content's length runs from 200 bytes short of one chunk to 200 past two, so ends fall on
    // either side of a boundary.
    for (unsigned seed = 1; seed <= 40 && !HasFailure(); ++seed)
        RunSession(seed, SCAN_CHUNK - 200, SCAN_CHUNK * 2 + 200, 60, SCAN_CHUNK);
}

// Records of hundreds of short fields, where the fields out of view are counted 64 bytes at a
// time: quotes, ampersands, NUL, bytes above 127 and lone CRs among them, shown from any field.
TEST(ScanModel, LongRecordsOfManyFields)
{
    const char* const fieldChoices[] = {"Comma", "Semi-Colon", "Tab", "Other"};
    // Holds the delimiters too, so a rare byte can split a field in two or stay plain text,
    // depending on the choice made below.
    const char rare[] = {'"', '&', '\0', '\xe9', '\xc3', '\xb6', '\r', ',', ';', '\t', '|'};
    const size_t chunks[] = {64, 100, 1000, SCAN_CHUNK};
    for (unsigned seed = 1; seed <= 400 && !HasFailure(); ++seed) {
        CRandomCase rnd(seed);
        // Gives 0, 10, 20 or 30; with 0 the fields are letters only.
        const int nRare = rnd.Int(0, 3) * 10;  // in a thousand bytes
        std::string bytes;
        for (int nRecords = rnd.Int(1, 3); nRecords > 0; --nRecords) {
            for (int nFields = rnd.Int(0, 600); nFields > 0; --nFields) {
                for (int n = rnd.Int(0, 7); n > 0; --n)
                    bytes += rnd.Int(0, 999) < nRare ? rare[rnd.Int(0, sizeof rare - 1)] : static_cast<char>('a' + rnd.Int(0, 25));
                bytes += '|';  // stands for the field delimiter chosen below
            }
            bytes += "end\r\n";
        }
        // Created empty because the final bytes depend on the delimiter; they are written before
        // the first refresh.
        CTempFile file("");
        CPlainWindow window;
        CReferenceScan model;
        window.m_pConverter->SetScanChunk(chunks[seed % std::size(chunks)]);
        model.format = CTextFormat::Available() && seed % 2 ? "utf-8" : "ascii";
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        CTextFormat::FromName(model.format, format);
        window.m_pConverter->SetTextFormat(format);
        model.fieldChoice = window.m_strFieldDelim = rnd.Pick(fieldChoices);
        model.recordChoice = window.m_strRecordDelim = "CR/LF";
        model.fieldOther = window.m_strFieldOther = "|";
        // Replaces every '|', including those drawn as rare bytes, which become delimiters as
        // well. With "Other" the '|' stays and is the delimiter itself.
        if (model.fieldChoice != "Other")
            std::replace(bytes.begin(), bytes.end(), '|', model.fieldChoice == "Comma" ? ',' : model.fieldChoice == "Tab" ? '\t' : ';');
        file.Write(bytes);
        window.m_strImportPath = file.Path();
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            model.cur = window.m_nCurRecord = rnd.Int(1, static_cast<int>(window.m_nRecordCount) + 1);
            // Up to 13 past the field count, so the view can begin well beyond the record's last
            // field.
            model.first = window.m_nFirstField = rnd.Int(1, static_cast<int>(window.m_nFieldCount) + 13);
            window.Refresh();
            // The raw bytes will do here: none of those generated can form a byte-order mark.
            model.Refresh(bytes);
            ExpectWindowMatchesModel(window, model);
            ExpectScanMatchesModel(window, model);
            if (HasFailure())
                return;
        }
    }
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
        // Two mappings share a name and are added with the higher field first, so neither sorted
        // order nor unique names can be taken for granted.
        for (int nField : {3, 1}) {
            auto pMap = std::make_unique<CFieldMap>();
            pMap->m_nField = nField;
            pMap->m_strName = "Date";
            // The move empties pMap, so the model is given the plain values instead.
            window.m_pConverter->AddMapping(std::move(pMap));
            model.AddMapping(nField, "Date");
        }
        const int nRecord = rnd.Int(-1, 9), nFirst = rnd.Int(-1, 16);
        SCOPED_TRACE("seed " + std::to_string(seed) + " record " + std::to_string(nRecord) +
                     " first " + std::to_string(nFirst));
        window.RefreshAndMove(nRecord, nFirst);
        const CReferenceText read(bytes, CTextFormat::Available());  // a few look like UTF-16
        model.Refresh(read.text);
        // The new position is set only after the model's first refresh, as the window's single
        // call has to act like a refresh at the old position followed by one at the new.
        model.cur = nRecord;
        model.first = nFirst;
        model.Refresh(read.text);
        ExpectWindowMatchesModel(window, model);
    }
}
