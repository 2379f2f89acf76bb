#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BlockScanner.h"

namespace {

// The bytes of a file, with quote state before each byte worked out a byte at a time.
struct Walked {
    std::vector<unsigned char> bytes;
    std::vector<bool> quotedBefore;
};

Walked RandomFile(size_t nSize, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    const unsigned char special[] = {'"', ',', '\n', 'a'};
    Walked file;
    file.bytes.resize(nSize + ByteScan::BLOCK);
    bool bQuoted = false;
    for (size_t i = 0; i < file.bytes.size(); ++i) {
        unsigned char& b = file.bytes[i];
        b = rng() % 2 ? special[rng() % sizeof special] : static_cast<unsigned char>(rng());
        file.quotedBefore.push_back(bQuoted);
        bQuoted ^= b == '"';
    }
    return file;
}

// Bits of the bytes equal to c in [nFrom, nFrom + nSpan) that stand outside quotes.
uint64_t OutsideByLoop(const Walked& file, size_t nFrom, size_t nSpan, unsigned char c)
{
    uint64_t bits = 0;
    for (size_t k = 0; k < nSpan; ++k)
        if (file.bytes[nFrom + k] == c && !file.quotedBefore[nFrom + k])
            bits |= uint64_t{1} << k;
    return bits;
}

template <class Scan> void WalkWholeBlocks(const Walked& file, size_t nSize)
{
    uint64_t inQuotes = 0;
    for (size_t i = 0; i + ByteScan::BLOCK <= nSize; i += ByteScan::BLOCK) {
        const CBlockScanner::MASKS block = CBlockScanner::Read<Scan>(file.bytes.data() + i, ',', '\n');
        const uint64_t outside = CBlockScanner::Outside(block, inQuotes);
        ASSERT_EQ(block.first & outside, OutsideByLoop(file, i, ByteScan::BLOCK, ',')) << "block at " << i;
        ASSERT_EQ(block.second & outside, OutsideByLoop(file, i, ByteScan::BLOCK, '\n')) << "block at " << i;
        inQuotes = CBlockScanner::Carry(block, inQuotes);
        ASSERT_EQ(inQuotes != 0, file.quotedBefore[i + ByteScan::BLOCK]) << "after block " << i;
    }
}

template <class Scan> void WalkSteps(const Walked& file, size_t nSize, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    bool bQuoted = false;
    for (size_t i = 0; i < nSize;) {
        const auto nShift = static_cast<unsigned>(rng() % ByteScan::BLOCK);
        const size_t nBlock = i - nShift;
        if (nShift > i)
            continue;
        const size_t nSpan = std::min<size_t>(1 + rng() % (ByteScan::BLOCK - nShift), nSize - i);
        const CBlockScanner::MASKS block = CBlockScanner::ReadPart<Scan>(file.bytes.data() + nBlock, nShift + nSpan, ',', ',');
        const CBlockScanner::STEP step = CBlockScanner::Step(block.parity, block.first, nShift, nSpan, bQuoted);
        ASSERT_EQ(step.hits, OutsideByLoop(file, i, nSpan, ',')) << "step at " << i << " of " << nSpan;
        i += nSpan;
        ASSERT_EQ(step.bQuoted, file.quotedBefore[i]) << "after step to " << i;
        bQuoted = step.bQuoted;
    }
}

}  // namespace

// Whole blocks carried by Outside and Carry, and steps of any shift and span, on each scanning
// path the processor has, against the quote state worked out a byte at a time.
TEST(BlockScanner, MasksAndStepsMatchAByteLoopOnEveryPath)
{
    const size_t nSize = 30000;
    const Walked file = RandomFile(nSize, 11);
    const ByteScan::WIDTH before = ByteScan::Chosen();
    for (ByteScan::WIDTH width : {ByteScan::WIDTH_BASELINE, ByteScan::WIDTH_AVX2, ByteScan::WIDTH_AVX512}) {
        if (!ByteScan::Force(width))
            continue;
        SCOPED_TRACE(ByteScan::WidthName(width));
        ByteScan::Dispatch([&](auto scan) {
            WalkWholeBlocks<decltype(scan)>(file, nSize);
            WalkSteps<decltype(scan)>(file, nSize, 3);
        });
    }
    ByteScan::Force(before);
}
