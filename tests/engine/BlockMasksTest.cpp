#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "BlockMasks.h"

// Blocks at every kind of step (a block, a delimiter's length past it, back into the window,
// a jump beyond it) and the file's partial last block, on each scanning path the processor has,
// against byte loops.
TEST(BlockMasks, MatchByteLoopsAtAnyOffset)
{
    std::mt19937 rng(5);
    const unsigned char special[] = {'"', ',', '\r', '\n', 'a'};
    const size_t nFile = 20000;
    std::vector<unsigned char> bytes(nFile + ByteScan::BLOCK);
    for (unsigned char& b : bytes)
        b = rng() % 2 ? special[rng() % sizeof special] : static_cast<unsigned char>(rng());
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
