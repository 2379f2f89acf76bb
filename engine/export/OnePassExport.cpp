/*
 * Exports a file in one forward read: Run walks a buffer in blocks of up to 64 bytes, marks
 * delimiters outside quotes as bits, and notes the byte range of the fields the plan needs. When a
 * record ends, EmitRecord looks for tag text, takes the record's turns and writes its body from
 * those ranges. Ranges are file offsets, so they outlast a refill: bytes from m_nBase on are in
 * the buffer, earlier ones are read back from the file. The scan state lives in members between
 * blocks, and EndRecord resets the field count and slots.
 */
#include "OnePassExport.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "BlockMasks.h"
#include "ByteScan.h"
#include "Constants.h"
#include "DocumentWriter.h"
#include "ExportPlan.h"
#include "FieldRender.h"
#include "ImportStart.h"
#include "RecordWriter.h"
#include "RecordScanner.h"
#include "TagText.h"

namespace {

constexpr std::size_t READ_SIZE = 1 << 20;      // bytes asked of the file at a time
constexpr std::size_t KEEP_LIMIT = READ_SIZE / 2;  // longest record start kept across reads
constexpr std::size_t SPILL_BLOCK = 1 << 16;    // bytes read back at a time
constexpr std::size_t AT_ONCE_LIMIT = 1 << 16;  // most text bytes of a body written at one reserve

constexpr std::size_t PAD = 64;  // readable bytes kept beyond every buffer's end
static_assert(PAD >= ByteScan::BLOCK && PAD >= ByteScan::OVERREAD);

const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

}  // namespace

COnePassExport::COnePassExport(FILE* pImport, const std::string& strFieldDelim,
                               const std::string& strRecordDelim, const CExportPlan& plan,
                               CDocumentWriter& writer, CRunPort& port, std::chrono::nanoseconds pacing, CTextFormat& format)
    : CExportRun(pImport, strFieldDelim, strRecordDelim, plan, writer, port, pacing),
      m_nRecordCount(port.RecordCount()), m_needed(m_body.Needed()), m_direct(m_body.ByNumber())
{
    SetTextFormat(format);
    m_bKeepsLetters = m_record.Render().KeepsLetters();
    m_bShortWide = m_record.Render().TakesShortWide();
    m_slots.resize(m_needed.size());
    m_wants = m_needed;
    // The closing 0 is a want no field can match, since counts start at 1: once the last slot is
    // taken, the scan takes nothing more from the record.
    m_wants.push_back(0);
    std::vector<std::size_t> uses(m_needed.size());
    for (const CBodyPlan::BODY_STEP& step : m_direct.steps)
        if (step.source == SOURCE::FIELD)
            m_nMostUses = std::max(m_nMostUses, ++uses[step.nSlot]);
}

// Tells whether the block scan can split by this pair: the field delimiter may hold no quote, nor
// the first byte of the record delimiter. For ",;" with ";" the answer is false, because a ';'
// could then belong to either.
bool COnePassExport::IsExact(const std::string& strFieldDelim, const std::string& strRecordDelim)
{
    const std::string fd = Effective(strFieldDelim), rd = Effective(strRecordDelim);
    if (fd.find('"') != std::string::npos)
        return false;
    return rd.empty() || fd.find(rd[0]) == std::string::npos;
}

COnePassExport::RESULT COnePassExport::Run()
{
    if (m_nRecordCount < 1)
        return {EXPORT_OK, 0, 0, false, -1, 0, {}};
    // Room for the longest kept record start, an unscanned tail and nearly READ_SIZE new bytes:
    // with 524288 bytes kept and a tail under 64 + MAX_DELIMITER, at least 1048513 can still be
    // read.
    m_buffer = CBulkBuffer(READ_SIZE + KEEP_LIMIT + MAX_DELIMITER + PAD);
    if (CImportStart::Seek(m_pImport, 0) != 0)
        return {EXPORT_FAILED, errno, 0, false, -1, 0, {}};

    const std::string& fd = m_strFieldDelim;
    const std::string& rd = m_strRecordDelim;
    const char fd0 = fd.empty() ? '"' : fd[0];  // the quote stands for "none": its bits are dropped
    const char rd0 = rd.empty() ? '"' : rd[0];
    // A quote inside the record delimiter goes with it unflipped: the block restarts after it.
    const DELIMS delims = {fd.size(), rd.size(), fd.size() == 1, rd.find('"') != std::string::npos,
                           m_needed.empty() ? 0 : m_needed[0]};
    m_nWant = delims.nFirstWant;
    CBlockMasks masks(static_cast<unsigned char>(fd0), static_cast<unsigned char>(rd0));
    BLOCK_STATE state;
    while (!state.bDone && !state.bStop) {
        // The margin lets a delimiter that starts on a block's last byte be compared in full. A
        // refill may bring few bytes, hence the continue: the test repeats until enough is held or
        // the file has ended.
        if (m_nLen - m_nPos < 64 + MAX_DELIMITER && !m_bEof) {
            if (CancelledInRecord()) {
                state.bDone = true;
                break;
            }
            if (!Refill())
                break;
            continue;
        }
        if (m_nPos >= m_nLen)
            break;
        ScanBlock(delims, masks, state);
    }
    return Finish(state.bDone, state.bQuoted);
}

inline COnePassExport::BLOCK_BITS COnePassExport::Candidates(CBlockMasks& masks, std::size_t nSpan, bool bQuoted) const
{
    // The quote state before each byte comes from the quotes before it, so the delimiter first
    // bytes outside quotes are found all at once.
    const char* p = m_buffer.data() + m_nPos;
    const CBlockMasks::BLOCK block = masks.At(Bytes(p), m_nBase + static_cast<int64_t>(m_nPos), m_nLen - m_nPos);
    const uint64_t inQuotes = bQuoted ? ~uint64_t{0} : 0;
    // A quote standing for an empty delimiter is dropped from the candidates.
    const uint64_t outside = CBlockScanner::Outside(block, inQuotes) & ~block.quotes;
    return {(block.first | block.second) & CBlockScanner::Span(nSpan) & outside, block.first,
            CBlockScanner::Carry(block, inQuotes) != 0};
}

inline void COnePassExport::ScanBlock(const DELIMS& d, CBlockMasks& masks, BLOCK_STATE& state)
{
    // One block of up to 64 bytes.
    const std::size_t nBase = m_nPos;
    const std::size_t nSpan = std::min<std::size_t>(64, m_nLen - nBase);
    const BLOCK_BITS bits = Candidates(masks, nSpan, state.bQuoted);
    const uint64_t fieldBits = bits.fieldBits;
    uint64_t candidates = bits.candidates;
    std::size_t nNext = nBase + nSpan;
    bool bNextQuoted = bits.bNextQuoted;
    // The fields of the record being read, kept in registers through the block.
    int64_t nFields = m_nFields;
    int64_t nFieldStart = m_nFieldStart;
    int64_t nWant = m_nWant;
    const int64_t nFileBase = m_nBase;
    const int64_t nBlockStart = nFileBase + static_cast<int64_t>(nBase);
    while (candidates) {
        if (d.bOneByteField) {
            candidates = EndFields(candidates, fieldBits, nBlockStart, nFields, nFieldStart, nWant);
            if (!candidates)
                break;
        }
        const std::size_t i = static_cast<std::size_t>(std::countr_zero(candidates));
        const std::size_t nAt = nBase + i;
        const bool bField = ((fieldBits >> i) & 1) != 0;
        const std::size_t nDelim = bField ? d.nField : d.nRecord;
        // A candidate is only a first byte: a longer delimiter must match whole, and one cut off
        // by the file's end does not count.
        if (nDelim > 1 && (m_nLen - nAt < nDelim ||
                           !ByteScan::StartsWith(Bytes(m_buffer.data() + nAt),
                                                 (bField ? m_strFieldDelim : m_strRecordDelim).data(), nDelim))) {
            candidates &= candidates - 1;
            continue;
        }
        if (++nFields == nWant) {
            TakeField(nFieldStart, nFileBase + static_cast<int64_t>(nAt));
            nWant = m_nWant;
        }
        const std::size_t nPast = nAt + nDelim;
        nFieldStart = nFileBase + static_cast<int64_t>(nPast);
        const std::size_t nConsumed = nPast - nBase;
        // Drops the bits the delimiter covers, so its own bytes start no other: two bytes at bit
        // 10 give nConsumed 12 and clear bits 0 to 11. From 64 on the shift would be undefined,
        // and no bits are left anyway.
        candidates = nConsumed >= 64 ? 0 : candidates & ~((uint64_t{1} << nConsumed) - 1);
        if (nPast >= nNext) {
            nNext = nPast;
            bNextQuoted = false;  // the delimiter stood outside quotes and holds none
        }
        if (bField)
            continue;
        // EndRecord works on the members, so the copies go back first; m_nPos must already stand
        // after the delimiter, as it decides whether the file ends there.
        m_nFields = nFields;
        m_nFieldStart = nFieldStart;
        m_nPos = nPast;
        if (EndRecord(d, state)) {
            state.bQuoted = false;  // m_nPos stands just after a record delimiter
            return;
        }
        nFields = 0;
        nWant = d.nFirstWant;
        nFieldStart = m_nFieldStart;
    }
    m_nFields = nFields;
    m_nFieldStart = nFieldStart;
    m_nPos = nNext;
    state.bQuoted = bNextQuoted;
}

// Writes the record a delimiter just closed and readies the state for the next. Returns true when
// the scan must leave the block: the run is over, the buffer was refilled, or the record delimiter
// holds a quote.
inline bool COnePassExport::EndRecord(const DELIMS& d, BLOCK_STATE& state)
{
    bool bRestart = false;
    // With the buffer used up, only reading on shows whether this is the last record. That must
    // come before EmitRecord, which passes the answer on; it also moves the bytes, so the block's
    // offsets no longer hold.
    if (m_nPos == m_nLen && !m_bEof) {
        bRestart = true;
        if (!Refill()) {
            state.bStop = true;
            return true;
        }
    }
    const bool bLast = m_nPos == m_nLen && m_bEof;
    state.bDone = !EmitRecord({m_nFields, bLast, true}) || bLast;
    m_nRecordStart = m_nFieldStart;
    m_nFields = 0;
    m_nNextSlot = 0;
    m_nSlotBytes = 0;
    m_nWant = d.nFirstWant;
    return state.bDone || bRestart || d.bRestartAfterRecord;
}

COnePassExport::RESULT COnePassExport::Finish(bool bDone, bool bQuoted)
{
    if (!bDone && m_nReadErrno == 0) {
        // The file ended inside a record: its text after the last delimiter is the end row.
        NoteField(m_nFields + 1, m_nFieldStart, m_nBase + static_cast<int64_t>(m_nLen));
        // The shape carries just the delimited fields: with "a,b" at the end and a comma as
        // delimiter, m_nFields is 1 although "b" was noted as field 2.
        EmitRecord({m_nFields, true, false});
        if (bQuoted)
            m_notices.nOpenQuoteRecord = m_nRecord;  // no delimiter was seen after that quote
    }
    if (m_nReadErrno != 0)
        return {EXPORT_FAILED, m_nReadErrno, m_nRecord, false, -1, m_nLastStart, m_notices};
    if (m_bCancelled)
        return {EXPORT_CANCELLED, 0, m_nRecord, false, -1, m_nLastStart, m_notices};
    // A count left to the run cannot be short of the file.
    const bool bShort = m_bEof && m_nRecord < m_nRecordCount && m_nRecordCount != CRecordScanner::UNCOUNTED;
    const int64_t nBytesAtEnd = m_bEof ? m_nBase + static_cast<int64_t>(m_nLen) : -1;
    return {m_bFailed || bShort ? EXPORT_FAILED : EXPORT_OK, 0, m_nRecord, bShort, nBytesAtEnd, m_nLastStart, m_notices};
}

// Ends the run when a cancel is waiting inside a record, so a long record need not be read to its
// end. The record counts as begun, with BODY_START written and none of its groups. At a record's
// first byte this returns false.
bool COnePassExport::CancelledInRecord()
{
    const int64_t nAt = m_nBase + static_cast<int64_t>(m_nPos);
    if (nAt <= m_nRecordStart || m_nRecord >= m_nRecordCount || !m_port.CancelWaiting())
        return false;
    m_bCancelled = true;
    m_nLastStart = m_nRecordStart;
    ++m_nRecord;
    m_writer.Raw(CDocumentWriter::BODY_START);
    return true;
}

// Slides the buffer and reads more. With a record from 1000000 and the scan at 1600000, the 600000
// bytes between exceed KEEP_LIMIT (524288), so m_nBase becomes 1600000. Once a record's start is
// gone its distance only grows, so nDrop never turns negative.
bool COnePassExport::Refill()
{
    const int64_t nAt = m_nBase + static_cast<int64_t>(m_nPos);
    const int64_t nKeep = nAt - m_nRecordStart <= static_cast<int64_t>(KEEP_LIMIT) ? m_nRecordStart : nAt;
    const std::size_t nDrop = static_cast<std::size_t>(nKeep - m_nBase);
    std::memmove(m_buffer.data(), m_buffer.data() + nDrop, m_nLen - nDrop);
    m_nBase = nKeep;
    m_nLen -= nDrop;
    m_nPos -= nDrop;
    errno = 0;
    const std::size_t nRead = std::fread(m_buffer.data() + m_nLen, 1, m_buffer.size() - PAD - m_nLen, m_pImport);
    m_nLen += nRead;
    // m_bEof is set on an error as well, so nothing asks for more; m_nReadErrno tells the two
    // apart.
    if (std::ferror(m_pImport)) {
        m_bEof = true;
        m_nReadErrno = errno != 0 ? errno : EIO;
        return false;
    }
    if (nRead == 0)
        m_bEof = true;
    return true;
}

inline uint64_t COnePassExport::EndFields(uint64_t candidates, uint64_t fieldBits, int64_t nBlockStart,
                                          int64_t& nFields, int64_t& nFieldStart, int64_t& nWant)
{
    // The field delimiters before the first record delimiter candidate (all when there is none)
    // end one field each, in a loop of their own.
    const uint64_t recordCandidates = candidates & ~fieldBits;
    // x ^ (x - 1) sets the bits up to and including the lowest one of x, and all bits for 0. With
    // fields at bits 2, 5 and 9 and a record candidate at 7 it covers 0 to 7: 2 and 5 are taken
    // here, 9 waits for a later round.
    const uint64_t taken = candidates & fieldBits & (recordCandidates ^ (recordCandidates - 1));
    for (uint64_t fields = taken; fields != 0; fields &= fields - 1) {
        const int64_t nEnd = nBlockStart + std::countr_zero(fields);
        if (++nFields == nWant) {
            TakeField(nFieldStart, nEnd);
            nWant = m_nWant;
        }
        nFieldStart = nEnd + 1;
    }
    return candidates & ~taken;
}

void COnePassExport::NoteField(int64_t nField, int64_t nStart, int64_t nEnd)
{
    if (m_nNextSlot < m_needed.size() && m_needed[m_nNextSlot] == nField)
        TakeField(nStart, nEnd);
}

// Fills the slots strictly in turn, so the scan needs one comparison a field, and m_nNextSlot is
// the count of slots this record has.
inline void COnePassExport::TakeField(int64_t nStart, int64_t nEnd)
{
    m_slots[m_nNextSlot] = {nStart, nEnd};
    m_nSlotBytes += static_cast<std::size_t>(nEnd - nStart);
    m_nWant = m_wants[++m_nNextSlot];
}

// Writes one record and returns whether the run goes on. The port hears of a cancelled record too,
// with the groups it got. An error met while fields were read back surfaces here, after the body,
// through m_nReadErrno.
bool COnePassExport::EmitRecord(const CRunPort::SHAPE& shape)
{
    const int64_t k = ++m_nRecord;
    m_nLastStart = m_nRecordStart;
    NoteTags(k);
    const std::size_t nGroups = WriteBody();
    m_notices.NoteRecord(k, m_nLossBefore);
    m_port.RecordWritten(k, shape, nGroups);
    if (m_bCancelled)
        return false;
    Report(k, m_nRecordCount, false);
    if (m_writer.Failed() || m_nReadErrno != 0) {
        m_bFailed = true;
        return false;
    }
    return k < m_nRecordCount;
}

void COnePassExport::NoteTags(int64_t nRecord)
{
    // A field that left the buffer is read back piece by piece.
    int64_t nFields = 0;
    // Slots from m_nNextSlot on may still hold an earlier record's ranges and must not be read.
    for (std::size_t k = 0; k < m_nNextSlot; ++k) {
        const RANGE& range = m_slots[k];
        bool bHolds = false;
        if (range.nBegin >= m_nBase) {
            bHolds = CTagText::Holds(m_buffer.data() + (range.nBegin - m_nBase),
                                     static_cast<std::size_t>(range.nEnd - range.nBegin));
        } else {
            m_tagTail.clear();
            ForEachPiece(range, [&](const char* p, std::size_t n) { return !(bHolds = CTagText::HoldsAfter(m_tagTail, p, n)); });
        }
        nFields += bHolds ? 1 : 0;
    }
    if (nFields > 0)
        m_notices.NoteTags(nRecord, nFields);
}

std::size_t COnePassExport::WriteBody()
{
    // The record's turns come first: a turn changes nothing written, and one that meets a cancel
    // leaves the groups whose turns had all passed, as if it had come between them.
    const std::size_t nTurns = TakeTurns();
    if (!m_bCancelled && WriteBodyAtOnce())
        return m_plan.m_groups.size();
    std::size_t nGroups = 0;
    WriteByGroups(m_direct.fetches, nTurns, nGroups, [&](const FETCH& fetch, bool bBlank) {
        if (fetch.source == SOURCE::FIELD && fetch.nSlot < m_nNextSlot)
            WriteField(m_slots[fetch.nSlot], bBlank);
        return true;  // a read error stops the run after the record
    });
    return nGroups;
}

// Renders one held field at pOut and returns the new end. The blank goes in first and the text
// after it; if the text turns out empty, pOut itself comes back and the blank is dropped. A null
// from the short rendering leads to the full one.
inline char* COnePassExport::RenderHeld(char* pOut, const RANGE& range, bool bBlank, std::size_t nBound)
{
    const char* p = m_buffer.data() + (range.nBegin - m_nBase);
    const auto n = static_cast<std::size_t>(range.nEnd - range.nBegin);
    *pOut = ' ';
    char* pText = pOut + (bBlank ? 1 : 0);
    char* pEnd = m_bShortWide ? (n <= CFieldRender::SHORT ? m_record.Render().RenderShort(p, n, pText) : nullptr)
                              : m_record.Render().RenderPlainShort(p, n, pText);
    if (!pEnd) {
        if (m_bKeepsLetters)
            return RenderKeepingLetters(pOut, range, bBlank, nBound);
        bool bQuoted = false;
        m_record.Render().BeginText();
        pEnd = m_record.Render().Render(p, p + n, bQuoted, pText);
    }
    return pEnd == pText ? pOut : pEnd;
}

bool COnePassExport::WriteBodyAtOnce()
{
    // The slots stand in file order: the first begins before the others.
    if ((m_nNextSlot > 0 && m_slots[0].nBegin < m_nBase) || m_nSlotBytes > AT_ONCE_LIMIT)
        return false;
    const std::size_t nTextBytes = m_nSlotBytes;
    // A slot may be used up to m_nMostUses times, each with one blank: two slots of 30 bytes
    // together, used at most twice, need the joints plus 2 * (MaxOutput(30) + 2).
    const std::size_t nBound = m_direct.joints.size() + m_nMostUses * (CFieldRender::MaxOutput(nTextBytes) + m_nNextSlot);
    if (nBound > m_writer.Capacity())
        return false;
    char* pOut = m_writer.Reserve(nBound);
    const char* pJoints = m_direct.joints.data();
    const std::size_t nSlots = m_nNextSlot;
    for (const CBodyPlan::BODY_STEP& step : m_direct.steps) {
        if (step.source == SOURCE::EMPTY)
            pOut = CRecordWriter::CopyJoint(pOut, pJoints + step.nAt, step.nLen);
        else if (step.nSlot < nSlots)
            pOut = RenderHeld(pOut, m_slots[step.nSlot], step.bBlank, nBound);
    }
    m_writer.Commit(pOut);
    m_bLookedUp = m_bLookedUp || !m_plan.m_groups.empty();
    return true;
}

char* COnePassExport::RenderKeepingLetters(char* pOut, const RANGE& range, bool bBlank, std::size_t nBound)
{
    const char* p = m_buffer.data() + (range.nBegin - m_nBase);
    char* pText = pOut + (bBlank ? 1 : 0);
    bool bQuoted = false;
    // The second rendering counts its losses again, so the first one's must be taken back.
    const CTextFormat::LOSS lossBefore = m_notices.loss;
    m_record.Render().BeginText();
    char* pEnd = m_record.Render().Render(p, p + (range.nEnd - range.nBegin), bQuoted, pText);
    if (!m_record.Render().TakeLetterSeen())
        return pEnd == pText ? pOut : pEnd;
    // Letters above 127 to keep: rendered once more, plainly, through the writer.
    m_notices.loss = lossBefore;
    // Commits only what stood before this field, which discards the first rendering. The piecewise
    // writing uses the writer itself, so space is reserved anew; nBound covers the whole body and
    // therefore its rest.
    m_writer.Commit(pOut);
    WriteFieldPiecewise(range, bBlank);
    return m_writer.Reserve(nBound);
}

// Hands fn the range's bytes in order. For 100 to 900 with m_nBase 600, bytes 100 to 599 are read
// back from the file and 600 to 899 come from the buffer. False means a read failed; when fn ends
// it early the result is still true.
template <class Fn> bool COnePassExport::ForEachPiece(const RANGE& range, Fn fn)
{
    int64_t nAt = range.nBegin;
    const int64_t nHeld = std::min(range.nEnd, m_nBase);
    if (nAt < nHeld)
        m_spill.resize(SPILL_BLOCK + PAD);
    while (nAt < nHeld) {
        const std::size_t nWant = static_cast<std::size_t>(std::min<int64_t>(SPILL_BLOCK, nHeld - nAt));
        const ssize_t nGot = CImportStart::ReadAt(m_pImport, m_spill.data(), nWant, nAt);
        if (nGot <= 0) {
            m_nReadErrno = nGot < 0 ? errno : EIO;
            return false;
        }
        if (!fn(m_spill.data(), static_cast<std::size_t>(nGot)))
            return true;
        nAt += nGot;
    }
    if (nAt < range.nEnd)
        fn(m_buffer.data() + (nAt - m_nBase), static_cast<std::size_t>(range.nEnd - nAt));
    return true;
}

void COnePassExport::WriteField(const RANGE& range, bool bBlank)
{
    const std::size_t nLen = static_cast<std::size_t>(range.nEnd - range.nBegin);
    char* pText = nullptr;
    // Held in the buffer: rendered straight after its blank, unless it has letters to keep.
    if (range.nBegin >= m_nBase && nLen <= CRecordWriter::RENDER_BLOCK &&
        m_record.WriteHeld(m_buffer.data() + (range.nBegin - m_nBase), nLen, bBlank, pText))
        return;
    WriteFieldPiecewise(range, bBlank);
}

void COnePassExport::WriteFieldPiecewise(const RANGE& range, bool bBlank)
{
    // A plain first byte held in the buffer shows the text is not empty without reading it all.
    bool bText = false;
    // A quote, a NUL or a byte above 127 proves nothing, so bText stays false for them, as it does
    // for a field that has left the buffer.
    if (range.nBegin < range.nEnd && range.nBegin >= m_nBase) {
        const unsigned char b = static_cast<unsigned char>(m_buffer[range.nBegin - m_nBase]);
        bText = b != '"' && b != 0 && b <= 127;
    }
    m_record.WritePieces([&](auto fn) { return ForEachPiece(range, fn); }, bBlank, bText);
}
