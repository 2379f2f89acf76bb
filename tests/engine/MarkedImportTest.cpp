// A UTF-8 file with a byte-order mark is read where it stands from the byte after the mark: the
// window and both exports give what the same text without the mark gives, with no temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cli/TmpDirSetting.h"
#include "engine/ExportBench.h"

namespace {

const std::string kMark = "\xef\xbb\xbf";

// Whether the converter reads the file at strPath itself, not a copy of it.
bool ReadsInPlace(CExportBench& bench)
{
    struct stat held {}, file {};
    FILE* pFile = bench.m_window.m_pConverter->GetImportFile();
    return pFile && ::fstat(::fileno(pFile), &held) == 0 && ::stat(bench.m_import.Path().c_str(), &file) == 0 &&
           held.st_dev == file.st_dev && held.st_ino == file.st_ino;
}

}  // namespace

// Each table with and without its heading record skipped (m_nImportStart, as --header sets it):
// the marked file shows the same first record and count and writes the same document, with the
// temporary folder unusable; field 1 mapped by number sends the run down the one-pass export,
// a later field first down the general one.
TEST(MarkedImport, ReadsInPlaceAsTheTextWithoutTheMark)
{
    const struct {
        const char* pszName;
        std::string heading, records;
        const char* pszRecordChoice;
        MAPPINGS maps;
    } cases[] = {
        {"crlf", "Name,Town\r\n", "Ada,London\r\nMary,\"Bath, Avon\"\r\n", "CR/LF", {{1, "Text"}}},
        {"lf", "Name,Town\n", "Ada,L\xc3\xb6ndon\nMary,Bath\n", "LF", {{2, "Text"}, {1, "To:Name"}}},
        {"cr", "Name,Town\r", "Ada,London\rMary,Bath", "CR", {{1, "Text"}}},
        {"quoted heading", "\"Na\r\nme\",\"To,wn\"\r\n", "Ada,London\r\nMary,Bath\r\n", "CR/LF", {{2, "Text"}}},
    };
    for (const auto& c : cases) {
        for (const bool bSkipHeading : {false, true}) {
            SCOPED_TRACE(std::string(c.pszName) + (bSkipHeading ? ", heading skipped" : ""));
            const SETUP plainSetup{c.heading + c.records, "Comma", "", c.pszRecordChoice, "", c.maps};
            SETUP markedSetup = plainSetup;
            markedSetup.file = kMark + plainSetup.file;
            CExportBench plain(plainSetup, false), marked(markedSetup, false);
            const CTmpDirSetting noFolder("/nonexistent");  // the files stand elsewhere
            for (CExportBench* pBench : {&plain, &marked}) {
                pBench->m_window.m_nImportStart = bSkipHeading ? static_cast<int64_t>(c.heading.size()) : 0;
                pBench->m_window.Refresh();
            }
            ASSERT_TRUE(marked.m_window.m_bImportControlsEnabled);
            EXPECT_TRUE(ReadsInPlace(marked));
            EXPECT_EQ(marked.m_window.m_nRecordCount, plain.m_window.m_nRecordCount);
            EXPECT_EQ(marked.m_window.m_grid.m_strRecordPos, plain.m_window.m_grid.m_strRecordPos);
            for (int r = 0; r < PREVIEW_ROWS; ++r)
                EXPECT_EQ(marked.m_window.m_grid.m_rows[r].strData, plain.m_window.m_grid.m_rows[r].strData) << r;
            ASSERT_EQ(plain.Export(), EXPORT_OK);
            EXPECT_EQ(marked.Export(), EXPORT_OK) << marked.m_window.m_pConverter->GetLastError();
            EXPECT_EQ(marked.Document(), plain.Document());
        }
    }
    struct stat info {};
    EXPECT_NE(::stat("/nonexistent", &info), 0);
}

// A file of the mark alone holds no text: the window finds nothing to read, as for an empty file.
TEST(MarkedImport, TheMarkAloneIsAnEmptyFile)
{
    CExportBench bench({kMark, "Comma", "", "CR/LF", "", {{1, "Text"}}}, false);
    EXPECT_FALSE(bench.m_window.m_bImportControlsEnabled);
    EXPECT_EQ(bench.m_window.m_traces,
              (std::vector<std::string>{"", "File Opened For Read", "File not opened or less than 1 byte large."}));
}
