#pragma once

#include <cstdio>

// The first record of an import file taken as headings: where the records after it start.
class CHeadingRecord {
public:
    // The offset of the first byte after the first record's delimiter, found as the record scan
    // passes over a record that is not the current one: a double quote switches recognition off
    // or on, and outside quotes the record delimiter ends the record. -1 when no byte follows
    // that delimiter or when there is none; READ_FAILED, with errno set, when a read or seek
    // of the stream fails. Reads from the stream's start and leaves its position anywhere.
    static long long NextRecordOffset(FILE* pFile, const char* pszRecordDelim);

    static constexpr long long READ_FAILED = -2;
};
