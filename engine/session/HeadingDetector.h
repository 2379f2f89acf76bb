#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Guesses, from the first records of an import, whether lines stand before the table (an
// account number, a period, a title, as bank statements begin) and whether the table's first
// record holds headings. Shared by the window (which proposes both) and the command line (which
// tells them). A guess only: the user's choice always wins.
//
// The table is the run of records with the field count most of the sample's records have (two
// fields or more); the records before its first one are the preamble to skip, at most
// MAX_SKIP of them. Its first record holds headings when: every field is text (a letter, no
// '@', not a number or a date), the texts are distinct (case aside), at least one record
// follows, no heading stands again in its own column below, and the records below are unlike it:
// some column holds mostly numbers, dates or addresses with '@' below a text heading, or at
// least two headings (the one, in a one-field table) are in the heading match table
// (CHeadingNames).
class CHeadingDetector {
public:
    static constexpr std::size_t SAMPLE_BYTES = 256 * 1024;  // how much of the file is looked at
    static constexpr std::size_t SAMPLE_RECORDS = 60;
    static constexpr int64_t MAX_SKIP = 20;

    struct RESULT {
        bool bHeadings = false;
        int64_t nSkip = 0;    // records before the table
        int nReadErrno = 0;   // a read that failed: its errno (no headings, nothing skipped)
    };

    // From records split into their fields' texts, first record first.
    static RESULT FromRecords(const std::vector<std::vector<std::string>>& records);
    // From the start of pFile (its import start; see CImportStart), split by the delimiters.
    static RESULT FromStream(FILE* pFile, const char* pszFieldDelim, const char* pszRecordDelim);

    // Up to nMax records from the start of pFile, within SAMPLE_BYTES, each split into its
    // fields' raw texts by the scan's rules (a double quote switches delimiters off and on; a
    // field in quotes loses them and "" inside is one quote). A last record cut by the sample is
    // left out. The stream's position is left anywhere; nErrno gets a read's errno, else 0.
    static std::vector<std::vector<std::string>> LeadRecords(FILE* pFile, const char* pszFieldDelim,
                                                             const char* pszRecordDelim, std::size_t nMax,
                                                             int& nErrno);
};
