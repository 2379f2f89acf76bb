/*
 * Gathers document pieces in a buffer and hands them to the stream in order, with Write as the one
 * place that reaches it. Bytes given to Raw go out untouched, so Text, HeadBytes and
 * AppendTranslated settle line ends beforehand.
 */
#include "DocumentWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Small pages: a 2 MiB page would add a megabyte to every run's memory.
CDocumentWriter::CDocumentWriter(FILE* pOut, std::size_t nBuffer)
    : m_pOut(pOut), m_buffer(nBuffer, CBulkBuffer::SMALL_PAGES)
{
}

CDocumentWriter::~CDocumentWriter() { Flush(); }

void CDocumentWriter::ReserveFailed(std::size_t n) const
{
    std::fprintf(stderr, "document writer: reserve of %zu bytes beyond a buffer of %zu\n", n, m_buffer.size());
    std::abort();
}

void CDocumentWriter::GroupHead(std::string_view type, long long nId) { Raw(HeadBytes(type, nId)); }

void CDocumentWriter::Text(std::string_view text, bool bAfterCr)
{
    while (!text.empty()) {
        std::size_t n = text.find('\n');
        if (n == std::string_view::npos) {
            Raw(text);
            return;
        }
        Raw(text.substr(0, n));
        // At position 0 the byte before the LF is outside the view, so bAfterCr answers for it.
        // "a\r\nb" stays as it is; "a\nb" becomes "a\r\nb".
        Raw((n > 0 ? text[n - 1] == '\r' : bAfterCr) ? "\n" : "\r\n");
        // A later LF at position 0 follows an LF, not the caller's CR.
        bAfterCr = false;
        text.remove_prefix(n + 1);
    }
}

void CDocumentWriter::RawFlushing(std::string_view bytes)
{
    Flush();
    // With capacity 0 this always holds, so the copy below is skipped.
    if (bytes.size() >= m_buffer.size()) {
        Write(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(m_buffer.data() + m_nUsed, bytes.data(), bytes.size());
    m_nUsed += bytes.size();
}

bool CDocumentWriter::Flush()
{
    if (m_nUsed > 0)
        Write(m_buffer.data(), m_nUsed);
    // Reset even after a failed write: Reserve counts on an empty buffer after Flush.
    m_nUsed = 0;
    return m_nErrno == 0;
}

void CDocumentWriter::Write(const char* p, std::size_t n)
{
    if (m_nErrno != 0 || n == 0)
        return;
    errno = 0;
    // A short write can leave errno at 0; EIO then keeps Failed() true.
    if (std::fwrite(p, 1, n, m_pOut) != n)
        m_nErrno = errno != 0 ? errno : EIO;
}

std::string CDocumentWriter::HeadBytes(std::string_view type, long long nId)
{
    // The type word is written as "%s" writes it: up to its first NUL byte.
    type = type.substr(0, std::min(type.size(), type.find('\0')));
    std::string head = "\r\n<META TYPE=\"";
    AppendTranslated(head, type);
    head += "\" MAP=\"";
    head += std::to_string(nId);
    head += "\">\r\n";
    return head;
}

void CDocumentWriter::AppendTranslated(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}
