#pragma once

#include <cstdint>
#include <string_view>

#include "TextFormat.h"

// What a scan or a conversion found that the user should be told, though the rules were kept:
// what the field texts left out, a double quote that never closed, and a file that looks like
// UTF-16. The engine fills it; front ends show it.
struct IMPORT_NOTICES {
    CTextFormat::LOSS loss;         // left out of the texts written (or shown)
    int64_t nLossRecords = 0;       // records whose texts lost something
    int64_t nFirstLossRecord = 0;   // the first of them; 0: none
    int64_t nOpenQuoteRecord = 0;   // the record in which a never-closed double quote opened; 0: none
    bool bLooksUtf16 = false;       // a UTF-16 byte-order mark, or NUL at every other byte at the start
    bool bLooksUtf8 = false;        // read as Windows-1252, though its bytes above 127 form UTF-8
    TEXT_FORMAT keeping = TEXT_FORMAT::UTF8;  // the format that keeps the file's letters
    int64_t nTagFields = 0;         // written fields holding text the word processor reads as its tags
    int64_t nFirstTagRecord = 0;    // the first record with such a field; 0: none
    int64_t nFieldNoRecordHas = 0;  // a mapped field beyond every record's last; 0: none
    int64_t nMostFields = 0;        // with it: the most fields a record has

    // Counts record nRecord, just written, as one whose texts lost something when the loss grew
    // past nSeen, the total after the record before it (brought up to date).
    void NoteRecord(int64_t nRecord, int64_t& nSeen)
    {
        if (loss.Total() == nSeen)
            return;
        nSeen = loss.Total();
        ++nLossRecords;
        if (nFirstLossRecord == 0)
            nFirstLossRecord = nRecord;
    }

    // Counts nFields fields of record nRecord that hold document tag text.
    void NoteTags(int64_t nRecord, int64_t nFields)
    {
        nTagFields += nFields;
        if (nFirstTagRecord == 0)
            nFirstTagRecord = nRecord;
    }

    // Whether the first bytes of a file look like UTF-16: a byte-order mark, or NUL bytes at
    // every other position (and no others) in its first up to 64 bytes.
    static bool LooksUtf16(std::string_view start)
    {
        if (start.size() >= 2 && ((start[0] == '\xff' && start[1] == '\xfe') || (start[0] == '\xfe' && start[1] == '\xff')))
            return true;
        const std::size_t n = start.size() < 64 ? start.size() & ~std::size_t{1} : 64;
        if (n < 4)
            return false;
        for (const std::size_t nZero : {std::size_t{0}, std::size_t{1}}) {
            bool bAll = true;
            for (std::size_t i = 0; i < n && bAll; ++i)
                bAll = (start[i] == '\0') == (i % 2 == nZero);
            if (bAll)
                return true;
        }
        return false;
    }
};
