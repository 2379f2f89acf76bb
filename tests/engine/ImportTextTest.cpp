/*
 * Follows an import from its first bytes to the text the engine reads. The sniffing cases settle
 * how the bytes are stored; the opening cases go through CImportFile::Open and compare the text,
 * its size and whether it came from UTF-16, also on a second open and after the file has changed.
 * Further cases check the detector that picks ASCII, UTF-8 or Windows-1252 from the bytes above
 * 127, and the search for HTML tags in a text. The helpers at the top build the bytes; tests that
 * decode UTF-16 leave that part out when CLetterModule gives nothing.
 */
#include "ImportText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "ImportFile.h"
#include "ImportStart.h"
#include "LetterModule.h"
#include "TagText.h"
#include "TextDetector.h"
#include "cli/TmpDirSetting.h"
#include "engine/TempFile.h"

namespace {

// Pairs each ASCII byte with a NUL, after it for little-endian and before it for big-endian: "ab"
// gives 61 00 62 00 or 00 61 00 62. No mark is added; a case that needs one puts it in front.
std::string Wide(const std::string& ascii, bool bBig)
{
    std::string out;
    for (const char c : ascii) {
        out += bBig ? '\0' : c;
        out += bBig ? c : '\0';
    }
    return out;
}

// The whole text the engine reads from strPath, and whether it holds decoded UTF-16.
std::string ReadAsTheEngine(const std::string& strPath, long& nSize, bool& bFromUtf16)
{
    FILE* pFile = nullptr;
    int nError = 0;
    nSize = CImportFile::Open(strPath, pFile, nError, [](const char*) {});
    std::string text;
    bFromUtf16 = CImportText::FromUtf16(pFile);
    // Open gives no stream for an empty file or a failed open, so the text is empty in both cases
    // and nSize tells them apart: 0 or -1.
    if (!pFile)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;)
        text.append(buffer, n);
    CImportStart::Close(pFile);
    return text;
}

std::string Repeated(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// Random bytes in which one byte in nEvery is NUL.
std::string RandomWithNuls(std::size_t nSize, unsigned nEvery, unsigned nSeed)
{
    std::string out;
    for (std::size_t i = 0; i < nSize; ++i) {
        // A fixed seed gives the same bytes in each run, so a failing case can be repeated. The
        // low bits of such a generator repeat after few steps, which is why the value is taken
        // from bit 16 upwards.
        nSeed = nSeed * 1103515245u + 12345u;
        const unsigned nValue = (nSeed >> 16) & 0x7fff;
        // The second branch yields 1 to 255, so a NUL comes from the first branch alone. With
        // nEvery 30, a value of 60 gives NUL and 61 gives byte 62.
        out += nValue % nEvery == 0 ? '\0' : static_cast<char>(1 + nValue % 255);
    }
    return out;
}

}  // namespace

TEST(ImportText, TheFirstBytesTellHowTheTextIsStored)
{
    // "Name\tДмитрий\r\n" in UTF-16: one unit in three or so is ASCII, its other byte NUL.
    const std::string cyrillicLe = std::string("N\0a\0m\0e\0\t\0\x14\x04\x3c\x04\x38\x04\r\0\n\0", 18);
    // An ASCII letter in UTF-16 leaves its NUL at an odd offset in little-endian text and at an
    // even one in big-endian: "Na" is 4e 00 61 00 or 00 4e 00 61. The cases without a mark turn on
    // that pattern; two units are too few to show it, and a NUL unit spoils it. nMark is the
    // length of the mark: 3 for UTF-8, 2 for UTF-16, 0 where there is none.
    const struct {
        const char* pszWhat;
        std::string start;
        IMPORT_ENCODING encoding;
        std::size_t nMark;
    } cases[] = {
        {"plain text", "a,b\r\n", IMPORT_ENCODING::BYTES, 0},
        {"UTF-8 with a mark", "\xef\xbb\xbf" "a,b", IMPORT_ENCODING::UTF8_BOM, 3},
        {"a mark alone", "\xef\xbb\xbf", IMPORT_ENCODING::UTF8_BOM, 3},
        {"UTF-16LE with a mark", "\xff\xfe" + Wide("a,b", false), IMPORT_ENCODING::UTF16LE, 2},
        {"UTF-16BE with a mark", "\xfe\xff" + Wide("a,b", true), IMPORT_ENCODING::UTF16BE, 2},
        {"UTF-16LE without", Wide("Name,City\r\n", false), IMPORT_ENCODING::UTF16LE, 0},
        {"UTF-16BE without", Wide("Name,City\r\n", true), IMPORT_ENCODING::UTF16BE, 0},
        {"Cyrillic UTF-16LE without", cyrillicLe, IMPORT_ENCODING::UTF16LE, 0},
        {"too few NULs to tell", Wide("ab", false), IMPORT_ENCODING::BYTES, 0},
        {"NULs at both parities", std::string("a\0b\0\0c\0d\0e", 11), IMPORT_ENCODING::BYTES, 0},
        {"a NUL unit", std::string("a\0b\0c\0d\0\0\0", 10), IMPORT_ENCODING::BYTES, 0},
        {"a run of NULs", "a" + std::string(100, '\0') + "b,c", IMPORT_ENCODING::BYTES, 0},
        {"random, 1 in 30 NUL", RandomWithNuls(4096, 30, 7), IMPORT_ENCODING::BYTES, 0},
        {"random, 1 in 30 NUL, short", RandomWithNuls(40, 30, 11), IMPORT_ENCODING::BYTES, 0},
        {"NUL every other byte, controls between", std::string("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0", 12),
         IMPORT_ENCODING::BYTES, 0},
        {"few NULs at one parity", "a\0" + std::string(40, 'x'), IMPORT_ENCODING::BYTES, 0},
        {"a lone surrogate", Wide("Name,", false) + std::string("\x00\xdc", 2) + Wide("City\r\n", false),
         IMPORT_ENCODING::BYTES, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so Sniff has to set the length even when it finds no mark.
        std::size_t nMark = 99;
        EXPECT_EQ(CImportText::Sniff(c.start, nMark), c.encoding) << c.pszWhat;
        EXPECT_EQ(nMark, c.nMark) << c.pszWhat;
    }
}

// Every reader of the engine opens its file here: a mark is never read, UTF-16 reads as UTF-8.
TEST(ImportText, FilesWithAMarkOrInUtf16OpenAsTheirText)
{
    if (!CLetterModule::Get())
        GTEST_SKIP() << "built without ICU: UTF-16 is read as bytes";
    const std::string de = "\xd0\x94";  // Д
    // The explicit lengths keep what follows an embedded NUL, which a string made from the bare
    // literal would drop. In the big-endian case d8 00 is a high surrogate followed by 00 63
    // instead of its low half; it reads as U+FFFD, bytes ef bf bd, and the c after it is kept.
    const struct {
        const char* pszWhat;
        std::string stored, text;
        bool bFromUtf16;
    } cases[] = {
        {"plain bytes stay", std::string("a\0b\xe9", 4), std::string("a\0b\xe9", 4), false},
        {"UTF-8 mark", "\xef\xbb\xbf" "Name,x\n", "Name,x\n", false},
        {"only a mark", "\xef\xbb\xbf", "", false},
        {"UTF-16LE with a mark", "\xff\xfe" + Wide("Name\t", false) + "\x14\x04" + Wide("\r\n", false),
         "Name\t" + de + "\r\n", true},
        {"UTF-16BE with a mark, a lone surrogate", "\xfe\xff" + Wide("ab", true) + std::string("\xd8\0", 2) + Wide("c", true),
         "ab\xef\xbf\xbd" "c", true},
        {"UTF-16LE without a mark", Wide("Name,City\r\nJo,Oslo\r\n", false), "Name,City\r\nJo,Oslo\r\n", true},
    };
    for (const auto& c : cases) {
        const CTempFile file(c.stored);
        for (int n = 0; n < 2; ++n) {  // the second time from the copy kept
            long nSize = 0;
            bool bFromUtf16 = false;
            const std::string text = ReadAsTheEngine(file.Path(), nSize, bFromUtf16);
            EXPECT_EQ(text, c.text) << c.pszWhat;
            // The size is that of the text, not of the stored bytes: the little-endian case with a
            // mark stores 18 bytes and reports 9, five for Name and the tab, two for the Cyrillic
            // letter and two for the line end.
            EXPECT_EQ(nSize, static_cast<long>(c.text.size())) << c.pszWhat;
            EXPECT_EQ(bFromUtf16, c.bFromUtf16) << c.pszWhat;
        }
    }
}

TEST(ImportText, ChangedFileIsDecodedAgain)
{
    if (!CLetterModule::Get())
        GTEST_SKIP() << "built without ICU: UTF-16 is read as bytes";
    const CTempFile file("\xff\xfe" + Wide("a,b\n", false));
    long nSize = 0;
    bool bFromUtf16 = false;
    // This read leaves a decoded copy behind; the read after the change must not be answered from
    // it.
    EXPECT_EQ(ReadAsTheEngine(file.Path(), nSize, bFromUtf16), "a,b\n");
    file.Write("\xff\xfe" + Wide("c,d\n", false));  // same size, perhaps the same time: the bytes differ
    EXPECT_EQ(ReadAsTheEngine(file.Path(), nSize, bFromUtf16), "c,d\n");
}

// A UTF-8 mark costs no copy: the file itself is read from the byte after it, so a temporary
// folder that cannot be used does not matter. UTF-16 still needs its decoded copy there.
TEST(ImportText, AUtf8MarkIsSkippedWhereTheFileStands)
{
    const CTempFile marked("\xef\xbb\xbf" "a,b\n"), wide("\xff\xfe" + Wide("a,b\n", false));
    const CTmpDirSetting noFolder("/nonexistent");
    FILE* pFile = nullptr;
    int nError = 0;
    // The file holds 7 bytes, but the 3 of the mark are not part of the size; they are the start
    // offset checked below.
    EXPECT_EQ(CImportFile::Open(marked.Path(), pFile, nError, [](const char*) {}), 4);
    ASSERT_NE(pFile, nullptr);
    struct stat held {}, file {};
    ASSERT_EQ(::fstat(::fileno(pFile), &held), 0);
    ASSERT_EQ(::stat(marked.Path().c_str(), &file), 0);
    // A copy would be another file with its own inode number, so equal numbers show that the
    // stream is on the import itself.
    EXPECT_EQ(held.st_ino, file.st_ino);
    EXPECT_EQ(CImportStart::Of(pFile), 3);
    EXPECT_EQ(std::fgetc(pFile), 'a');  // it stands at its start
    CImportStart::Close(pFile);

    // Returns instead of skipping, because the checks of the UTF-8 mark above have run and need no
    // decoder.
    if (!CLetterModule::Get())
        return;
    // The import itself exists, so the ENOENT expected here comes from the temporary folder that
    // the decoded copy needs.
    EXPECT_EQ(CImportFile::Open(wide.Path(), pFile, nError, [](const char*) {}), -1);
    EXPECT_EQ(pFile, nullptr);
    EXPECT_EQ(nError, ENOENT);
}

TEST(TextDetector, TheBytesAbove127TellTheFormat)
{
    // Where both kinds of bytes occur, their share matters and not which comes first: 400 valid
    // sequences against one stray byte, or 50 after one, stay UTF-8, while 1 against 1, 20 against
    // 20 and 1 against 40 give Windows-1252. Overlong forms and encoded surrogates count as not
    // UTF-8 although their bytes have its shape.
    const struct {
        std::string bytes;
        bool bWhole;
        TEXT_FORMAT format;
    } cases[] = {
        {"plain, ASCII\r\n", true, TEXT_FORMAT::ASCII},
        {"J\xc3\xb6rgen \xe6\x97\xa5 \xf0\x9f\x98\x80", true, TEXT_FORMAT::UTF8},
        {"J\xf6rgen", true, TEXT_FORMAT::WINDOWS_1252},
        {"\xc3\xb6 then \xf6", true, TEXT_FORMAT::WINDOWS_1252},
        {"cut \xe6\x97", false, TEXT_FORMAT::UTF8},        // the sample's end cut it
        {"cut \xe6\x97", true, TEXT_FORMAT::WINDOWS_1252},  // the file's end cut it
        {"overlong \xc0\xaf", true, TEXT_FORMAT::WINDOWS_1252},
        {"surrogate \xed\xa0\x80", true, TEXT_FORMAT::WINDOWS_1252},
        {std::string(20, 'a') + "\x80", true, TEXT_FORMAT::WINDOWS_1252},
        // A few stray bytes among letters in UTF-8 do not make the file Windows-1252.
        {Repeated("Jos\xc3\xa9 M\xc3\xbcller,Boston\n", 200) + "Fran\xe7ois,Paris\n", true, TEXT_FORMAT::UTF8},
        {"Fran\xe7ois\n" + Repeated("Jos\xc3\xa9\n", 50), true, TEXT_FORMAT::UTF8},
        {Repeated("J\xf6rgen \xc3\xa9\n", 20), true, TEXT_FORMAT::WINDOWS_1252},  // half not UTF-8
        {Repeated("M\xfc" "ller,Stra\xdf" "e\n", 20) + "Jos\xc3\xa9", true, TEXT_FORMAT::WINDOWS_1252},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTextDetector::FromBytes(c.bytes, c.bWhole), c.format) << c.bytes;
        // FromStream meets the real end of the file, so a sample that was cut short cannot be put
        // to it.
        if (!c.bWhole)
            continue;
        const CTempFile file(c.bytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        ASSERT_TRUE(pFile);
        EXPECT_EQ(CTextDetector::FromStream(pFile).format, c.format) << c.bytes;
        // The detector has read the bytes by now, so position 0 means it went back and the caller
        // can read from the first byte.
        EXPECT_EQ(std::ftell(pFile), 0);
        std::fclose(pFile);
    }
}

TEST(TextDetector, SequenceAcrossReadsIsWhole)
{
    // A letter that straddles the detector's 1 MiB reads, then a Windows-1252 byte later on.
    std::string bytes(std::size_t{1} << 20, 'a');
    // c3 stands at offset 1048575, the last byte of the first read, and b6 at 1048576 opens the
    // next one. Judged read by read, they would be two stray bytes and no letter.
    bytes[bytes.size() - 1] = '\xc3';
    bytes += "\xb6" + std::string(100, 'b');
    const CTempFile utf8(bytes);
    const CTempFile cp1252(bytes + "\xf6");
    for (const auto& [pFile, format] : {std::pair{&utf8, TEXT_FORMAT::UTF8}, std::pair{&cp1252, TEXT_FORMAT::WINDOWS_1252}}) {
        FILE* p = std::fopen(pFile->Path().c_str(), "rb");
        ASSERT_TRUE(p);
        EXPECT_EQ(CTextDetector::FromStream(p).format, format);
        std::fclose(p);
    }
}

TEST(TagText, TheDocumentsOwnTagsInAnyCase)
{
    // The tag name may be in any case, but what must follow it differs: "<Meta name" and even
    // "<metal" count without a closing bracket, while "<BODY" and "<BR" do not. Other tags, such
    // as <b>, do not count.
    const struct {
        std::string text;
        bool bHolds;
    } cases[] = {
        {"</BODY><BODY>", true}, {"a <br> b", true}, {"x</html>", true}, {"<Meta name", true},
        {"<body>", true},        {"<b>bold</b>", false}, {"a < b > c", false}, {"<BODY", false},
        {"<BR", false},          {"", false},            {"<metal", true},   {"1 <2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTagText::Holds(c.text.data(), c.text.size()), c.bHolds) << c.text;
}
