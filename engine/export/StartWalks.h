#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImportCursor.h"
#include "StopFinder.h"

// The walks through an import file by the other-record rules for the general export: the one
// that finds the record starts ahead of the export, and those that count the records after a
// record's end. A count is made once to the file's end from a point outside quotes; a later
// end on the same walk is answered from it by the starts passed in between.
class CStartWalks {
public:
    // Makes a cursor over the import stream reading nBuffer bytes at a time.
    using CURSOR_MAKER = std::function<std::unique_ptr<CImportCursor>(std::size_t)>;

    // strRecordDelim is the record delimiter in effect (empty: none).
    CStartWalks(const std::string& strRecordDelim, CURSOR_MAKER makeCursor);

    // The walk for record starts reads through shared (not owned), which must outlive the walks.
    void SetShared(CImportCursor& shared) { m_pShared = &shared; }
    // Sets nNext to the record start after the last one taken (-1: none); false on a read error.
    bool NextStart(int64_t& nNext);
    // Records counted after a record that ends at nEnd (a byte follows it); false on a read error.
    bool CountAfter(int64_t nEnd, int64_t& nAfter);
    // The last count of record starts ended inside quotes.
    bool EndQuoted() const { return m_bEndQuoted; }
    // The errno of the read that failed, 0 if none did (or a cancel abandoned it).
    int ReadErrno() const { return m_nReadErrno; }
    // Where the walks' own cursors met the file's end, folded into nEnd (-1: none yet).
    void FoldEnd(int64_t& nEnd) const;

private:
    // A walk by the other-record rules.
    struct PLAIN {
        int64_t nPos = 0;
        bool bQuoted = false;
        bool bEnd = false;    // the file ended
        int64_t nStarts = 0;  // record delimiters passed that a byte follows
    };
    // A walk by the other-record rules from some offset to the file's end, replayed to answer
    // for later offsets on its path.
    struct TAIL {
        explicit TAIL(unsigned char d) : stops(d, d) {}
        std::unique_ptr<CImportCursor> pCursor;
        PLAIN walk;
        CStopFinder stops;
        int64_t nTotal = -1;  // starts from its origin to the end; -1: unused
        uint64_t nUsed = 0;
    };
    // What a walk does at each record start it passes: nothing, or keep it in m_ahead
    // (stopping once AHEAD_MAX are kept).
    enum class STARTS { PASS, KEEP };
    bool WalkPlain(CImportCursor& cursor, CStopFinder& stops, PLAIN& walk, int64_t nTarget, STARTS starts);
    // Whether a byte follows nPos's; false on a read error.
    bool ByteAt(CImportCursor& cursor, int64_t nPos, bool& bFollows);
    // The record starts a walk by the other-record rules from nFrom (outside quotes) passes
    // to the file's end; m_bEndQuoted is set to its quote state there.
    bool CountStarts(CImportCursor& cursor, int64_t nFrom, int64_t& nStarts);
    // The same for a one-byte record delimiter, 64 bytes a step.
    bool CountOneByte(CImportCursor& cursor, int64_t nFrom, int64_t& nStarts);
    // Where a count of one-byte delimiters stands.
    struct COUNT {
        int64_t nDelims = 0;  // delimiters outside quotes
        bool bQuoted = false;
        bool bEndsOnDelim = false;  // the last byte counted is one
    };
    // Counts on over the n bytes at p (64 more readable) on scanning path Scan.
    template <class Scan> void CountPiece(const unsigned char* p, std::size_t n, COUNT& count) const;
    // Walks the walk for record starts on to nTarget (no further than AHEAD_MAX starts ahead),
    // keeping the starts it passes for NextStart.
    bool StartsAhead(int64_t nTarget);
    // Walks the walk for record starts on to nTarget, keeping the starts it passes in m_ahead
    // (stopping once AHEAD_MAX are kept); false on a read error.
    bool KeepStarts(int64_t nTarget);
    // Where the walk for record starts stands at nEnd outside quotes: the starts it had passed
    // there, -1 when it does not pass there so.
    bool StartsAt(int64_t nEnd, int64_t& nStartsAt);
    // Records after nEnd from the tail walks, counting anew when none passes there.
    bool TailCount(int64_t nEnd, int64_t& nAfter);
    // Takes the cursor's errno; false.
    bool ReadFailed(const CImportCursor& cursor);

    const std::string& m_strRecordDelim;
    const unsigned char m_nRecordFirst;  // its first byte, the double quote for none
    CURSOR_MAKER m_makeCursor;
    CImportCursor* m_pShared = nullptr;

    PLAIN m_starts;  // the walk that finds record starts
    CStopFinder m_startStops;
    CBlockMasks m_startMasks;
    // Starts the walk passed ahead of the next, in order and with none left out between them: the
    // last is the walk's m_starts.nStarts-th.
    std::vector<int64_t> m_ahead;
    std::size_t m_nAheadUsed = 0;  // of them, those taken
    // Records after a point of that walk, where it passed outside quotes: counted once to the
    // file's end from there, on a cursor of its own.
    std::unique_ptr<CImportCursor> m_pCount;
    int64_t m_nStartsTotal = -1;  // starts after that point; -1: not counted
    int64_t m_nStartsOrigin = 0;  // the walk's m_starts.nStarts at that point
    std::array<TAIL, 2> m_tails;
    uint64_t m_nTailUses = 0;
    int m_nReadErrno = 0;
    bool m_bEndQuoted = false;
};
