/*
 * Turns field bytes into document text in two ways. Render copies plain runs in blocks and hands
 * the byte that stops a run to RenderByte. RenderPlain goes byte by byte and gathers bytes above
 * 127 in a buffer, which EndPlain has the text format decode. The quote state is passed by
 * reference, so a field can come in several pieces as long as they come in order.
 */
#include "FieldRender.h"

#include <cstring>

#include "ByteScan.h"

namespace {

// -1 equals no unsigned byte, so an empty delimiter never makes a byte raw. The cast keeps 0xE9 at
// 233, not a negative number.
int FirstByte(const std::string& strDelim)
{
    return strDelim.empty() || strDelim[0] == '"' ? -1 : static_cast<unsigned char>(strDelim[0]);
}

}  // namespace

CFieldRender::CFieldRender(const std::string& strFieldDelim, const std::string& strRecordDelim)
    : m_nFieldFirst(FirstByte(strFieldDelim)), m_nRecordFirst(FirstByte(strRecordDelim))
{
}

bool CFieldRender::IsRaw(unsigned char b, bool bQuoted) const
{
    // Outside quotes, a first delimiter byte whose delimiter did not match is kept as it is.
    return !bQuoted && (b == m_nFieldFirst || b == m_nRecordFirst);
}

// The raw test comes before the '&' test, so an '&' that starts a delimiter stays a single byte
// outside quotes.
char* CFieldRender::RenderByte(unsigned char b, bool& bQuoted, char* pOut) const
{
    if (b == '"') {
        bQuoted = !bQuoted;
    } else if (b == '\n') {
        *pOut++ = '\r';
        *pOut++ = '\n';
    } else if (IsRaw(b, bQuoted)) {
        *pOut++ = static_cast<char>(b);
    } else if (b == '&') {
        std::memcpy(pOut, "&amp;", 5);
        pOut += 5;
    } else if (b != 0 && b <= 127) {
        *pOut++ = static_cast<char>(b);
    } else {
        LeftOut(b);
    }
    return pOut;
}

// When letters are kept, a byte above 127 is only noted as seen and not counted as lost. A NUL
// counts as lost in either case.
void CFieldRender::LeftOut(unsigned char b) const
{
    if (b != 0 && KeepsLetters())
        m_bLetterSeen = true;
    else if (m_pLoss)
        ++(b == 0 ? m_pLoss->nNul : m_pLoss->nBytes);
}

// pLoss may be null, then nothing is counted. EndPlain uses the format unchecked, so one must be
// set before RenderPlain meets a byte above 127.
void CFieldRender::SetTextFormat(CTextFormat* pFormat, CTextFormat::LOSS* pLoss)
{
    m_pFormat = pFormat;
    m_pLoss = pLoss;
}

// high outlives the call, so a character split between two pieces is decoded whole. After the last
// piece the caller must call EndPlain, or the bytes still held are missing from out.
void CFieldRender::RenderPlain(const char* p, const char* pEnd, bool& bQuoted, std::string& high,
                               std::string& out) const
{
    for (; p < pEnd; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        const bool bRaw = IsRaw(b, bQuoted);
        if (b > 127 && !bRaw) {
            high += static_cast<char>(b);
            continue;
        }
        // The held run goes out before the current byte, which keeps the text in input order.
        EndPlain(high, out);
        if (bRaw)
            out += static_cast<char>(b);
        else if (b == '"')
            bQuoted = !bQuoted;
        else if (b == '&')
            out += "&amp;";
        else if (b != 0)
            out += static_cast<char>(b);
        else if (m_pLoss)
            ++m_pLoss->nNul;
    }
}

void CFieldRender::EndPlain(std::string& high, std::string& out) const
{
    if (high.empty())
        return;
    CTextFormat::LOSS lost;
    m_pFormat->AppendPlain(high, out, m_pLoss ? *m_pLoss : lost);
    high.clear();
}

char* CFieldRender::Render(const char* p, const char* pEnd, bool& bQuoted, char* pOut) const
{
    while (p < pEnd) {
        const std::size_t nPlain = ByteScan::PlainRun(reinterpret_cast<const unsigned char*>(p),
                                                      static_cast<std::size_t>(pEnd - p), '\n', '\n');
        // Copying a fixed 16 bytes avoids a variable-length copy. For a run of 5, pOut moves on by
        // 5 and the next write covers the 11 surplus bytes.
        if (nPlain <= 16)
            std::memcpy(pOut, p, 16);  // the output has PAD bytes of room, the input PAD bytes more
        else
            std::memcpy(pOut, p, nPlain);
        pOut += nPlain;
        p += nPlain;
        if (p == pEnd)
            break;
        pOut = RenderByte(static_cast<unsigned char>(*p++), bQuoted, pOut);
    }
    return pOut;
}

// Stops at the first byte that gives text, so bQuoted covers the whole range only when the result
// is false.
bool CFieldRender::HasText(const char* p, const char* pEnd, bool& bQuoted) const
{
    for (; p < pEnd; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b == '"')
            bQuoted = !bQuoted;
        else if ((b <= 127 && b != 0) || IsRaw(b, bQuoted))
            return true;
    }
    return false;
}
