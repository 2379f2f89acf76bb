#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "TextFormat.h"

// Which text format reads the letters of a file whose format the user did not choose: ASCII
// when it holds no byte above 127 (its document is the same in every format), UTF-8 when those
// bytes form UTF-8, else Windows-1252.
class CTextDetector {
public:
    static constexpr std::size_t SAMPLE_BYTES = std::size_t{64} << 20;  // how much of the file is read
    static constexpr std::size_t NOTICE_BYTES = std::size_t{1} << 20;   // read for the "looks like UTF-8" notice

    struct RESULT {
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        int nReadErrno = 0;  // a read that failed (the format is then ASCII)
    };

    // From bytes at the start of a file; bWhole tells that they are all of it (else a sequence
    // cut by their end counts as valid).
    static TEXT_FORMAT FromBytes(std::string_view bytes, bool bWhole);

    // From up to nLimit bytes of pFile from its start; the stream is left at its start.
    static RESULT FromStream(FILE* pFile, std::size_t nLimit = SAMPLE_BYTES);
    // The same from the file open as fd from byte nStart on, read at offsets of its own: its
    // position is not moved.
    static RESULT FromDescriptor(int fd, int64_t nStart, std::size_t nLimit = SAMPLE_BYTES);
};
