#pragma once

// The block scanner: the masks of a 64-byte block (the double quote, two delimiter bytes and the
// quote parity) and the step that carries the quote state from one block to the next. Every
// block loop of the engine reads its blocks here: the record scan and its record count, both
// exports' delimiter searches and record walks, and detection. Each is entered through
// ByteScan::Dispatch, so every scanning path reaches all of them. Nothing here allocates.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ByteScan.h"

class CBlockScanner {
public:
    static constexpr unsigned char QUOTE = '"';

    // Bit k of each mask stands for byte k of the block.
    struct MASKS {
        uint64_t quotes;  // the double quotes
        uint64_t first;   // bytes equal to the first byte looked for
        uint64_t second;  // bytes equal to the second
        uint64_t parity;  // bit k: an odd number of quotes in bytes 0..k of the block
    };

    // What a step over a block comes to: the delimiter bytes outside quotes, and the quote
    // state after the step.
    struct STEP {
        uint64_t hits;
        bool bQuoted;
    };

    // The masks of the 64 bytes at p (all readable) on scanning path Scan.
    template <class Scan> static MASKS Read(const unsigned char* p, unsigned char cFirst, unsigned char cSecond)
    {
        const uint64_t quotes = Scan::Mask64(p, QUOTE);
        return {quotes, Scan::Mask64(p, cFirst), Scan::Mask64(p, cSecond), Scan::PrefixXor(quotes)};
    }

    // The same for a block of which only the first nValid bytes (1 to 64) are file bytes: quotes
    // past them are not counted, so parity repeats the last file byte's bit; first and second
    // are then undefined past them.
    template <class Scan>
    static MASKS ReadPart(const unsigned char* p, std::size_t nValid, unsigned char cFirst, unsigned char cSecond)
    {
        const uint64_t quotes = Scan::Mask64(p, QUOTE) & Span(nValid);
        return {quotes, Scan::Mask64(p, cFirst), Scan::Mask64(p, cSecond), Scan::PrefixXor(quotes)};
    }

    // The bits of the first nSpan bytes (0 to 64).
    static uint64_t Span(std::size_t nSpan)
    {
        return nSpan < ByteScan::BLOCK ? (uint64_t{1} << nSpan) - 1 : ~uint64_t{0};
    }

    // The bytes of a block that stand outside quotes (a quote counts on the side it opens or
    // closes from), given inQuotes all ones when the block starts inside quotes, else zero.
    static uint64_t Outside(const MASKS& m, uint64_t inQuotes) { return ~(m.parity ^ m.quotes ^ inQuotes); }

    // inQuotes for the block after m, from inQuotes for m, when the whole block was read.
    static uint64_t Carry(const MASKS& m, uint64_t inQuotes)
    {
        return inQuotes ^ static_cast<uint64_t>(static_cast<int64_t>(m.parity) >> 63);
    }

    // The step over bits [nShift, nShift + nSpan) of a block (nSpan at least 1, at most
    // 64 - nShift) whose quote parity from the block's start is parity and delimiter bytes
    // delims, from quote state bQuoted; bit k of hits stands for bit nShift + k.
    static STEP Step(uint64_t parity, uint64_t delims, unsigned nShift, std::size_t nSpan, bool bQuoted)
    {
        // The quotes before the shift, and the state before the block, flip every bit.
        const bool bBefore = nShift > 0 && ((parity >> (nShift - 1)) & 1) != 0;
        const uint64_t inside = (parity >> nShift) ^ (bQuoted != bBefore ? ~uint64_t{0} : 0);
        return {(delims >> nShift) & Span(nSpan) & ~inside, ((inside >> (nSpan - 1)) & 1) != 0};
    }
};
