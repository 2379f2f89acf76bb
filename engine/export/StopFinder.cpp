/*
 * Tells whether a whole delimiter stands where only its first byte was found, reading again
 * through the cursor when the window is too short.
 */
#include "StopFinder.h"

#include "ImportCursor.h"

// Blocks are read up to 64 bytes past the readable ones.
static_assert(CImportCursor::PAD >= ByteScan::BLOCK);

bool CStopFinder::Matches(CImportCursor& cursor, const unsigned char* p, std::size_t nAvail, int64_t nPos,
                          const std::string& delim, bool& bMatch, int& nErrno)
{
    if (nAvail < delim.size()) {
        p = cursor.At(nPos, delim.size(), nAvail);
        if (!p) {
            nErrno = cursor.GetErrno();
            return false;
        }
    }
    // Too few bytes even after that read count as no match, not an error.
    bMatch = nAvail >= delim.size() && ByteScan::StartsWith(p, delim.data(), delim.size());
    return true;
}
