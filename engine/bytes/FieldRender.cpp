/*
 * Rendering one text starts with BeginText and then takes its blocks in order: Render copies plain
 * stretches whole and sends each byte that needs a decision to RenderByte, with runs of left-out
 * bytes skipped and counted apart. When LeftOut marks a letter to keep, Render stops early and the
 * caller renders the text again through RenderPlain, closing it with EndPlain. HasText and
 * CountLeftOut serve texts that may show nothing. The quote state travels in the caller's bQuoted,
 * while the last CR and last quote are mutable members, so one object can carry only one text at a
 * time.
 */
#include "FieldRender.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "ByteScan.h"

#if defined(__x86_64__) && !defined(QF_SCAN_PORTABLE)
#define QF_RENDER_WIDE 1
#include <immintrin.h>
#endif

namespace {

int FirstByte(const std::string& strDelim)
{
    // -1 equals no unsigned byte, so IsRaw never matches an empty delimiter.
    return strDelim.empty() || strDelim[0] == '"' ? -1 : static_cast<unsigned char>(strDelim[0]);
}

}  // namespace

CFieldRender::CFieldRender(const std::string& strFieldDelim, const std::string& strRecordDelim)
    : m_bWide(HasWide()), m_nFieldFirst(FirstByte(strFieldDelim)), m_nRecordFirst(FirstByte(strRecordDelim)),
      m_bHighRaw(m_nFieldFirst > 127 || m_nRecordFirst > 127)
{
}

bool CFieldRender::HasWide()
{
#if defined(QF_RENDER_WIDE) && defined(QF_SCAN_WIDE)
    // The 64-byte step also compresses bytes, which the widest scanning path does not need.
    return ByteScan::Chosen() == ByteScan::WIDTH_AVX512 && __builtin_cpu_supports("avx512vbmi2");
#else
    return false;
#endif
}

#if defined(QF_RENDER_WIDE)
// Outside the quotes that open and close in it, a byte of the text that is no quote and no
// other byte to change renders as it stands whatever the quote state, so dropping the quotes is
// the whole rendering.
[[gnu::target("avx512bw,avx512vbmi2")]] char* CFieldRender::RenderShortWide(const char* p, std::size_t n,
                                                                         char* pOut) const
{
    // A shift by 64 would be undefined, so a full block takes all ones; n = 5 gives 0x1F.
    const __mmask64 inText = n >= SHORT ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    // The masked load leaves bytes past n unread and zero. Those zeros show up as NULs in the test
    // below, which is why its result is cut down with inText.
    const __m512i v = _mm512_maskz_loadu_epi8(inText, p);
    const __mmask64 changed = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('&')) |
                              _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) |
                              _mm512_testn_epi8_mask(v, v) | _mm512_movepi8_mask(v);
    // With escapes on, a quote may itself have to be written, which compressing cannot decide, so
    // such a text is declined too.
    if ((changed & inText) != 0 || (m_bEscapes && (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')) & inText) != 0))
        return nullptr;
    // For "ab" in its quotes, n is 4 and inText 1111; the quotes sit at bits 0 and 3, so kept is
    // 0110, two bytes are packed to the front and the end is pOut + 2.
    const __mmask64 kept = inText & ~_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'));
    _mm512_storeu_si512(pOut, _mm512_maskz_compress_epi8(kept, v));
    return pOut + std::popcount(static_cast<uint64_t>(kept));
}
#else
// Never reached through RenderShort, since HasWide is false in such a build.
char* CFieldRender::RenderShortWide(const char*, std::size_t, char*) const { return nullptr; }
#endif

bool CFieldRender::IsRaw(unsigned char b, bool bQuoted) const
{
    // Outside quotes, a first delimiter byte whose delimiter did not match is kept as it is.
    return !bQuoted && (b == m_nFieldFirst || b == m_nRecordFirst);
}

// The order of the tests matters: LF is expanded even where it starts a delimiter, while an '&'
// that starts one stays bare outside quotes.
char* CFieldRender::RenderByte(unsigned char b, bool& bQuoted, char* pOut, bool bAfterCr, bool bAfterQuote) const
{
    if (b == '"') {
        // In "a""b" the second quote closes the text and the third follows it directly, so one
        // quote is written and the text reopens, giving a"b.
        if (m_bEscapes && !bQuoted && bAfterQuote)
            *pOut++ = '"';
        bQuoted = !bQuoted;
    } else if (b == '\n') {
        if (!bAfterCr)
            *pOut++ = '\r';
        *pOut++ = '\n';
    } else if (IsRaw(b, bQuoted)) {
        *pOut++ = static_cast<char>(b);
    } else if (b == '&') {
        // Five bytes for one is the largest growth, which MaxOutput's factor allows for.
        std::memcpy(pOut, "&amp;", 5);
        pOut += 5;
    } else if (b != 0 && b <= 127) {
        *pOut++ = static_cast<char>(b);
    } else {
        LeftOut(b);
    }
    return pOut;
}

void CFieldRender::LeftOut(unsigned char b) const
{
    // A letter to keep is not counted as a loss, because RenderPlain will still write it.
    if (b != 0 && KeepsLetters())
        m_bLetterSeen = true;
    else if (m_pLoss)
        ++(b == 0 ? m_pLoss->nNul : m_pLoss->nBytes);
}

void CFieldRender::SetTextFormat(CTextFormat* pFormat, CTextFormat::LOSS* pLoss)
{
    m_pFormat = pFormat;
    m_pLoss = pLoss;
}

void CFieldRender::RenderPlain(const char* p, const char* pEnd, bool& bQuoted, CTextFormat::RUN& high,
                               std::string& out) const
{
    // Takes the counts when no loss is set, as the format's calls need somewhere to put them.
    CTextFormat::LOSS lost;
    const char* const pInStart = p;
    // Saved before the member moves on to this block's end: the first byte's predecessor lies in
    // the previous block.
    const bool bAfterQuoteBefore = m_bAfterQuote;
    if (p < pEnd)
        m_bAfterQuote = pEnd[-1] == '"';
    while (p < pEnd) {
        const unsigned char b = static_cast<unsigned char>(*p);
        const bool bRaw = IsRaw(b, bQuoted);
        if (b > 127 && !bRaw) {
            const char* pRun = p;
            for (++p; p < pEnd; ++p) {
                const unsigned char c = static_cast<unsigned char>(*p);
                if (c <= 127 || IsRaw(c, bQuoted))
                    break;
            }
            const std::string_view run(pRun, static_cast<std::size_t>(p - pRun));
            // A short run that ends here goes at once, without being held.
            if (p < pEnd && high.Empty() && run.size() < CTextFormat::RUN_FEED)
                m_pFormat->AppendPlain(run, out, m_pLoss ? *m_pLoss : lost);
            else
                m_pFormat->AddToRun(high, run, out, m_pLoss ? *m_pLoss : lost);
            continue;
        }
        // The held run precedes this byte in the text, so it must be written out first.
        EndPlain(high, out);
        if (bRaw) {
            out += static_cast<char>(b);
        } else if (b == '"') {
            if (m_bEscapes && !bQuoted && (p > pInStart ? p[-1] == '"' : bAfterQuoteBefore))
                out += '"';
            bQuoted = !bQuoted;
        }
        else if (b == '&')
            out += "&amp;";
        else if (b != 0)
            out += static_cast<char>(b);
        else if (m_pLoss)
            ++m_pLoss->nNul;
        ++p;
    }
}

void CFieldRender::EndPlain(CTextFormat::RUN& high, std::string& out) const
{
    if (high.Empty())
        return;
    CTextFormat::LOSS lost;
    m_pFormat->EndRun(high, out, m_pLoss ? *m_pLoss : lost);
}

char* CFieldRender::Render(const char* p, const char* pEnd, bool& bQuoted, char* pOut) const
{
    // Sixteen bytes at a time are copied whole; the output's end then stops short of any byte
    // to change, which goes by its rule. The output has PAD bytes of room, the input PAD more.
    if (p == pEnd)
        return pOut;
    char* const pOutStart = pOut;
    const char* const pInStart = p;
    const bool bAfterCrBefore = m_bAfterCr, bAfterQuoteBefore = m_bAfterQuote;
    // Set up front, so that every return below leaves it right for the next block.
    m_bAfterQuote = pEnd[-1] == '"';
    while (p < pEnd) {
        std::memcpy(pOut, p, 16);
        const std::size_t nLeft = static_cast<std::size_t>(pEnd - p);
        const std::size_t nPlain = ByteScan::FirstChange16(reinterpret_cast<const unsigned char*>(p));
        // The first byte to change lies past the text's end, so all that is left was plain and is
        // already copied.
        if (nPlain >= nLeft) {
            pOut += nLeft;
            // A block that wrote nothing leaves the earlier CR in force.
            m_bAfterCr = pOut > pOutStart ? pOut[-1] == '\r' : bAfterCrBefore;
            return pOut;
        }
        p += nPlain;
        pOut += nPlain;
        if (nPlain == 16)
            continue;
        if (*p == 0 && !IsRaw(0, bQuoted)) {
            p += CountNuls(p, pEnd);
        } else if (static_cast<unsigned char>(*p) > 127 && DropsHighRuns()) {
            p += CountHighs(p, pEnd);
        } else {
            // CR is looked for in the output but the quote in the input: CR, NUL, LF still gives
            // one CR LF, while a NUL between two quotes prevents an escape.
            const bool bAfterCr = pOut > pOutStart ? pOut[-1] == '\r' : bAfterCrBefore;
            const bool bAfterQuote = p > pInStart ? p[-1] == '"' : bAfterQuoteBefore;
            pOut = RenderByte(static_cast<unsigned char>(*p++), bQuoted, pOut, bAfterCr, bAfterQuote);
            if (m_bLetterSeen)
                return pOut;  // the caller renders the text again with RenderPlain
        }
    }
    m_bAfterCr = pOut > pOutStart ? pOut[-1] == '\r' : bAfterCrBefore;
    return pOut;
}

std::size_t CFieldRender::CountNuls(const char* p, const char* pEnd) const
{
    return CountRun(ByteScan::ZeroRun(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(pEnd - p)),
                    &CTextFormat::LOSS::nNul);
}

std::size_t CFieldRender::CountHighs(const char* p, const char* pEnd) const
{
    return CountRun(ByteScan::HighRun(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(pEnd - p)),
                    &CTextFormat::LOSS::nBytes);
}

std::size_t CFieldRender::CountRun(std::size_t nRun, int64_t CTextFormat::LOSS::*pCount) const
{
    // The length is returned even when nothing is counted, since callers advance by it.
    if (m_pLoss)
        m_pLoss->*pCount += static_cast<int64_t>(nRun);
    return nRun;
}

bool CFieldRender::HasText(const char* p, const char* pEnd, bool& bQuoted) const
{
    const char* const pInStart = p;
    const bool bAfterQuoteBefore = m_bAfterQuote;
    if (p < pEnd)
        m_bAfterQuote = pEnd[-1] == '"';
    for (; p < pEnd; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        const auto* q = reinterpret_cast<const unsigned char*>(p);
        // One less than the run, because the loop steps over the last byte itself.
        if (b == 0 && !IsRaw(0, bQuoted))
            p += ByteScan::ZeroRun(q, static_cast<std::size_t>(pEnd - p)) - 1;
        else if (b > 127 && !m_bHighRaw)
            p += ByteScan::HighRun(q, static_cast<std::size_t>(pEnd - p)) - 1;
        else if (b == '"' && m_bEscapes && !bQuoted && (p > pInStart ? p[-1] == '"' : bAfterQuoteBefore))
            return true;
        else if (b == '"')
            bQuoted = !bQuoted;
        else if ((b <= 127 && b != 0) || IsRaw(b, bQuoted))
            return true;
    }
    return false;
}

void CFieldRender::CountLeftOut(const char* p, const char* pEnd) const
{
    if (!m_pLoss)
        return;
    // The quote state is not needed here: a delimiter byte kept as it stands would have made
    // HasText true.
    while (p < pEnd) {
        if (*p == 0)
            p += CountNuls(p, pEnd);
        else if (static_cast<unsigned char>(*p) > 127)
            p += CountHighs(p, pEnd);
        else
            ++p;
    }
}
