#pragma once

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
    // A file with a byte-order mark or stored as UTF-16 opens as its decoded copy (see
    // CImportText), its size the copy's. nError gets the errno of the failure, 0 otherwise. trace receives the refresh's
    // diagnostic texts ("Import File not found", "File Opened For Read").
    static long Open(const std::string& strPath, FILE*& pFile, int& nError, const TraceFn& trace);

    // Open without a trace, closing the stream again: the size, or -1 with nError set.
    static long Measure(const std::string& strPath, int& nError);
};
