#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Guesses a delimited file's two delimiters from its start, as choice texts of the delimiter
// lists (and the "Other" text for a field delimiter the list does not offer).
// Record delimiter: the line end the file uses outside double quotes, CR LF, LF or CR (the most
// frequent; when no line end stands outside quotes, as behind a quote left open, the most
// frequent of all; "CR/LF" when there is none). Field delimiter: a first line "sep=X" names it;
// else, of comma, semicolon, tab, pipe, colon, hash, caret and space, the one that splits the
// table's records most consistently into the same number of fields that look like data
// (numbers, dates, whole quoted texts, words without another delimiter in them). Comment lines
// (first byte '#') and a few lines of another shape before the table (a title, "Key: value"
// lines) do not vote; colon, hash and caret must split nine records in ten alike. Comma or
// semicolon always followed by a space becomes the two-byte ", " or "; ". With a quote left
// open, the records and fields are also judged with quotes ignored. A run of spaces counts as
// one delimiter while judging space, but the scan is handed a single space, so a run shows as
// empty fields. "Comma" when nothing splits.
class CDelimiterDetector {
public:
    static constexpr std::size_t SAMPLE_BYTES = 64 * 1024;  // how much of the file is looked at

    struct RESULT {
        std::string strFieldChoice;   // a field list text; "Other" for a delimiter it does not offer
        std::string strFieldOther;    // with "Other": the delimiter's bytes; else empty
        std::string strRecordChoice;  // a record list text
        std::string strField;         // the bytes the choices select
        std::string strRecord;
        bool bFieldFound = false;   // false: no candidate splits the records, "Comma" is the fallback
        bool bRecordFound = false;  // false: no line end appeared, "CR/LF" is the fallback
        bool bMixedLineEnds = false;  // more than one of CR LF, LF and CR ends lines outside quotes
        bool bLooseQuotes = false;    // tab fields whose quotes do not pair up around whole fields
        int nReadErrno = 0;         // a read or seek that failed: its errno (the choices are the fallbacks)
    };

    // From the first bytes of a file; bWhole tells that they are the whole file (so a last line
    // without a line end counts as a line). Only the first SAMPLE_BYTES are looked at.
    static RESULT FromBytes(const char* pData, std::size_t nSize, bool bWhole);

    // Reads up to SAMPLE_BYTES from pFile's current position and seeks back there. A stream that
    // cannot be read or sought gives the fallbacks, with the failure's errno in nReadErrno.
    // When the first SAMPLE_BYTES hold no line end, the first one after them, however far,
    // decides the record delimiter, so the stream is read on to it.
    static RESULT FromStream(FILE* pFile);

private:
    // FromStream's answer for a first line longer than the sample: the line end is the first
    // one outside quotes, read on from nStart; the stream is sought back to nStart.
    static RESULT FromLongFirstLine(FILE* pFile, std::string_view sample, long nStart);
    // Seeks pFile back to nStart; 0, or the errno of a read that failed before or of the seek.
    static int Rewind(FILE* pFile, long nStart);
    // The fallbacks, told as a read that failed with nErrno (EIO when 0).
    static RESULT Failed(int nErrno);
    // Fills in the field delimiter judged on the sample's records split at result.strRecord.
    static void GuessField(std::string_view sample, bool bWhole, RESULT& result);
    // Sets the record delimiter and its list choice.
    static void SetRecord(RESULT& result, std::string_view lineEnd);
};
