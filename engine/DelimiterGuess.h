#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Guesses the delimiters of a delimited text file from its first bytes, by the scan's own quote
// rule: every double quote switches delimiter recognition off or on again.
// Results are the choice texts of the delimiter lists.
class CDelimiterGuess {
public:
    static constexpr std::size_t SAMPLE_BYTES = 64 * 1024;  // bytes looked at
    static constexpr std::size_t SAMPLE_LINES = 100;        // lines compared for the field guess

    // "LF" when more lines of the sample end in a bare LF than in CR LF (outside quotes), else
    // "CR/LF", also when the sample holds no line end at all.
    static const char* RecordChoice(std::string_view sample);

    // Of "Comma", "Semi-Colon" and "Tab", the one that splits the sample's lines (ended by
    // strRecordDelim) into the same number of fields most often; on a tie the larger number of
    // fields, then the list order. "Comma" when none of them occurs outside quotes.
    // bCut tells that the sample stops inside the file, so its last line is left out.
    static const char* FieldChoice(std::string_view sample, std::string_view recordDelim, bool bCut);

    // Up to SAMPLE_BYTES from the start of the stream, which is then set back to its start.
    // bCut is set when the stream holds more.
    static std::string ReadSample(FILE* pFile, bool& bCut);
};
