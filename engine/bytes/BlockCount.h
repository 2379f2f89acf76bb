#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "BlockScanner.h"

// Counts records of whole 64-byte blocks for a record delimiter of LEN different bytes (one, or
// two such as CR LF): no two delimiters overlap, so each one outside quotes ends a record.
// Scan is a ByteScan policy. Reads only the blocks it counts; owns nothing.
class CBlockCount {
public:
    // The blocks counted from offset i of p, up to nEnd.
    struct RESULT {
        std::size_t nStop;    // where it stopped: i, or just after the last block counted
        int64_t nRecords;     // record delimiters counted
        std::size_t nEndsAt;  // end of the last counted block that a delimiter ends; 0 if none
    };

    // Counts from i with inQuotes all ones inside quotes (updated to the state at nStop). Stops
    // at nEnd, before a block that would end nRoom records or more, and before a block whose
    // last byte may begin a delimiter.
    template <class Scan, std::size_t LEN>
    static RESULT Count(const unsigned char* p, std::size_t i, std::size_t nEnd, const char* pszDelim,
                        int64_t nRoom, uint64_t& inQuotes)
    {
        const unsigned char cFirst = static_cast<unsigned char>(pszDelim[0]);
        const unsigned char cLast = static_cast<unsigned char>(pszDelim[LEN - 1]);
        RESULT result = {i, 0, 0};
        uint64_t inside = inQuotes;
        for (; i + 64 <= nEnd; i += 64) {
            const CBlockScanner::MASKS block = CBlockScanner::Read<Scan>(p + i, cFirst, cLast);
            const uint64_t firsts = block.first & CBlockScanner::Outside(block, inside);
            const uint64_t ends = LEN == 1 ? firsts : firsts & (block.second >> 1);
            const int64_t nEnds = std::popcount(ends);
            if (result.nRecords + nEnds >= nRoom || (LEN == 2 && (firsts >> 63) != 0))
                break;
            result.nRecords += nEnds;
            // Only a delimiter that ends with the block can end the file.
            if ((ends >> (64 - LEN)) & 1)
                result.nEndsAt = i + 64;
            inside = CBlockScanner::Carry(block, inside);
        }
        result.nStop = i;
        inQuotes = inside;
        return result;
    }
};
