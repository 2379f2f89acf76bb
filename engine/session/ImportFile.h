#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Opening the import file for a refresh: read without line-end translation, size told.
class CImportFile {
public:
    using TraceFn = std::function<void(const char*)>;

    // Opens the non-empty path strPath ("rb") into pFile and returns its size in bytes; the open
    // never waits (a FIFO without a writer opens at once, its size untold).
    // Returns -1 with pFile null when it cannot be opened (a folder counts as such); a size
    // below 1 (empty, or not told, as for a pipe) closes the stream again and leaves pFile null.
    // A UTF-8 file with a byte-order mark opens in place with its start past the mark, a file
    // stored as UTF-16 as its decoded copy (see CImportText); either way the size is the text's.
    // nError gets the errno of the failure, 0 otherwise. trace receives the refresh's diagnostic
    // texts ("Import File not found", "File Opened For Read").
    // With nStart above 0 the import is the text's bytes from nStart on: the size is theirs, and
    // the stream stands there with that start given to it (see CImportStart). The stream stands
    // at its start; close it with CImportStart::Close.
    static long Open(const std::string& strPath, FILE*& pFile, int& nError, const TraceFn& trace,
                     int64_t nStart = 0);

    // Open without a trace, closing the stream again: the size, or -1 with nError set.
    static long Measure(const std::string& strPath, int& nError, int64_t nStart = 0);

private:
    // Moves the open stream pFile of nSize bytes of text to nStart past its start and gives it
    // that start: the bytes from there, 0 when none, or -1 with nError set when the seek fails.
    static long Skip(FILE* pFile, long nSize, int64_t nStart, int& nError);
};
