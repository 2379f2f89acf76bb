#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Where the import begins in the engine's import stream. The engine reads the byte range
// [start, end of file) as its whole import (the records after a heading record, say); every
// reader of that stream seeks, reads at an offset and measures through this class, with offsets
// counted from the start. A stream never given a start begins at byte 0, so a reader handed any
// other stream reads it whole.
class CImportStart {
public:
    // Gives pFile (not owned) the start nStart; 0 forgets it. The stream must be closed through
    // Close, or forgotten, before another stream could reuse its address.
    static void Set(FILE* pFile, int64_t nStart);
    // The start of pFile: 0 unless set.
    static int64_t Of(FILE* pFile);

    // Seeks pFile to nOffset bytes past its start; 0, or -1 with errno set.
    static int Seek(FILE* pFile, int64_t nOffset);
    // Reads up to n bytes at nOffset past the start, by the stream's descriptor (the stream's
    // position is left alone); the count, or -1 with errno set.
    static ssize_t ReadAt(FILE* pFile, void* p, std::size_t n, int64_t nOffset);
    // The bytes from the start to the end of a file of nFileSize bytes: never below 0.
    static int64_t SizeOf(FILE* pFile, int64_t nFileSize);

    // Forgets pFile's start and closes it; fclose's result.
    static int Close(FILE* pFile);
};
