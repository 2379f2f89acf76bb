#pragma once

#include <array>
#include <cstdint>

// What each byte means inside a record being split: one table for the bytes outside quotes, one
// for those inside. A plain value; nothing is kept.
class CByteClasses {
public:
    enum BYTE_CLASS : uint8_t { BC_TEXT, BC_QUOTE, BC_FIELD_DELIM, BC_RECORD_DELIM, BC_SKIP, BC_AMP, BC_HIGH };
    using TABLE = std::array<uint8_t, 256>;

    // The table for the NUL-terminated delimiters; bytes above 127 are BC_HIGH when bHigh (a
    // format that keeps letters), else left out as BC_SKIP. Where both delimiters start with the
    // same byte the field delimiter wins, as it is tried first.
    static TABLE Make(bool bInQuotes, const char* pszFieldDelim, const char* pszRecordDelim, bool bHigh);
};
