#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "TextFormat.h"

// Which text format reads the letters of a file whose format the user did not choose. Bytes
// below 128 read alike in every format, so the decision looks only from the first byte above
// 127 on: ASCII when there is none, UTF-8 when most of the bytes above 127 from there form
// valid UTF-8 sequences (a few stray bytes are left out, with a notice), else Windows-1252.
class CTextDetector {
public:
    static constexpr std::size_t SAMPLE_BYTES = std::size_t{64} << 20;  // searched for a first letter
    static constexpr std::size_t NOTICE_BYTES = std::size_t{1} << 20;   // searched for the notices
    static constexpr std::size_t WINDOW_BYTES = std::size_t{4} << 20;   // judged from the first letter on, at most
    static constexpr int64_t ENOUGH = 4096;  // sequences and stray bytes that settle the decision

    struct RESULT {
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        int nReadErrno = 0;  // a read that failed (the format is then ASCII)
    };

    // What the bytes above 127 tell: sequences of valid UTF-8 and bytes that are in none.
    struct TALLY {
        int64_t nValid = 0;
        int64_t nInvalid = 0;
        // ASCII with neither; UTF-8 when the valid sequences are the majority; else Windows-1252.
        TEXT_FORMAT Format() const;
    };

    // From bytes at the start of a file; bWhole tells that they are all of it (else a sequence
    // cut by their end counts as valid).
    static TEXT_FORMAT FromBytes(std::string_view bytes, bool bWhole);

    // From pFile's text (from its import start): its first byte above 127 within nLimit bytes
    // and a window from there. Read at offsets: the stream is left at its start.
    static RESULT FromStream(FILE* pFile, std::size_t nLimit = SAMPLE_BYTES);
    // The same from the file open as fd from byte nStart on; its position is not moved.
    static RESULT FromDescriptor(int fd, int64_t nStart, std::size_t nLimit = SAMPLE_BYTES);
};
