#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "BulkBuffer.h"

// Writes the pieces of the import document to a C stream and stores every LF byte as CR LF.
// Bytes gather in a buffer of the given capacity (0: each piece goes straight to the stream).
// The stream stays owned by the caller. The first failed write is remembered (its errno);
// everything after it is dropped, so a failed document is never reported as written.
class CDocumentWriter {
public:
    explicit CDocumentWriter(FILE* pOut, std::size_t nBuffer = 0);
    ~CDocumentWriter();  // hands over what is still buffered; a failure there is only kept

    CDocumentWriter(const CDocumentWriter&) = delete;
    CDocumentWriter& operator=(const CDocumentWriter&) = delete;

    void Header() { Raw(HEADER); }
    void BodyStart() { Raw(BODY_START); }
    void GroupHead(std::string_view type, long long nId);
    // Verbatim, LF stored as CR LF, and an LF after a CR (bAfterCr: the text before this piece
    // ends in CR) as LF alone, so a CR LF in a text stays CR LF.
    void Text(std::string_view text, bool bAfterCr = false);
    void Blank() { Raw(" "); }
    void BodyEnd() { Raw(BODY_END); }
    void Trailer() { Raw(TRAILER); }

    // Bytes already in file form (line ends translated), e.g. a group head made by HeadBytes.
    void Raw(std::string_view bytes)
    {
        if (m_nUsed + bytes.size() <= m_buffer.size()) {
            std::memcpy(m_buffer.data() + m_nUsed, bytes.data(), bytes.size());
            m_nUsed += bytes.size();
        } else {
            RawFlushing(bytes);
        }
    }
    // Whether a writer of nCapacity bytes can reserve n: the contract of Reserve, which checks
    // it in debug and sanitizer builds; callers check constant sizes with a static_assert.
    static constexpr bool CanReserve(std::size_t nCapacity, std::size_t n) { return nCapacity > 0 && n <= nCapacity; }
    // Room for at least n bytes in the buffer (CanReserve(Capacity(), n)); Commit(p) then takes
    // the bytes written up to p. An export's writer has RUN_BUFFER bytes.
    char* Reserve(std::size_t n)
    {
#if !defined(NDEBUG) || defined(QF_CHECKS)
        if (!CanReserve(m_buffer.size(), n))
            ReserveFailed(n);
#endif
        if (m_nUsed + n > m_buffer.size())
            Flush();
        return m_buffer.data() + m_nUsed;
    }
    void Commit(char* pEnd) { m_nUsed = static_cast<std::size_t>(pEnd - m_buffer.data()); }
    std::size_t Capacity() const { return m_buffer.size(); }

    // Hands the buffer to the stream; false once any write has failed.
    bool Flush();
    bool Failed() const { return m_nErrno != 0; }
    int GetErrno() const { return m_nErrno; }

    // The group head of a type word and catalogue id, in file form.
    static std::string HeadBytes(std::string_view type, long long nId);
    // Appends text to out with every LF stored as CR LF.
    static void AppendTranslated(std::string& out, std::string_view text);

    // The capacity of an export's writer: the exports reserve up to the largest text of one
    // render block, and check it against this at compile time.
    static constexpr std::size_t RUN_BUFFER = std::size_t{1} << 19;

    static constexpr std::string_view HEADER = "<HTML><!DOCTYPE Quillfern-1>\r\n\r\n";
    static constexpr std::string_view BODY_START = "<BODY>";
    static constexpr std::string_view GROUP_END = "<BR>\r\n";
    static constexpr std::string_view BODY_END = "</BODY>";
    static constexpr std::string_view TRAILER = "</HTML>\r\n";

private:
    [[noreturn]] void ReserveFailed(std::size_t n) const;  // tells the broken contract and aborts
    void RawFlushing(std::string_view bytes);
    void Write(const char* p, std::size_t n);

    FILE* m_pOut;
    CBulkBuffer m_buffer;
    std::size_t m_nUsed = 0;
    int m_nErrno = 0;
};
