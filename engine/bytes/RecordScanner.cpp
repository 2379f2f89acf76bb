// Over 500 lines: the pass's loops share its window and record state; they stay together.
#include "RecordScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "BlockCount.h"
#include "BlockScanner.h"
#include "ByteClasses.h"
#include "ByteScan.h"
#include "ImportStart.h"

namespace {

constexpr unsigned char QUOTE = '"';

using ClassTable = CByteClasses::TABLE;
using enum CByteClasses::BYTE_CLASS;

}  // namespace

// The state of one pass and the loops that advance it through a window of the read buffer.
struct CRecordScanner::PASS {
    const CRecordScanner& scanner;
    CScanSink& sink;
    const int64_t nSplit;   // record to split
    const int64_t nSplit2;  // a second record to split, or 0
    ClassTable outside, inside;
    const bool bCountFields;  // fields whose texts the sink does not use may be counted in blocks
    const bool bHighRunsSkip;  // every byte above 127 is left out, inside quotes and outside

    int64_t nRecord;
    bool bInQuotes = false;
    bool bStopped = false;  // stopped after the split record
    int64_t nField = 0;            // fields ended in the record being split
    int64_t nLastRecordFields = 0;  // fields of the last split record that a delimiter ended
    int64_t nFirstFields = 0;      // fields of record nSplit
    std::string text;
    CTextFormat::RUN high;            // a run of bytes above 127 still to be written plainly
    CTextFormat::LOSS loss, loss2;    // what the split records' texts left out
    uint64_t nLastRecordEnd = UINT64_MAX;  // file offset just after the last record delimiter
    uint64_t nAfterQuote = UINT64_MAX;     // file offset just after the last quote split

    // The window: p[0..nAvail) holds file bytes from offset nBase; p[0..nLimit) may be consumed.
    const unsigned char* p = nullptr;
    size_t nAvail = 0, nLimit = 0;
    uint64_t nBase = 0;

    PASS(const CRecordScanner& s, CScanSink& k, int64_t nRec)
        : scanner(s), sink(k), nSplit(nRec), nSplit2(s.m_nSecondRecord),
          outside(CByteClasses::Make(false, s.m_szFieldDelim, s.m_szRecordDelim, Keeps(s))),
          inside(CByteClasses::Make(true, s.m_szFieldDelim, s.m_szRecordDelim, Keeps(s))),
          bCountFields(CanCountFields(s)), bHighRunsSkip(AllSkipped(outside) && AllSkipped(inside)),
          nRecord(s.m_nFirstRecord)
    {
        text.reserve(std::min(s.m_nTextLimit, static_cast<size_t>(MAX_FIELD_TEXT)) + 1);
    }

    static bool Keeps(const CRecordScanner& s) { return s.m_pFormat && s.m_pFormat->KeepsLetters(); }

    // A field delimiter of one byte that a mask finds: not the quote, not above 127 (left out
    // inside quotes) and not the record delimiter's first byte (which it would always beat).
    static bool CanCountFields(const CRecordScanner& s)
    {
        const auto c = static_cast<unsigned char>(s.m_szFieldDelim[0]);
        return s.m_nFieldDelimLen == 1 && c != QUOTE && c < 128 &&
               c != static_cast<unsigned char>(s.m_szRecordDelim[0]);
    }

    static bool AllSkipped(const ClassTable& table)
    {
        return std::all_of(table.begin() + 128, table.end(), [](auto c) { return c == BC_SKIP; });
    }

    CTextFormat::LOSS& Loss() { return nRecord == nSplit ? loss : loss2; }

    // Adds bytes to the run, or ends it with none, appending what of its plain form is complete.
    void AddHigh(std::string_view bytes)
    {
        std::string plain;
        scanner.m_pFormat->AddToRun(high, bytes, plain, Loss());
        Append(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    }
    void FlushHigh()
    {
        std::string plain;
        scanner.m_pFormat->EndRun(high, plain, Loss());
        Append(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    }

    bool Splitting() const
    {
        return nRecord == nSplit || (nSplit2 != 0 && nRecord == nSplit2);
    }

    bool Matches(size_t i, const char* pszDelim, size_t nLen) const
    {
        return i + nLen <= nAvail && ByteScan::StartsWith(p + i, pszDelim, nLen);
    }

    void Append(const unsigned char* pBytes, size_t nLen)
    {
        const size_t nRoom = scanner.m_nTextLimit - text.size();
        text.append(reinterpret_cast<const char*>(pBytes), std::min(nLen, nRoom));
    }

    void NoteFieldCount()
    {
        if (nRecord == nSplit)
            nFirstFields = nField;
    }

    void EndField(bool bRecordEnd)
    {
        ++nField;
        sink.OnFieldEnd(nRecord, nField, text, bRecordEnd);
        text.clear();
    }

    // A record delimiter ends at offset i of the window. The next record is counted at once;
    // Finish takes it back when no byte follows.
    void EndRecord(size_t i)
    {
        if (Splitting()) {
            EndField(true);
            NoteFieldCount();
            nLastRecordFields = nField;
            nField = 0;
        }
        ++nRecord;
        nLastRecordEnd = nBase + i;
    }

    // Advances from i through the window; returns where it stopped (at or after nLimit).
    size_t Run(size_t i)
    {
        while (i < nLimit) {
            if (scanner.m_bStopAfterSplit && nRecord > nSplit && nRecord > nSplit2) {
                bStopped = true;  // a byte follows the split record: it is not the last one
                return nLimit;
            }
            i = Splitting() ? SplitRecord(i) : SkipRecords(i);
        }
        return i;
    }

    // Records that are only counted: just the quote and the record delimiter's first byte matter.
    size_t SkipRecords(size_t i)
    {
        const char* pszDelim = scanner.m_szRecordDelim;
        if (scanner.m_nRecordDelimLen == 0 || pszDelim[0] == '"')
            return nLimit;  // no record can end: nothing left to count or split
        if (std::strchr(pszDelim, QUOTE) == nullptr) {
            i = ByteScan::Dispatch([&](auto scan) { return SkipBlocks<decltype(scan)>(i); });
            if (Splitting())
                return i;
        }
        return SkipBytes(i);
    }

    // The first record after the current one that is split: records before it may be counted
    // in bulk. INT64_MAX when there is none.
    int64_t NextSplit() const
    {
        int64_t nNext = INT64_MAX;
        for (int64_t n : {nSplit, nSplit2})
            if (n > nRecord)
                nNext = std::min(nNext, n);
        return nNext;
    }

    // 64 bytes at a time: the quote parity before each byte comes from a prefix XOR of the quote
    // mask, so record delimiter candidates outside quotes are found without a branch per quote.
    // Exact only when the record delimiter holds no quote, so every quote flips the state.
    // Scan is a ByteScan policy. Records of a one-byte delimiter, or of two different bytes such
    // as CR LF, are counted whole blocks at a time (CountBlocks); the blocks it leaves, and every
    // block of other delimiters, go candidate by candidate.
    template <class Scan> size_t SkipBlocks(size_t i)
    {
        const size_t nLen = scanner.m_nRecordDelimLen;
        const unsigned char cFirst = static_cast<unsigned char>(scanner.m_szRecordDelim[0]);
        const unsigned char cSecond = static_cast<unsigned char>(scanner.m_szRecordDelim[1]);
        uint64_t inQuotes = bInQuotes ? ~uint64_t{0} : 0;  // all ones inside quotes
        while (i + 64 <= nLimit) {
            if (nLen == 1)
                i = CountBlocks<Scan, 1>(i, inQuotes);
            else if (nLen == 2 && cSecond != cFirst)
                i = CountBlocks<Scan, 2>(i, inQuotes);
            if (i + 64 > nLimit)
                break;
            const CBlockScanner::MASKS block = CBlockScanner::Read<Scan>(p + i, cFirst, cFirst);
            uint64_t candidates = block.first & CBlockScanner::Outside(block, inQuotes);
            size_t nNext = i + 64;
            while (candidates) {
                const size_t at = i + static_cast<size_t>(std::countr_zero(candidates));
                candidates &= candidates - 1;
                if (!Matches(at, scanner.m_szRecordDelim, nLen))
                    continue;
                EndRecord(at + nLen);
                if (Splitting()) {
                    bInQuotes = false;  // the delimiter stood outside quotes and holds none
                    return at + nLen;
                }
                const size_t nPast = at + nLen - i;  // bytes of the block consumed so far
                if (nPast >= 64) {
                    nNext = at + nLen;
                    break;
                }
                candidates &= ~((uint64_t{1} << nPast) - 1);
            }
            inQuotes = nNext != i + 64 ? 0 : CBlockScanner::Carry(block, inQuotes);
            i = nNext;
        }
        bInQuotes = inQuotes != 0;
        return i;
    }

    // Counts the records of whole blocks from i (see CBlockCount), up to the block that would
    // reach the next record to split; returns where it stopped.
    template <class Scan, size_t LEN> size_t CountBlocks(size_t i, uint64_t& inQuotes)
    {
        const CBlockCount::RESULT counted =
            CBlockCount::Count<Scan, LEN>(p, i, nLimit, scanner.m_szRecordDelim, NextSplit() - nRecord, inQuotes);
        nRecord += counted.nRecords;
        // Finish looks only for a delimiter that ends the file.
        if (counted.nEndsAt != 0)
            nLastRecordEnd = nBase + counted.nEndsAt;
        return counted.nStop;
    }

    // The same, one search at a time; for window tails and delimiters holding a quote.
    size_t SkipBytes(size_t i)
    {
        const size_t nLen = scanner.m_nRecordDelimLen;
        const unsigned char cFirst = static_cast<unsigned char>(scanner.m_szRecordDelim[0]);
        while (i < nLimit) {
            if (bInQuotes) {
                const void* pQuote = std::memchr(p + i, QUOTE, nLimit - i);
                if (!pQuote)
                    return nLimit;
                bInQuotes = false;
                i = static_cast<size_t>(static_cast<const unsigned char*>(pQuote) - p) + 1;
                continue;
            }
            const size_t at = i + ByteScan::FindEither(p + i, nLimit - i, QUOTE, cFirst);
            if (at == nLimit)
                return nLimit;
            if (p[at] == QUOTE) {
                bInQuotes = true;
                i = at + 1;
            } else if (Matches(at, scanner.m_szRecordDelim, nLen)) {
                i = at + nLen;
                EndRecord(i);
                if (Splitting())
                    return i;
            } else {
                i = at + 1;
            }
        }
        return i;
    }

    // Inside the record being split, the fields from the current one on whose texts the sink
    // does not use are counted 64 bytes at a time, up to a field delimiter; returns where it
    // stopped: at i when it could not go on, else just after a field delimiter.
    size_t SkipFields(size_t i)
    {
        if (!bCountFields || !high.Empty() || i + ByteScan::BLOCK > nLimit)
            return i;
        const int64_t nWanted = sink.NextTextWanted(nRecord, nField + 1);
        if (nWanted <= nField + 1)
            return i;
        return ByteScan::Dispatch([&](auto scan) { return CountFields<decltype(scan)>(i, nWanted); });
    }

    // Reads whole blocks from i, ending fields at the field delimiters outside quotes, and
    // returns just after the last one it counted (i when none): the field that follows is read
    // by SplitRecord. Stops at a record delimiter candidate, after field nWanted - 1, at a byte
    // above 127 that must be read as a letter, and where one field runs on for several blocks.
    // Bytes left out of the skipped texts are counted as SplitRecord counts them.
    template <class Scan> size_t CountFields(size_t i, int64_t nWanted)
    {
        constexpr size_t BLOCK = ByteScan::BLOCK;
        constexpr size_t LONG_FIELD = 4 * BLOCK;
        const auto cField = static_cast<unsigned char>(scanner.m_szFieldDelim[0]);
        const auto cRecord = static_cast<unsigned char>(scanner.m_szRecordDelim[0]);
        const unsigned char cRecordOrQuote = cRecord ? cRecord : QUOTE;
        const bool bLetters = Keeps(scanner);
        int64_t nRoom = nWanted - 1 - nField;  // fields that may still end unread
        uint64_t inQuotes = bInQuotes ? ~uint64_t{0} : 0;
        size_t nResume = i;
        int64_t nEnded = 0, nHigh = 0, nNul = 0;      // up to nResume
        int64_t nHighAfter = 0, nNulAfter = 0;        // from nResume on
        for (size_t at = i; nRoom > 0 && at + BLOCK <= nLimit; at += BLOCK) {
            const unsigned char* pBlock = p + at;
            // Most blocks hold no quote, NUL, byte above 127 or record delimiter candidate.
            const bool bPlain = Scan::AnyMask64(pBlock, QUOTE, 0, cRecordOrQuote) == 0;
            const CBlockScanner::MASKS block = bPlain ? CBlockScanner::MASKS{0, Scan::Mask64(pBlock, cField), 0, 0}
                                                      : CBlockScanner::Read<Scan>(pBlock, cField, cRecordOrQuote);
            const uint64_t outsideQuotes = CBlockScanner::Outside(block, inQuotes);
            uint64_t ends = block.first & outsideQuotes;
            const uint64_t highs = bPlain ? 0 : Scan::HighMask64(pBlock);
            const uint64_t zeros = bPlain ? 0 : Scan::Mask64(pBlock, 0);
            bool bStop = false;
            if (const uint64_t records = cRecord ? block.second & outsideQuotes : 0) {
                ends &= (records & (~records + 1)) - 1;  // only before the first candidate
                bStop = true;
            }
            if (bLetters && highs) {
                ends &= (highs & (~highs + 1)) - 1;
                bStop = true;
            }
            int64_t nEnds = std::popcount(ends);
            for (; nEnds > nRoom; --nEnds)
                ends &= ~(uint64_t{1} << (63 - std::countl_zero(ends)));
            if (ends) {
                const int nLast = 63 - std::countl_zero(ends);
                const uint64_t used = nLast == 63 ? ~uint64_t{0} : (uint64_t{1} << (nLast + 1)) - 1;
                nHigh += nHighAfter + std::popcount(highs & used);
                nNul += nNulAfter + std::popcount(zeros & used);
                nHighAfter = std::popcount(highs & ~used);
                nNulAfter = std::popcount(zeros & ~used);
                nResume = at + static_cast<size_t>(nLast) + 1;
                nEnded += nEnds;
                nRoom -= nEnds;
            } else {
                nHighAfter += std::popcount(highs);
                nNulAfter += std::popcount(zeros);
                bStop = bStop || at + BLOCK - nResume > LONG_FIELD;
            }
            if (bStop)
                break;
            inQuotes = CBlockScanner::Carry(block, inQuotes);
        }
        if (nEnded > 0)
            NoteCountedFields(nEnded, nHigh, nNul);
        return nResume;
    }

    // Fields counted unread: nEnded of them, leaving out nHigh bytes above 127 and nNul NULs.
    void NoteCountedFields(int64_t nEnded, int64_t nHigh, int64_t nNul)
    {
        nField += nEnded;
        CTextFormat::LOSS& lost = Loss();
        lost.nBytes += nHigh;
        lost.nNul += nNul;
        bInQuotes = false;  // the last delimiter stood outside quotes
        text.clear();
    }

    // The end of the run of plain text bytes from i: the bytes that may need more than copying
    // (quote, ampersand, NUL, above 127, and outside quotes the delimiters' first bytes).
    size_t EndOfText(size_t i) const
    {
        const auto stop = [&](const char* pszDelim) {
            return bInQuotes || !pszDelim[0] ? QUOTE : static_cast<unsigned char>(pszDelim[0]);
        };
        return i + ByteScan::PlainRun(p + i, nLimit - i, stop(scanner.m_szFieldDelim),
                                      stop(scanner.m_szRecordDelim));
    }

    // The bytes above 127 from i, added to the run (ended when a byte after them is held);
    // returns just after them.
    size_t HighRun(size_t i, const ClassTable& table)
    {
        size_t j = i + 1;
        while (j < nLimit && table[p[j]] == BC_HIGH)
            ++j;
        AddHigh(std::string_view(reinterpret_cast<const char*>(p + i), j - i));
        if (j < nLimit)
            FlushHigh();
        return j;
    }

    // A byte left out at i, or the run of NULs or of bytes above 127 there, counted as lost;
    // returns just after it.
    size_t Skip(size_t i)
    {
        if (p[i] != 0) {
            const size_t nRun = bHighRunsSkip ? ByteScan::HighRun(p + i, nLimit - i) : 1;
            Loss().nBytes += static_cast<int64_t>(nRun);
            return i + nRun;
        }
        const size_t nRun = ByteScan::ZeroRun(p + i, nLimit - i);
        Loss().nNul += static_cast<int64_t>(nRun);
        return i + nRun;
    }

    // The record being split, byte by byte; returns at its end or at the window's limit.
    size_t SplitRecord(size_t i)
    {
        if (!high.Empty() && (bInQuotes ? inside : outside)[p[i]] != BC_HIGH)
            FlushHigh();  // the run ended right at the last window's limit
        i = SkipFields(i);
        while (i < nLimit) {
            const ClassTable& table = bInQuotes ? inside : outside;
            switch (table[p[i]]) {
            case BC_TEXT: {
                const size_t j = EndOfText(i + 1);
                Append(p + i, j - i);
                i = j;
                break;
            }
            case BC_QUOTE:
                if (scanner.m_bQuoteEscapes && !bInQuotes && nBase + i == nAfterQuote)
                    Append(&QUOTE, 1);
                bInQuotes = !bInQuotes;
                nAfterQuote = nBase + ++i;
                break;
            case BC_FIELD_DELIM:
                if (Matches(i, scanner.m_szFieldDelim, scanner.m_nFieldDelimLen)) {
                    i += scanner.m_nFieldDelimLen;
                    EndField(false);
                    i = SkipFields(i);
                } else {
                    Append(p + i++, 1);
                }
                break;
            case BC_RECORD_DELIM:
                if (!Matches(i, scanner.m_szRecordDelim, scanner.m_nRecordDelimLen)) {
                    Append(p + i++, 1);
                    break;
                }
                i += scanner.m_nRecordDelimLen;
                EndRecord(i);
                if (!Splitting())
                    return i;
                break;
            case BC_AMP:
                Append(reinterpret_cast<const unsigned char*>("&amp;"), 5);
                ++i;
                break;
            case BC_HIGH:
                i = HighRun(i, table);
                break;
            default:  // BC_SKIP
                i = Skip(i);
                break;
            }
        }
        return i;
    }

    SCAN_RESULT Finish()
    {
        if (!high.Empty())
            FlushHigh();
        SCAN_RESULT result;
        result.loss = loss;
        result.loss2 = loss2;
        if (bStopped) {
            result.nRecordCount = UNCOUNTED;
            result.nFieldCount = nFirstFields;
            return result;
        }
        if (nLastRecordEnd == nBase + nAvail) {  // a record delimiter ended the file
            --nRecord;
            nField = nLastRecordFields;
        }
        if (Splitting()) {
            NoteFieldCount();
            sink.OnEndOfFile(nRecord, nField + 1, text);
        }
        result.nRecordCount = nRecord;
        result.nFieldCount = nFirstFields;
        result.bOpenQuote = bInQuotes;
        return result;
    }
};

CRecordScanner::CRecordScanner(const char* pszFieldDelim, const char* pszRecordDelim)
{
    m_nFieldDelimLen = strnlen(pszFieldDelim, MAX_DELIMITER);
    m_nRecordDelimLen = strnlen(pszRecordDelim, MAX_DELIMITER);
    std::memcpy(m_szFieldDelim, pszFieldDelim, m_nFieldDelimLen);
    std::memcpy(m_szRecordDelim, pszRecordDelim, m_nRecordDelimLen);
}

bool CRecordScanner::BoundsIndependentOfSplit() const
{
    const std::string_view field(m_szFieldDelim, m_nFieldDelimLen);
    return field.find('"') == std::string_view::npos &&
           (m_nRecordDelimLen == 0 || field.find(m_szRecordDelim[0]) == std::string_view::npos);
}

void CRecordScanner::SetChunkSize(size_t nBytes) { m_nChunk = std::max<size_t>(nBytes, 1); }

void CRecordScanner::SetTextLimit(size_t nBytes) { m_nTextLimit = nBytes; }

SCAN_RESULT CRecordScanner::Scan(FILE* pFile, int64_t nRecord, CScanSink& sink)
{
    // Up to MAX_DELIMITER - 1 unconsumed bytes are carried to the front of the next window, so a
    // delimiter that straddles two reads is compared in one piece.
    constexpr size_t nCarryMax = MAX_DELIMITER - 1;
    const auto buffer = std::make_unique<unsigned char[]>(m_nChunk + nCarryMax + ByteScan::OVERREAD);
    PASS pass(*this, sink, nRecord);
    pass.p = buffer.get();
    std::clearerr(pFile);  // an earlier pass may have ended on a read error
    size_t nCarry = 0;
    int nReadErrno = 0;
    bool bAbandoned = false;
    for (;;) {
        errno = 0;
        const size_t nRead = std::fread(buffer.get() + nCarry, 1, m_nChunk, pFile);
        if (nRead < m_nChunk && std::ferror(pFile))
            nReadErrno = errno != 0 ? errno : EIO;
        const bool bEnd = nRead == 0 || nReadErrno != 0;
        pass.nAvail = nCarry + nRead;
        pass.nLimit = bEnd ? pass.nAvail : pass.nAvail - std::min(pass.nAvail, nCarryMax);
        const size_t nUsed = pass.Run(0);
        if (bEnd || pass.bStopped)
            break;
        if (m_progress)
            m_progress(pass.nRecord, pass.Splitting() ? pass.nField : 0);
        if (m_abandon && m_abandon()) {
            pass.bStopped = bAbandoned = true;
            break;
        }
        nCarry = pass.nAvail - nUsed;
        std::memmove(buffer.get(), buffer.get() + nUsed, nCarry);
        pass.nBase += nUsed;
    }
    SCAN_RESULT result = pass.Finish();
    result.nBytes = pass.nBase + pass.nAvail;
    result.nReadErrno = nReadErrno;
    result.bAbandoned = bAbandoned;
    return result;
}

SCAN_RESULT CRecordScanner::ScanFrom(FILE* pFile, int64_t nOffset, int64_t nRecord, CScanSink& sink)
{
    if (CImportStart::Seek(pFile, nOffset) == 0)
        return Scan(pFile, nRecord, sink);
    SCAN_RESULT failed;
    failed.nReadErrno = errno != 0 ? errno : EIO;
    return failed;
}
