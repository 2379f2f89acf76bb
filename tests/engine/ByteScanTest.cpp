/*
 * Compares the byte-scanning primitives with plain loops that look at one byte at a time. Random
 * input is weighted towards the bytes that matter to the scans and carries spare bytes at its end,
 * because the primitives may read past the length they are given. The mask tests run once per
 * scanning path: the fixture forces a path before the test body and puts the earlier one back
 * after it. The search, run and prefix tests force nothing and take the path already chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "ByteScan.h"

namespace {

// Random bytes weighted towards the ones the primitives look for, with room to read past the end.
std::vector<unsigned char> Bytes(size_t nLen, unsigned nSeed)
{
    // 0x7f and 0x80 stand on both sides of the limit for bytes above 127, so a comparison that is
    // off by one, or signed, shows up.
    static const unsigned char special[] = {'"', '&', 0, ',', '\r', '\n', 0x7f, 0x80, 0xff, 'a'};
    std::mt19937 rng(nSeed);
    // The spare bytes get random values too, so a primitive that counted what it read past nLen
    // could differ from its loop.
    std::vector<unsigned char> bytes(nLen + ByteScan::OVERREAD);
    for (unsigned char& b : bytes)
        b = rng() % 3 == 0 ? special[rng() % sizeof special] : static_cast<unsigned char>(rng());
    return bytes;
}

// Reference for PlainRun: the bytes that end a plain run whichever delimiters are given, and the
// two delimiters themselves.
bool Stops(unsigned char b, unsigned char c1, unsigned char c2)
{
    return b == '"' || b == '&' || b == 0 || b > 127 || b == c1 || b == c2;
}

}  // namespace

// The path compiled in is the one the build asked for.
TEST(ByteScan, PathChosenAtCompileTime)
{
    EXPECT_STREQ(ByteScan::PATH, QF_EXPECTED_SCAN_PATH);
}

// Each scanning path the processor has, forced in turn; the path chosen before is restored.
class ByteScanPath : public testing::TestWithParam<ByteScan::WIDTH> {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs; it then only sets
        // the path that was already chosen.
        if (!ByteScan::Supported(GetParam()))
            GTEST_SKIP() << "the processor lacks " << ByteScan::WidthName(GetParam());
        ASSERT_TRUE(ByteScan::Force(GetParam()));
    }
    void TearDown() override { ByteScan::Force(m_before); }

private:
    // Read when the fixture is constructed, before SetUp forces anything; googletest builds a new
    // fixture for each test, so this is the path to go back to.
    const ByteScan::WIDTH m_before = ByteScan::Chosen();
};

INSTANTIATE_TEST_SUITE_P(Widths, ByteScanPath,
                         testing::Values(ByteScan::WIDTH_BASELINE, ByteScan::WIDTH_AVX2, ByteScan::WIDTH_AVX512),
                         [](const auto& info) { return std::string(ByteScan::WidthName(info.param)); });

TEST_P(ByteScanPath, DispatchTakesTheForcedPath)
{
    EXPECT_EQ(ByteScan::Chosen(), GetParam());
    EXPECT_EQ(ByteScan::Dispatch([](auto scan) { return decltype(scan)::ID; }), GetParam());
}

TEST_P(ByteScanPath, MaskAndPrefixXorMatchByteLoops)
{
    const auto mask64 = [](const unsigned char* p, unsigned char c) {
        return ByteScan::Dispatch([&](auto scan) { return decltype(scan)::Mask64(p, c); });
    };
    const auto prefixXor = [](uint64_t x) {
        return ByteScan::Dispatch([&](auto scan) { return decltype(scan)::PrefixXor(x); });
    };
    const std::vector<unsigned char> bytes = Bytes(4096, 1);
    for (unsigned char c : {'"', ',', '\0', '\xff', 'a'}) {
        // 7 shares no factor with 64, so the starts go through all 64 offsets within a block.
        for (size_t at = 0; at + ByteScan::BLOCK <= 4096; at += 7) {
            uint64_t expected = 0, parity = 0;
            bool bOdd = false;
            for (size_t k = 0; k < ByteScan::BLOCK; ++k) {
                expected |= static_cast<uint64_t>(bytes[at + k] == c) << k;
                bOdd ^= bytes[at + k] == c;
                // Bit k is set when an odd number of matches lies in bytes 0 to k, byte k
                // included: matches at 2 and 5 give bits 2, 3 and 4.
                parity |= static_cast<uint64_t>(bOdd) << k;
            }
            const uint64_t mask = mask64(bytes.data() + at, c);
            ASSERT_EQ(mask, expected) << "byte " << int(c) << " at " << at;
            ASSERT_EQ(prefixXor(mask), parity) << "byte " << int(c) << " at " << at;
        }
    }
    for (size_t at = 0; at + ByteScan::BLOCK <= 4096; at += 5) {
        uint64_t expected = 0;
        for (size_t k = 0; k < ByteScan::BLOCK; ++k)
            expected |= static_cast<uint64_t>(bytes[at + k] > 127) << k;
        const uint64_t high = ByteScan::Dispatch([&](auto scan) { return decltype(scan)::HighMask64(bytes.data() + at); });
        ASSERT_EQ(high, expected) << "bytes above 127 at " << at;
        // expected still holds the bytes above 127, which AnyMask64 reports along with the three
        // bytes named, so this loop only adds to it.
        for (size_t k = 0; k < ByteScan::BLOCK; ++k)
            expected |= static_cast<uint64_t>(bytes[at + k] == '"' || bytes[at + k] == 0 || bytes[at + k] == '\r') << k;
        const uint64_t any = ByteScan::Dispatch([&](auto scan) { return decltype(scan)::AnyMask64(bytes.data() + at, '"', 0, '\r'); });
        ASSERT_EQ(any, expected) << "quote, NUL, CR or above 127 at " << at;
    }
    std::vector<unsigned char> all(ByteScan::BLOCK, 'x');
    EXPECT_EQ(mask64(all.data(), 'x'), ~uint64_t{0});
    // With all bits set the parity flips at each bit: one match up to bit 0 is odd, two up to bit
    // 1 are even, hence 0101 in each hex digit.
    EXPECT_EQ(prefixXor(~uint64_t{0}), 0x5555555555555555u);
    EXPECT_EQ(prefixXor(uint64_t{1} << 63), uint64_t{1} << 63);
}

// QF_SCAN caps the path; a name it does not know leaves the widest.
TEST(ByteScan, ChoiceCappedByName)
{
    const ByteScan::WIDTH widest = ByteScan::ChooseFor(nullptr);
    EXPECT_TRUE(ByteScan::Supported(widest));
    EXPECT_EQ(ByteScan::ChooseFor("baseline"), ByteScan::WIDTH_BASELINE);
    // A cap cannot widen: where the widest path is the baseline, naming avx2 still gives the
    // baseline. std::min needs the enumerators to go from narrow to wide.
    EXPECT_EQ(ByteScan::ChooseFor("avx2"), std::min(widest, ByteScan::WIDTH_AVX2));
    EXPECT_EQ(ByteScan::ChooseFor("avx512"), widest);
    EXPECT_EQ(ByteScan::ChooseFor("sse4"), widest);
    // The process takes the path its environment names (ctest runs the scans once per path).
    EXPECT_EQ(ByteScan::Chosen(), ByteScan::ChooseFor(std::getenv("QF_SCAN")));
}

// Every start and length within a few blocks, so each piece size and each tail is crossed.
TEST(ByteScan, FindEitherAndPlainRunMatchByteLoops)
{
    const struct {
        unsigned char a, b;
    } pairs[] = {{'"', ','}, {'"', '"'}, {'\r', '\n'}, {0x80, 0}};
    for (unsigned nSeed = 0; nSeed < 4; ++nSeed) {
        const std::vector<unsigned char> bytes = Bytes(200, nSeed);
        for (const auto& pair : pairs) {
            for (size_t at = 0; at < 100; ++at) {
                for (size_t n = 0; at + n <= 200; ++n) {
                    const unsigned char* p = bytes.data() + at;
                    size_t nEither = 0, nPlain = 0;
                    while (nEither < n && p[nEither] != pair.a && p[nEither] != pair.b)
                        ++nEither;
                    while (nPlain < n && !Stops(p[nPlain], pair.a, pair.b))
                        ++nPlain;
                    ASSERT_EQ(ByteScan::FindEither(p, n, pair.a, pair.b), nEither)
                        << "seed " << nSeed << " at " << at << " length " << n;
                    ASSERT_EQ(ByteScan::PlainRun(p, n, pair.a, pair.b), nPlain)
                        << "seed " << nSeed << " at " << at << " length " << n;
                }
            }
        }
    }
}

// Runs of NUL bytes, and of bytes above 127, of every length up to a few pieces, each ended by
// another byte or by n.
TEST(ByteScan, ZeroRunAndHighRunMatchAByteLoop)
{
    struct RUN_KIND {
        unsigned char cRun, cOther;
        std::size_t (*run)(const unsigned char*, std::size_t);
        bool (*inRun)(unsigned char);
    };
    // The other byte of each kind is one that the opposite run accepts, so a scan that mixed up
    // the two conditions would run on past the end.
    const RUN_KIND kinds[] = {{0, 0x80, ByteScan::ZeroRun, [](unsigned char b) { return b == 0; }},
                              {0xE9, 0, ByteScan::HighRun, [](unsigned char b) { return b > 127; }}};
    for (const RUN_KIND& kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind.cRun));
        std::vector<unsigned char> bytes;
        for (std::size_t nRun = 0; nRun < 80; ++nRun) {
            bytes.insert(bytes.end(), nRun, kind.cRun);
            bytes.push_back(static_cast<unsigned char>(nRun % 2 ? kind.cOther : 'x'));
        }
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{31},
                                  std::size_t{32}, std::size_t{33}, std::size_t{64}, bytes.size() - at}) {
                n = std::min(n, bytes.size() - at);
                std::size_t nExpected = 0;
                while (nExpected < n && kind.inRun(bytes[at + nExpected]))
                    ++nExpected;
                ASSERT_EQ(kind.run(bytes.data() + at, n), nExpected) << "at " << at << " length " << n;
            }
        }
    }
}

TEST(ByteScan, PlainRunStopsAtEachByteItShould)
{
    for (int b = 0; b < 256; ++b) {
        std::vector<unsigned char> bytes(40 + ByteScan::OVERREAD, 'x');
        bytes[21] = static_cast<unsigned char>(b);
        // x is no stop byte, so the run passes the 21 bytes before b and goes on to 40 unless b
        // itself stops it.
        const size_t nExpected = Stops(static_cast<unsigned char>(b), ',', '\n') ? 21 : 40;
        EXPECT_EQ(ByteScan::PlainRun(bytes.data(), 40, ',', '\n'), nExpected) << "byte " << b;
    }
}

TEST(ByteScan, StartsWith)
{
    const unsigned char bytes[] = {'\r', '\n', '|', '|'};
    EXPECT_TRUE(ByteScan::StartsWith(bytes, "\r\n", 2));
    EXPECT_TRUE(ByteScan::StartsWith(bytes + 2, "||", 2));
    EXPECT_FALSE(ByteScan::StartsWith(bytes, "\r\r", 2));
    // A length of 0 matches anything, as there is nothing to compare.
    EXPECT_TRUE(ByteScan::StartsWith(bytes, "", 0));
}
