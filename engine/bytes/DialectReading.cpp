#include "DialectReading.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ByteScan.h"

namespace {

constexpr std::size_t CHUNK = std::size_t{1} << 20;  // bytes read at a time
constexpr std::size_t BACK = 4;                       // bytes kept before a chunk: a delimiter's length

enum LINE_KIND : unsigned { KIND_CRLF = 1, KIND_LF = 2, KIND_CR = 4 };

// One walk over the file from its import start, by the dialect's quote rule: it notes the quotes
// that are text and the kinds of line end outside quotes, and, given an output, writes the copy.
class CWalk {
public:
    CWalk(const CDialect& dialect, std::string* pOut) : m_d(dialect), m_rule(dialect.Quotes()), m_pOut(pOut) {}

    // The bytes buf[BACK, BACK + n) at offset nAt of the import; buf[0, BACK) holds the bytes
    // before them.
    void Chunk(const unsigned char* buf, std::size_t n, int64_t nAt)
    {
        const unsigned char* p = buf + BACK;
        for (std::size_t i = 0; i < n; ++i) {
            if (!m_d.bAnyLineEnd && m_nRun == 0) {
                // Only quotes matter: the bytes up to the next one go as they are.
                const std::size_t j = NextQuote(p, i, n);
                if (m_pOut)
                    m_pOut->append(reinterpret_cast<const char*>(p + i), j - i);
                if (j == n)
                    break;
                i = j;
            }
            const unsigned char b = p[i];
            if (m_bPendingCr) {
                m_bPendingCr = false;
                LineEnd(b == '\n' ? KIND_CRLF : KIND_CR);
                if (b == '\n')
                    continue;
            }
            if (m_nRun > 0 && b != '"')
                EndRun();
            if (b == '"') {
                Quote(p + i, nAt + static_cast<int64_t>(i));
            } else if (m_d.bAnyLineEnd && !m_bIn && (b == '\r' || b == '\n')) {
                if (b == '\r')
                    m_bPendingCr = true;
                else
                    LineEnd(KIND_LF);
            } else if (m_pOut) {
                m_pOut->push_back(static_cast<char>(b));
            }
        }
    }

    void End()
    {
        if (m_bPendingCr)
            LineEnd(KIND_CR);
        m_bPendingCr = false;
        if (m_nRun > 0)
            EndRun();
    }

    bool Stray() const { return m_bStray; }

    // The offset of the first quote of p[i, n), n when there is none: 64 bytes at a time, as
    // quotes often stand a few bytes apart.
    static std::size_t NextQuote(const unsigned char* p, std::size_t i, std::size_t n)
    {
        for (; i + ByteScan::BLOCK <= n; i += ByteScan::BLOCK)
            if (const uint64_t quotes = ByteScan::Mask64(p + i, '"'))
                return i + static_cast<std::size_t>(std::countr_zero(quotes));
        const void* pQuote = std::memchr(p + i, '"', n - i);
        return pQuote ? static_cast<std::size_t>(static_cast<const unsigned char*>(pQuote) - p) : n;
    }
    unsigned Kinds() const { return m_nKinds; }

private:
    // Whether the bytes before p (at import offset nAt) end with delim.
    static bool EndsWith(const unsigned char* p, int64_t nAt, const std::string& delim)
    {
        return !delim.empty() && nAt >= static_cast<int64_t>(delim.size()) &&
               std::memcmp(p - delim.size(), delim.data(), delim.size()) == 0;
    }

    bool FieldStart(const unsigned char* p, int64_t nAt) const
    {
        if (nAt == 0 || EndsWith(p, nAt, m_d.strField))
            return true;
        if (m_d.bAnyLineEnd)
            return p[-1] == '\r' || p[-1] == '\n';
        return EndsWith(p, nAt, m_d.strRecord);
    }

    void Quote(const unsigned char* p, int64_t nAt)
    {
        if (m_nRun > 0) {
            ++m_nRun;  // a quote right after a quote that is text is text too
            return;
        }
        bool bText = false;
        if (m_rule == QUOTE_RULE::NONE)
            bText = true;
        else if (m_rule == QUOTE_RULE::TOGGLE || m_bIn)
            m_bIn = !m_bIn;
        else if (m_nLastClose == nAt - 1 || FieldStart(p, nAt))
            m_bIn = true;
        else
            bText = true;
        if (!m_bIn && !bText)
            m_nLastClose = nAt;
        if (bText) {
            m_bStray = true;
            m_nRun = 1;
        } else if (m_pOut) {
            m_pOut->push_back('"');
        }
    }

    // A run of quotes that are text: a quoted text of as many quote characters.
    void EndRun()
    {
        if (m_pOut)
            m_pOut->append(2 * m_nRun + 2, '"');
        m_nRun = 0;
    }

    void LineEnd(LINE_KIND kind)
    {
        m_nKinds |= kind;
        if (m_pOut)
            m_pOut->push_back('\n');
    }

    const CDialect& m_d;
    const QUOTE_RULE m_rule;
    std::string* m_pOut;
    bool m_bIn = false;           // inside a quoted text
    bool m_bPendingCr = false;    // a CR outside quotes ended the last chunk
    bool m_bStray = false;        // a quote was text
    int64_t m_nLastClose = -2;    // offset of the quote that closed the last quoted text
    std::size_t m_nRun = 0;       // quotes that are text, not yet written
    unsigned m_nKinds = 0;        // LINE_KIND bits seen outside quotes
};

// Walks the file at fd from nStart through walk, writing what it makes to fdTo (-1: none).
bool Walk(int fd, int64_t nStart, CWalk& walk, std::string* pOut, int fdTo)
{
    // Only the look-back before the first chunk starts as zeros: a small file's run clears no
    // megabyte it never reads.
    const std::unique_ptr<unsigned char[]> pBuf(new unsigned char[BACK + CHUNK]);
    unsigned char* const pData = pBuf.get();
    std::memset(pData, 0, BACK);
    int64_t nAt = 0;
    for (;;) {
        const ssize_t nGot = ::pread(fd, pData + BACK, CHUNK, static_cast<off_t>(nStart + nAt));
        if (nGot < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (nGot == 0)
            break;
        walk.Chunk(pData, static_cast<std::size_t>(nGot), nAt);
        nAt += nGot;
        std::memmove(pData, pData + nGot, BACK);  // nGot >= BACK or the rest is unused
        if (pOut && fdTo >= 0) {
            for (std::size_t nDone = 0; nDone < pOut->size();) {
                const ssize_t nPut = ::write(fdTo, pOut->data() + nDone, pOut->size() - nDone);
                if (nPut < 0 && errno == EINTR)
                    continue;
                if (nPut <= 0)
                    return false;
                nDone += static_cast<std::size_t>(nPut);
            }
            pOut->clear();
        }
    }
    walk.End();
    if (pOut && fdTo >= 0 && !pOut->empty() &&
        ::write(fdTo, pOut->data(), pOut->size()) != static_cast<ssize_t>(pOut->size()))
        return false;
    return true;
}

}  // namespace

CDialectReading::PLAN CDialectReading::Plan(int fd, int64_t nStart, const CDialect& dialect)
{
    PLAN plan;
    plan.strRecord = dialect.strRecord;
    if (dialect.Quotes() == QUOTE_RULE::TOGGLE && !dialect.bAnyLineEnd)
        return plan;
    CWalk walk(dialect, nullptr);
    if (!Walk(fd, nStart, walk, nullptr, -1)) {
        plan.nErrno = errno != 0 ? errno : EIO;
        return plan;
    }
    const unsigned nKinds = walk.Kinds();
    const bool bLineBytes = dialect.strField.find_first_of("\r\n") != std::string::npos;
    plan.bCopy = walk.Stray() || (dialect.bAnyLineEnd && ((nKinds & (nKinds - 1)) != 0 || (bLineBytes && nKinds != 0)));
    if (dialect.bAnyLineEnd)
        plan.strRecord = plan.bCopy || nKinds != KIND_CRLF ? (nKinds == KIND_CR && !plan.bCopy ? "\r" : "\n") : "\r\n";
    return plan;
}

bool CDialectReading::Copy(int fd, int64_t nStart, const CDialect& dialect, int fdTo)
{
    std::string out;
    out.reserve(CHUNK * 2);
    CWalk walk(dialect, &out);
    return Walk(fd, nStart, walk, &out, fdTo);
}
