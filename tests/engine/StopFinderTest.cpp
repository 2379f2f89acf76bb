#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StopFinder.h"

namespace {

// The first a or b outside quotes in bytes [nPos, nPos + n), n if none; bQuoted carried along.
size_t FindByLoop(const std::vector<unsigned char>& bytes, size_t nPos, size_t n, bool& bQuoted,
                  unsigned char a, unsigned char b)
{
    for (size_t k = 0; k < n; ++k) {
        const unsigned char c = bytes[nPos + k];
        if (c == '"')
            bQuoted = !bQuoted;
        else if (!bQuoted && (c == a || c == b))
            return k;
    }
    return n;
}

}  // namespace

// A walk that steps past each stop, stops short at a limit, or jumps ahead (within the window
// of blocks or beyond it), on each scanning path the processor has, against a byte loop; the
// double quote as a delimiter byte stands for none.
TEST(StopFinder, MatchesByteLoopOnEveryPath)
{
    std::mt19937 rng(11);
    const unsigned char special[] = {'"', ',', '\n', 'a'};
    const size_t nFile = 30000;
    std::vector<unsigned char> bytes(nFile + ByteScan::BLOCK);
    for (unsigned char& c : bytes)
        c = rng() % 3 ? special[rng() % sizeof special] : 'x';
    const ByteScan::WIDTH before = ByteScan::Chosen();
    for (ByteScan::WIDTH width : {ByteScan::WIDTH_BASELINE, ByteScan::WIDTH_AVX2, ByteScan::WIDTH_AVX512}) {
        if (!ByteScan::Force(width))
            continue;
        for (const auto& [a, b] : {std::pair<unsigned char, unsigned char>{',', '\n'}, {'"', '\n'}, {',', ','}}) {
            SCOPED_TRACE(std::string(ByteScan::WidthName(width)) + " " + char(a) + char(b));
            CStopFinder finder(a, b);
            bool bQuoted = false, bLoopQuoted = false;
            for (size_t nPos = 0; nPos < nFile;) {
                const size_t n = std::min<size_t>(1 + rng() % 300, nFile - nPos);
                const size_t nFound = finder.Find(bytes.data() + nPos, static_cast<int64_t>(nPos), n, nFile - nPos, bQuoted);
                ASSERT_EQ(nFound, FindByLoop(bytes, nPos, n, bLoopQuoted, a, b)) << "at " << nPos;
                ASSERT_EQ(bQuoted, bLoopQuoted) << "at " << nPos;
                nPos += nFound + (nFound < n ? 1 : 0);
                if (rng() % 8 == 0) {
                    // A jump: the quote state at its end is that of the bytes skipped.
                    const size_t nTo = std::min(nFile, nPos + rng() % (rng() % 2 ? 200 : 3000));
                    for (; nPos < nTo; ++nPos)
                        bLoopQuoted = bLoopQuoted != (bytes[nPos] == '"');
                    bQuoted = bLoopQuoted;
                }
            }
        }
    }
    ByteScan::Force(before);
}
