/*
 * Builds the lookup table in layers: defaults by byte range first, then the special bytes, where a
 * later write overrides an earlier one.
 */
#include "ByteClasses.h"

CByteClasses::TABLE CByteClasses::Make(bool bInQuotes, const char* pszFieldDelim, const char* pszRecordDelim,
                                       bool bHigh)
{
    TABLE table;
    for (int b = 0; b < 256; ++b)
        table[b] = b > 127 ? (bHigh ? BC_HIGH : BC_SKIP) : b == 0 ? BC_SKIP : BC_TEXT;
    table['&'] = BC_AMP;
    if (!bInQuotes) {
        // An empty delimiter is passed over, so NUL keeps BC_SKIP.
        if (pszRecordDelim[0])
            table[static_cast<unsigned char>(pszRecordDelim[0])] = BC_RECORD_DELIM;
        if (pszFieldDelim[0])
            table[static_cast<unsigned char>(pszFieldDelim[0])] = BC_FIELD_DELIM;
    }
    table['"'] = BC_QUOTE;
    return table;
}
