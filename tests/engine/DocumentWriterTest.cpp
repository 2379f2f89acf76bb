#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "DocumentWriter.h"

namespace {

// A write stream that keeps what it is given and fails with ENOSPC once it holds nRoom bytes.
struct SINK {
    std::string bytes;
    std::size_t nRoom;

    static ssize_t WriteFn(void* pCookie, const char* p, size_t n)
    {
        auto& s = *static_cast<SINK*>(pCookie);
        const std::size_t nTake = std::min(n, s.nRoom - s.bytes.size());
        s.bytes.append(p, nTake);
        if (nTake == 0) {
            errno = ENOSPC;
            return -1;
        }
        return static_cast<ssize_t>(nTake);
    }

    FILE* Open()
    {
        cookie_io_functions_t io{nullptr, &WriteFn, nullptr, nullptr};
        FILE* pOut = fopencookie(this, "wb", io);
        std::setvbuf(pOut, nullptr, _IONBF, 0);
        return pOut;
    }
};

// Pieces of every size around the buffer's, numbered so that a lost or reordered piece shows.
std::string WriteNumbered(CDocumentWriter& writer)
{
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        const std::string piece = std::to_string(i) + std::string(static_cast<std::size_t>(i * 37 % 700), 'x') + "\n";
        if (i % 3 == 0) {
            writer.Text(piece);
            CDocumentWriter::AppendTranslated(expected, piece);
        } else {
            char* p = writer.Reserve(piece.size());
            piece.copy(p, piece.size());
            writer.Commit(p + piece.size());
            expected += piece;
        }
    }
    return expected;
}

}  // namespace

TEST(DocumentWriter, AFailedWriteKeepsTheDocumentsStartAndIsReported)
{
    // Bytes the stream takes before it fails: everything, one byte, within and past a buffer.
    const std::size_t rooms[] = {std::size_t{1} << 30, 1, 5000, 100000};
    for (const std::size_t nRoom : rooms) {
        SCOPED_TRACE(testing::Message() << "room " << nRoom);
        const bool bFails = nRoom < (std::size_t{1} << 30);
        SINK sink{{}, nRoom};
        FILE* pOut = sink.Open();
        std::string expected;
        {
            CDocumentWriter writer(pOut, 4096);
            expected = WriteNumbered(writer);
            EXPECT_EQ(writer.Flush(), !bFails);
            EXPECT_EQ(writer.Failed(), bFails);
            EXPECT_EQ(writer.GetErrno() != 0, bFails);
        }
        std::fclose(pOut);
        // What reached the stream is the document's start, never a piece out of order.
        EXPECT_EQ(sink.bytes, expected.substr(0, std::min(nRoom, expected.size())));
    }
}

TEST(DocumentWriterDeathTest, AReserveBeyondTheBufferStopsTheProgram)
{
#if defined(NDEBUG) && !defined(QF_CHECKS)
    GTEST_SKIP() << "the contract is checked in debug and sanitizer builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::size_t nBuffer, nReserve;
        const char* pszMessage;
    } cases[] = {
        {4096, 4097, "reserve of 4097 bytes beyond a buffer of 4096"},
        {0, 1, "reserve of 1 bytes beyond a buffer of 0"},
    };
    for (const auto& c : cases) {
        FILE* pOut = std::fopen("/dev/null", "wb");
        ASSERT_NE(pOut, nullptr);
        {
            CDocumentWriter writer(pOut, c.nBuffer);
            if (c.nBuffer > 0) {
                EXPECT_NE(writer.Reserve(c.nBuffer), nullptr);  // the whole buffer is within it
            }
            EXPECT_DEATH(writer.Reserve(c.nReserve), c.pszMessage);
        }
        std::fclose(pOut);
    }
#endif
}
