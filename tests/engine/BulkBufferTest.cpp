#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "BulkBuffer.h"

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

bool AllZero(const CBulkBuffer& buffer)
{
    for (std::size_t i = 0; i < buffer.size(); ++i)
        if (buffer[i] != 0)
            return false;
    return true;
}

// The VmFlags line of the mapping that holds p, from /proc/self/smaps; empty when not found.
std::string FlagsOfMappingAt(const void* p)
{
    const auto nAt = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool bInside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t nStart = 0, nEnd = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> nStart >> dash >> nEnd && dash == '-')
            bInside = nStart <= nAt && nAt < nEnd;
        else if (bInside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

}  // namespace

// Every size gives that many zeroed, writable bytes; a large buffer starts on a 2 MiB boundary.
TEST(BulkBuffer, GivesZeroedBytesOfTheSizeAsked)
{
    for (std::size_t nSize : {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, MIB / 2 - 1, MIB - 1, MIB,
                              MIB + 1, 2 * MIB, 3 * MIB + 17}) {
        SCOPED_TRACE(nSize);
        CBulkBuffer buffer(nSize);
        ASSERT_EQ(buffer.size(), nSize);
        ASSERT_NE(buffer.data(), nullptr);
        EXPECT_TRUE(AllZero(buffer));
        buffer[0] = 'a';
        buffer[nSize - 1] = 'z';
        EXPECT_EQ(buffer[nSize - 1], 'z');
        if (nSize >= MIB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (2 * MIB), 0u);
        }
    }
    CBulkBuffer none(0);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.data(), nullptr);
}

// A large buffer is offered to the kernel for 2 MiB pages: the point of the class.
TEST(BulkBuffer, LargeBufferIsOfferedLargePages)
{
    // Where a hint of our own does not show in smaps (no large pages, an emulator), nothing can.
    void* pProbe = ::mmap(nullptr, 2 * MIB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pProbe, MAP_FAILED);
    const bool bShown = ::madvise(pProbe, 2 * MIB, MADV_HUGEPAGE) == 0 &&
                        FlagsOfMappingAt(pProbe).find(" hg") != std::string::npos;
    ::munmap(pProbe, 2 * MIB);
    if (!bShown)
        GTEST_SKIP() << "this system shows no large-page hint";
    CBulkBuffer large(MIB + 1), small(MIB / 4);
    const std::string strLargeFlags = FlagsOfMappingAt(large.data());
    EXPECT_NE(strLargeFlags.find(" hg"), std::string::npos) << strLargeFlags;
    EXPECT_EQ(FlagsOfMappingAt(small.data()).find(" hg"), std::string::npos);
}

// Moving hands the bytes over and leaves the source empty; a moved-over buffer lets its own go.
TEST(BulkBuffer, MovingHandsTheBytesOver)
{
    CBulkBuffer first(MIB + 5);
    first[MIB + 4] = 'x';
    char* const pFirst = first.data();
    CBulkBuffer second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.data(), pFirst);
    EXPECT_EQ(second[MIB + 4], 'x');
    CBulkBuffer third(10);
    third = std::move(second);
    EXPECT_EQ(third.data(), pFirst);
    EXPECT_EQ(third.size(), MIB + 5);
    EXPECT_EQ(second.data(), nullptr);
}
