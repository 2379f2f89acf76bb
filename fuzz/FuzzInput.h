#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One case of the export fuzz harness: the two delimiter choices and "Other" texts, the mappings,
// the user-interface turn that cancels (-1: none) and the import file. Its byte form is a short
// head and then the file: any bytes decode (missing ones read as 0), so the fuzzer may mutate
// the head and the file alike, and Encode writes a case back, for the seed corpus.
class CFuzzInput {
public:
    static const std::vector<std::string> FIELD_CHOICES;
    static const std::vector<std::string> RECORD_CHOICES;
    static const std::vector<std::string> NAMES;  // catalogue names and one that is not

    std::string fieldChoice = "Comma", recordChoice = "CR/LF";
    std::string fieldOther, recordOther;             // at most four bytes each
    std::vector<std::pair<int, std::string>> maps;   // field number (-3 to 30), a NAMES entry
    int nCancel = -1;                                // -1 to 40
    std::string file;

    static CFuzzInput Decode(const uint8_t* pData, std::size_t nSize);
    // Choices and names outside the tables, values outside their ranges and mappings beyond the
    // sixth encode as others; no mapping encodes as one (field 1, the first name).
    std::string Encode() const;
};
