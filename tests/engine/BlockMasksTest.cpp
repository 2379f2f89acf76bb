#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "BlockMasks.h"

namespace {

// nFile bytes, half of them quotes, delimiters and letters, with a block after them to read past.
std::vector<unsigned char> MixedBytes(unsigned nSeed, size_t nFile)
{
    std::mt19937 rng(nSeed);
    const unsigned char special[] = {'"', ',', '\r', '\n', 'a'};
    std::vector<unsigned char> bytes(nFile + ByteScan::BLOCK);
    for (unsigned char& b : bytes)
        b = rng() % 2 ? special[rng() % sizeof special] : static_cast<unsigned char>(rng());
    return bytes;
}

}  // namespace

// Blocks at every kind of step (a block, a delimiter's length past it, back into the window,
// a jump beyond it) and the file's partial last block, on each scanning path the processor has,
// against byte loops.
TEST(BlockMasks, MatchByteLoopsAtAnyOffset)
{
    const size_t nFile = 20000;
    const std::vector<unsigned char> bytes = MixedBytes(5, nFile);
    const ByteScan::WIDTH before = ByteScan::Chosen();
    for (ByteScan::WIDTH width : {ByteScan::WIDTH_BASELINE, ByteScan::WIDTH_AVX2, ByteScan::WIDTH_AVX512}) {
        if (!ByteScan::Force(width))
            continue;
        SCOPED_TRACE(ByteScan::WidthName(width));
        CBlockMasks masks(',', '\r');
        const long steps[] = {64, 64, 64, 65, 66, 1, 64, 127, 64, 5000, -3, 64, 63, -200};
        const auto check = [&](size_t nAt, size_t nAvail) {
            const CBlockMasks::BLOCK block = masks.At(bytes.data() + nAt, static_cast<int64_t>(nAt), nAvail);
            uint64_t quotes = 0, first = 0, second = 0, parity = 0;
            bool bOdd = false;
            for (size_t k = 0; k < ByteScan::BLOCK; ++k) {
                const unsigned char b = bytes[nAt + k];
                const bool bQuote = b == '"' && k < nAvail;
                quotes |= uint64_t{bQuote} << k;
                first |= uint64_t{b == ','} << k;
                second |= uint64_t{b == '\r'} << k;
                bOdd ^= bQuote;
                parity |= uint64_t{bOdd} << k;
            }
            const uint64_t valid = nAvail >= 64 ? ~uint64_t{0} : (uint64_t{1} << nAvail) - 1;
            ASSERT_EQ(block.quotes, quotes) << "at " << nAt << ", " << nAvail << " bytes";
            ASSERT_EQ(block.first & valid, first & valid) << "at " << nAt;
            ASSERT_EQ(block.second & valid, second & valid) << "at " << nAt;
            ASSERT_EQ(block.parity, parity) << "at " << nAt << ", " << nAvail << " bytes";
        };
        size_t nAt = 0;
        for (size_t n = 0; nAt + 64 <= nFile; ++n) {
            // Some calls see only part of what follows, as a buffer that is not yet refilled.
            check(nAt, n % 7 == 3 ? std::min<size_t>(nFile - nAt, 64 + n % 50) : nFile - nAt);
            nAt = static_cast<size_t>(std::max(0L, static_cast<long>(nAt) + steps[n % std::size(steps)]));
        }
        for (size_t nTail = 1; nTail <= 64; ++nTail)
            check(nFile - nTail, nTail);
    }
    ByteScan::Force(before);
}

// A jump computes one block; reading on from the window doubles it up to 16 blocks, and a jump
// back starts again at one. The blocks held are those computed afresh at their offsets.
TEST(BlockMasks, WindowStartsSmallAfterJumpAndGrowsReadingOn)
{
    const size_t nFile = 8000;
    const std::vector<unsigned char> bytes = MixedBytes(7, nFile);
    CBlockMasks masks(',', '\r');
    const auto at = [&](int64_t nAt) { return masks.At(bytes.data() + nAt, nAt, nFile - static_cast<size_t>(nAt)); };
    // The window's end after a call at nAt: the first offset from there that it does not hold.
    const auto end = [&](int64_t nAt) {
        CBlockMasks::BLOCK block;
        int64_t nStart = 0;
        while (masks.Holds(nAt, block, nStart)) {
            CBlockMasks fresh(',', '\r');
            const CBlockMasks::BLOCK want = fresh.At(bytes.data() + nStart, nStart, nFile - static_cast<size_t>(nStart));
            EXPECT_EQ(block.quotes, want.quotes) << "at " << nStart;
            EXPECT_EQ(block.first, want.first) << "at " << nStart;
            EXPECT_EQ(block.second, want.second) << "at " << nStart;
            EXPECT_EQ(block.parity, want.parity) << "at " << nStart;
            nAt = nStart + static_cast<int64_t>(ByteScan::BLOCK);
        }
        return nAt;
    };
    int64_t nAt = 100;
    at(nAt);
    EXPECT_EQ(end(nAt), nAt + 64);
    nAt += 64;
    for (int64_t nBlocks : {2, 4, 8, 16, 16}) {
        at(nAt);
        EXPECT_EQ(end(nAt), nAt + 64 * nBlocks);
        nAt += 64 * nBlocks;
    }
    // Within the window, at any offset, nothing is computed anew.
    at(nAt - 64 * 16 + 33);
    EXPECT_EQ(end(nAt - 64 * 16), nAt);
    at(10);
    EXPECT_EQ(end(10), 74);
}
