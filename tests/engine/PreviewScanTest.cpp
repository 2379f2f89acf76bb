/*
 * Tests what the preview shows of an import file: the rows of one record from a chosen first field
 * on, the counts of records and fields, and the position text. Most tests open a temporary file
 * through a window, move m_nCurRecord or m_nFirstField, refresh again and read the grid. The table
 * of cases runs at several read sizes and is also compared with a model and with the export paths.
 * Counts left by one refresh are the limits for the next, so the number and order of refreshes
 * matter in these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlainWindow.h"
#include "cases/ScanCases.h"
#include "engine/ExpectSameAsModel.h"
#include "engine/MadeStream.h"
#include "engine/TempFile.h"

namespace {

// Reads of one byte put a boundary inside each delimiter of two or more bytes; 2, 3 and 7 move the
// boundary to other places, and SCAN_CHUNK lets a small file arrive in one read.
const size_t kChunks[] = {1, 2, 3, 7, SCAN_CHUNK};

// The rows that show data, as "number:text|...", after checking that every row below them is
// cleared (no data, no name, both cells disabled).
std::string ShownRows(const CPreviewGrid& grid)
{
    std::string out;
    int r = 0;
    for (; r < PREVIEW_ROWS && grid.m_rows[r].bDataEnabled; ++r)
        out += (r ? "|" : "") + grid.m_rows[r].strNumber + ":" + grid.m_rows[r].strData;
    // Goes on from the row where the first loop stopped, so a row with data below a disabled one
    // is reported as not cleared. The number label is left out of the check because cleared rows
    // keep theirs.
    for (; r < PREVIEW_ROWS; ++r) {
        const PREVIEW_ROW& row = grid.m_rows[r];
        EXPECT_TRUE(!row.bDataEnabled && row.strData.empty() && row.strName.empty() &&
                    !row.bNameEnabled)
            << "row " << r << " is not cleared";
    }
    return out;
}

// Opens a comma-separated file with CR LF record ends, as the dialog shows it first.
void OpenCsv(CPlainWindow& window, const std::string& path)
{
    window.m_strFieldDelim = "Comma";
    window.m_strRecordDelim = "CR/LF";
    window.m_strImportPath = path;
    window.Refresh();
}

// Opens the file as a fresh dialog does, then shows record nCur (and field nFirst) with a
// second refresh, as Next or the scroll bar would.
void Show(CPlainWindow& window, const std::string& path, size_t nChunk, const SCAN_CASE& c)
{
    // Set before the first refresh, so that both scans read in pieces of this size.
    window.m_pConverter->SetScanChunk(nChunk);
    window.m_strFieldDelim = c.pszFieldChoice;
    window.m_strRecordDelim = c.pszRecordChoice;
    window.m_strImportPath = path;
    // This refresh leaves the record count against which the next one limits nCur; a case may ask
    // for a record past the end and be shown the last.
    window.Refresh();
    window.m_nCurRecord = c.nCur;
    window.Refresh();
}

}  // namespace

// Each case as the preview must show it, at every read size; then, with fields mapped, the
// preview and every export path against the model.
TEST(PreviewScan, RecordsFieldsAndTexts)
{
    for (const SCAN_CASE& c : kScanCases) {
        SCOPED_TRACE(std::string(c.pszWhat) + (c.nGaps ? std::string(", not every path: ") + c.pszWhy : ""));
        CTempFile file(c.file);
        for (size_t nChunk : kChunks) {
            SCOPED_TRACE("chunk " + std::to_string(nChunk));
            CPlainWindow window;
            Show(window, file.Path(), nChunk, c);
            EXPECT_EQ(ShownRows(window.m_grid), c.pszRows);
            EXPECT_EQ(window.m_nFieldCount, c.nFields);
            EXPECT_EQ(window.m_nRecordCount, c.nRecords);
            // Takes the current record from the window and not from the case, since the refresh
            // may have moved it into range.
            EXPECT_EQ(window.m_grid.m_strRecordPos,
                      std::to_string(window.m_nCurRecord) + " of " + std::to_string(c.nRecords));
            ExpectPreviewSameAsModel(SetupOf(c), c.nCur, nChunk);
        }
        // Stands outside the loop over read sizes, so the export paths run once for each case.
        ExpectEveryExportPath(SetupOf(c), c.nGaps);
    }
}

TEST(PreviewScan, EndOfFileRowAndRecordEndRowEnableNamesAsFieldRows)
{
    CTempFile file("a,b\r\nc");
    CPlainWindow window;
    OpenCsv(window, file.Path());
    // Both flags are turned off by hand after the refresh, and LoadPreview is then called
    // directly, so it is the only step that could turn them on again. Row 2 lies below the
    // record's two fields and is cleared.
    window.m_grid.m_rows[1].bNameEnabled = false;  // the record-end row keeps what it had
    window.m_grid.m_rows[2].bNameEnabled = false;
    window.m_pConverter->LoadPreview();
    EXPECT_TRUE(window.m_grid.m_rows[0].bNameEnabled);
    EXPECT_FALSE(window.m_grid.m_rows[1].bNameEnabled);
    EXPECT_FALSE(window.m_grid.m_rows[2].bNameEnabled);

    window.m_nCurRecord = 2;
    // Record 2 is the single field "c", which the end of the file ends. Its flag is turned off
    // first, so that the load itself must enable it.
    window.m_grid.m_rows[0].bNameEnabled = false;
    window.m_pConverter->LoadPreview();
    EXPECT_EQ(ShownRows(window.m_grid), "1:c");
    EXPECT_TRUE(window.m_grid.m_rows[0].bNameEnabled);  // the end-of-file row
}

TEST(PreviewScan, ScrollBarFollowsEndedFields)
{
    // The scroll range is the field count less the 12 rows that can be seen: 13 - 12 = 1 and 30 -
    // 12 = 18. With 12 fields there is nothing to scroll and the bar stays disabled.
    struct {
        int nFields;
        bool bEnabled;
        int nMax;
    } const cases[] = {{12, false, 0}, {13, true, 1}, {30, true, 18}};
    for (const auto& c : cases) {
        std::string record;
        for (int f = 1; f <= c.nFields; ++f)
            record.append("f").append(std::to_string(f)).append(f < c.nFields ? "," : "\r\n");
        // The "x" begins a second record, so record 1 is ended by its CR LF and not by the end of
        // the file. A field that only the file's end closes is not in m_nFieldCount.
        CTempFile file(record + "x");
        CPlainWindow window;
        OpenCsv(window, file.Path());
        SCOPED_TRACE(c.nFields);
        EXPECT_EQ(window.m_nFieldCount, c.nFields);
        EXPECT_EQ(window.m_grid.m_bScrollEnabled, c.bEnabled);
        EXPECT_EQ(window.m_grid.m_nScrollMax, c.nMax);
    }
}

TEST(PreviewScan, FirstFieldClampUsesThePreviousCount)
{
    std::string file;
    for (int f = 1; f <= 30; ++f)
        file.append("a").append(std::to_string(f)).append(f < 30 ? "," : "\r\n");
    file += "b1,b2,b3,b4,b5\r\nc1\r\n";
    CTempFile import(file);
    CPlainWindow window;
    OpenCsv(window, import.Path());
    // With 30 fields known, 20 is in range, and fields 20 to 30 fill 11 rows.
    window.m_nFirstField = 20;
    window.Refresh();
    EXPECT_EQ(ShownRows(window.m_grid), "20:a20|21:a21|22:a22|23:a23|24:a24|25:a25|26:a26|"
                                        "27:a27|28:a28|29:a29|30:a30");

    // The first field is checked before record 2 is split, so the limit is still record 1's 30
    // fields and 20 stands. Record 2 has only 5 fields and no row is filled, but the scan leaves 5
    // as the new count.
    window.m_nCurRecord = 2;  // Next
    window.Refresh();
    EXPECT_EQ(window.m_nFirstField, 20);
    EXPECT_EQ(ShownRows(window.m_grid), "");
    EXPECT_EQ(window.m_nFieldCount, 5);
    for (const PREVIEW_ROW& row : window.m_grid.m_rows)
        EXPECT_EQ(row.strNumber.empty(), false);  // labels of cleared rows are kept

    // The same record again, now limited by the count of 5: the first field moves from 20 to 5 and
    // "b5" appears.
    window.Refresh();
    EXPECT_EQ(window.m_nFirstField, 5);
    EXPECT_EQ(ShownRows(window.m_grid), "5:b5");
}

TEST(PreviewScan, FewerRecordsRescanShowsTheLastFromFieldOne)
{
    // Record 7 is the one with three fields, so that a first field of 2 has something to show. The
    // last record, "9", has no record end and still counts.
    CTempFile import("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7,x,y\r\n8\r\n9");
    CPlainWindow window;
    OpenCsv(window, import.Path());
    window.m_nCurRecord = 7;
    window.Refresh();
    window.m_nFirstField = 2;
    window.Refresh();
    ASSERT_EQ(window.m_nRecordCount, 9);
    ASSERT_EQ(ShownRows(window.m_grid), "2:x|3:y");

    import.Write("1\r\n2\r\n3\r\n4a,4b");
    // Record 7 passes the limit, as the count is still 9 from before the file was rewritten. The
    // scan then finds only 4 records, so the window has to fall back to record 4 and also to field
    // 1, because the old first field belonged to another record.
    window.Refresh();
    EXPECT_EQ(window.m_nCurRecord, 4);
    EXPECT_EQ(window.m_nFirstField, 1);
    EXPECT_EQ(window.m_grid.m_strRecordPos, "4 of 4");
    EXPECT_EQ(ShownRows(window.m_grid), "1:4a|2:4b");
}

TEST(PreviewScan, ChunkBoundaryAtByte16384)
{
    // A field that runs across the boundary, and a CR LF whose CR is the boundary's last byte.
    const std::string lead(SCAN_CHUNK - 5, 'p');
    // Both files start with the 3 bytes "x\r\n". In the first, the comma then stands at offset 3 +
    // SCAN_CHUNK - 5 = SCAN_CHUNK - 2, so "a" is the last byte of the first chunk and "bcdefgh"
    // opens the next. In the second, the CR is at 3 + SCAN_CHUNK - 4 = SCAN_CHUNK - 1 and its LF
    // is the next chunk's first byte.
    const struct {
        const char* pszWhat;
        std::string file;
        const char* pszSecond;
    } cases[] = {
        {"field across", "x\r\n" + lead + ",abcdefgh,z", "abcdefgh"},
        {"CR LF across", "x\r\n" + std::string(SCAN_CHUNK - 4, 'q') + "\r\nrec3", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CTempFile import(c.file);
        CPlainWindow window;
        OpenCsv(window, import.Path());
        window.m_nCurRecord = 2;
        window.Refresh();
        // A null pszSecond marks the CR LF case. There the count of 3 shows that the split pair
        // was taken as one record end, and the text shows that no CR was left on the field.
        if (c.pszSecond) {
            EXPECT_EQ(window.m_grid.m_rows[1].strData, c.pszSecond);
            EXPECT_EQ(window.m_nRecordCount, 2);
        } else {
            EXPECT_EQ(window.m_nRecordCount, 3);
            EXPECT_EQ(window.m_grid.m_rows[0].strData, std::string(SCAN_CHUNK - 4, 'q'));
        }
    }
}

TEST(PreviewScan, LongFieldKeepsItsFirstBytes)
{
    const std::string longField(MAX_FIELD_TEXT + 100, 'w');
    // The limit applies to the text after escaping: "&" becomes the 5 bytes "&amp;", which leaves
    // room for MAX_FIELD_TEXT - 5 of the letters. The field after the cut one must still be found.
    CTempFile import("&" + longField + ",b");
    CPlainWindow window;
    OpenCsv(window, import.Path());
    EXPECT_EQ(window.m_grid.m_rows[0].strData, "&amp;" + longField.substr(0, MAX_FIELD_TEXT - 5));
    EXPECT_EQ(window.m_grid.m_rows[1].strData, "b");
}

TEST(PreviewScan, EmptyFileIsOneRecordWithAnEmptyEndOfFileRow)
{
    CTempFile import("");
    CPlainWindow window;
    // The stream goes straight to the converter because Refresh does not hand over an empty file.
    // The load then shows one enabled row with no text, while the field count stays 0, as no
    // delimiter ended a field.
    FILE* pFile = std::fopen(import.Path().c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    window.m_pConverter->SetImportFile(pFile);
    window.m_pConverter->LoadPreview();
    EXPECT_EQ(ShownRows(window.m_grid), "1:");
    EXPECT_EQ(window.m_nFieldCount, 0);
    EXPECT_EQ(window.m_nRecordCount, 1);
    EXPECT_EQ(window.m_grid.m_strRecordPos, "1 of 1");
}

TEST(PreviewScan, WithoutFileShowsTheOpenErrorAndChangesNothing)
{
    CPlainWindow window;
    // The record number and the cell text are marks: either would change if the load went on after
    // its message.
    window.m_nCurRecord = 5;
    window.m_grid.m_rows[0].strData = "kept";
    window.m_pConverter->LoadPreview();
    EXPECT_EQ(window.m_messages, std::vector<std::string>{"An error occured opening the import File"});
    EXPECT_EQ(window.m_nCurRecord, 5);
    EXPECT_EQ(window.m_grid.m_rows[0].strData, "kept");
}

TEST(PreviewScan, Clamps)
{
    // A value above the count comes down to the count, and a record below 1 goes up to 1. With a
    // count of 0 the result is 1, not 0, as for first field 4 of 0 fields. A first field of 0
    // becomes 1, while -2 is expected to stay -2.
    struct {
        int nCur, nCount, nWantCur;
        int nFirst, nFields, nWantFirst;
    } const cases[] = {
        {0, 5, 1, 0, 5, 1},      {-3, 5, 1, 9, 5, 5},    {7, 5, 5, 3, 5, 3},
        {1, 0, 0, 4, 0, 1},      {3, 5, 3, -2, 5, -2},   {2, 2, 2, 1, 0, 1},
    };
    for (const auto& c : cases) {
        CPlainWindow window;
        window.m_nCurRecord = c.nCur;
        window.m_nRecordCount = c.nCount;
        window.m_nFirstField = c.nFirst;
        window.m_nFieldCount = c.nFields;
        EXPECT_EQ(window.m_pConverter->ClampCurrentRecord(), c.nWantCur);
        EXPECT_EQ(window.m_pConverter->ClampFirstField(), c.nWantFirst);
        EXPECT_EQ(window.m_nCurRecord, c.nWantCur);
        EXPECT_EQ(window.m_nFirstField, c.nWantFirst);
    }
}

TEST(PreviewScan, CountsBeyondThirtyTwoBits)
{
    // 2^31 + 2 LF bytes, each ending a record; the bytes are made as the scan reads them.
    const int64_t nRecords = (int64_t{1} << 31) + 2;
    CPlainWindow window;
    window.m_strRecordDelim = "LF";
    window.m_pConverter->SetImportFile(MADE_STREAM::Open({"\n", static_cast<uint64_t>(nRecords)}));
    // This is record 2147483649, which is past 2147483647, the largest signed 32-bit number, so a
    // position or count held in 32 bits would show here.
    window.m_nCurRecord = nRecords - 1;
    window.m_nRecordCount = nRecords;  // as a previous scan left it: no rescan
    window.m_pConverter->LoadPreview();
    EXPECT_EQ(window.m_nRecordCount, nRecords);
    EXPECT_EQ(window.m_nCurRecord, nRecords - 1);
    EXPECT_EQ(window.m_grid.m_strRecordPos, "2147483649 of 2147483650");
    // Each record is empty, and an empty record still has one field, so row 0 is enabled with
    // number 1.
    EXPECT_EQ(window.m_grid.m_rows[0].strNumber, "1");
    EXPECT_TRUE(window.m_grid.m_rows[0].bDataEnabled);
}
