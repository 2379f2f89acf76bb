#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// How an import file's text is stored, from its first bytes: plain bytes, UTF-8 after a
// byte-order mark, or UTF-16 in either order (with a mark, or known by its NUL bytes).
enum class IMPORT_ENCODING { BYTES, UTF8_BOM, UTF16LE, UTF16BE };

// Reads a file stored as UTF-16 through a decoded copy: UTF-8 without the mark, in an unlinked
// temporary file, so that every reader of the engine sees text and no mark. A UTF-8 file with a
// mark is read where it stands from the byte after the mark (see CImportStart); plain bytes are
// read where they stand, unchanged.
class CImportText {
public:
    static constexpr std::size_t SNIFF_BYTES = 4096;  // how much of the start tells the storage
    static constexpr std::size_t UTF8_MARK = 3;       // the bytes of a UTF-8 byte-order mark

    // The storage the first bytes of a file tell; nMark gets the byte-order mark's length.
    static IMPORT_ENCODING Sniff(std::string_view start, std::size_t& nMark);

    // The stream to read for pFile, an open regular file of nSize bytes: pFile itself when its
    // bytes are read as they stand (or the copy cannot be made); pFile given a start past its
    // UTF-8 mark (see CImportStart), standing there, with nSize less the mark; else a stream on
    // its decoded copy, with pFile closed and nSize set to the copy's size. The last copy made is
    // kept and used again while the file is unchanged. Null, with pFile closed and nError set,
    // when the file cannot be read. Close what it returns with CImportStart::Close.
    // A spreadsheet (see CSheetFile) is read as the delimited copy of its chosen sheet (see
    // ChooseSheet), kept alike; one that cannot be read fails with EINVAL.
    static FILE* Open(FILE* pFile, long& nSize, int& nError);

    // A new decoded copy of the UTF-16 file open at fd, read from its start: a file descriptor
    // owned by the caller, or -1 with the reason in strError. encoding gets how the file is
    // stored; BYTES (also for UTF-16 in a build without a decoder) and UTF8_BOM need no copy:
    // -1 with strError empty.
    static int DecodedCopy(int fd, IMPORT_ENCODING& encoding, std::string& strError);

    // Whether pFile reads a decoded copy of UTF-16 text, whose letters are UTF-8 whatever text
    // format the user chose.
    static bool FromUtf16(FILE* pFile);
    // Tells that the file open at fd holds decoded UTF-16 too (a part of a decoded copy).
    static void MarkFromUtf16(int fd);

    // The sheet that Open reads of the spreadsheets it opens (see CSheetFile): by its name, else
    // its number from 1; empty, or one the file lacks: the first.
    static void ChooseSheet(const std::string& strSheet);
    // The sheets' names of the spreadsheet whose sheet pFile reads (nSheet gets the one read);
    // empty when pFile reads no sheet.
    static std::vector<std::string> SheetNames(FILE* pFile, std::size_t& nSheet);
    // Why the last spreadsheet Open met could not be read ("is protected by a password"); empty
    // when it could.
    static std::string SheetFailure();

    // A new unlinked temporary file in $TMPDIR (or /tmp), open for reading and writing and owned
    // by the caller; -1 with the reason in strError.
    static int NewTemporary(std::string& strError);

private:
    // A stream of its own on the copy open at fdCopy, in place of pFile (closed): nSize gets the
    // copy's size. Null, with both closed and nError set, when it cannot be opened.
    static FILE* ReadCopy(int fdCopy, FILE* pFile, long& nSize, int& nError);
    // The stream on the delimited copy of the chosen sheet of pFile, a spreadsheet (made anew
    // unless kept); null with pFile closed and nError set when it cannot be read.
    static FILE* SheetCopy(FILE* pFile, const struct stat& info, std::string_view start, long& nSize, int& nError);
    // Gives pFile the start nMark past its UTF-8 mark and moves it there; nSize loses the mark.
    // Null with pFile closed and nError set when the seek fails.
    static FILE* SkipMark(FILE* pFile, int64_t nMark, long& nSize, int& nError);
    static bool CopyDecoded(int fdFrom, int fdTo, IMPORT_ENCODING encoding, std::size_t nMark, std::string& strError);
};
