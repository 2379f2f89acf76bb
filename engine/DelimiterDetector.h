#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Guesses a delimited file's two delimiters from its start, as choice texts of the delimiter
// lists. Record delimiter: the line end the file uses outside double quotes, "CR/LF" or "LF"
// (the more frequent one; "CR/LF" when there is none). Field delimiter: the one of "Comma",
// "Semi-Colon" and "Tab" that splits the first lines most consistently ("Comma" when none
// appears outside quotes).
class CDelimiterDetector {
public:
    static constexpr std::size_t SAMPLE_BYTES = 64 * 1024;  // how much of the file is looked at
    static constexpr int SAMPLE_LINES = 20;                 // lines compared for the field delimiter

    struct RESULT {
        std::string strFieldChoice;
        std::string strRecordChoice;
        bool bFieldFound = false;   // false: no candidate appeared, "Comma" is the fallback
        bool bRecordFound = false;  // false: no line end appeared, "CR/LF" is the fallback
        int nReadErrno = 0;         // a read or seek that failed: its errno (the choices are the fallbacks)
    };

    // From the first bytes of a file; bWhole tells that they are the whole file (so a last line
    // without a line end counts as a line).
    static RESULT FromBytes(const char* pData, std::size_t nSize, bool bWhole);

    // Reads up to SAMPLE_BYTES from pFile's current position and seeks back there. A stream that
    // cannot be read or sought gives the fallbacks, with the failure's errno in nReadErrno.
    // When the first SAMPLE_BYTES hold no line end, the first one after them decides the record
    // delimiter, so the stream is read on to it.
    static RESULT FromStream(FILE* pFile);

private:
    // FromStream's answer for a first line longer than the sample, which is in buffer with one
    // byte after it; the stream stands after that byte and is sought back to nStart.
    static RESULT FromLongFirstLine(FILE* pFile, std::vector<char>& buffer, long nStart);
    // Seeks pFile back to nStart; 0, or the errno of a read that failed before or of the seek.
    static int Rewind(FILE* pFile, long nStart);
    // The fallbacks, told as a read that failed with nErrno (EIO when 0).
    static RESULT Failed(int nErrno);
};
