#include "PlainLetters.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "IcuLibrary.h"

namespace {

// Windows-1252 at 0x80..0x9f; 0 where the code page leaves the byte undefined. The other bytes
// above 127 are the Latin-1 characters of the same number.
constexpr char32_t CP1252_HIGH[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
    0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

// A plain form: its ASCII text ("&" already "&amp;") and the characters that had none.
struct PLAIN {
    std::string text;
    int64_t nCharacters = 0;
    bool operator==(const PLAIN&) const = default;
};

// How the plain forms of two neighbouring letters join: side by side, with a space between (as
// Han syllables are written), or not at all: then the transliterator reads the two together.
enum class JOIN : uint8_t { TOUCH, SPACE, TOGETHER };

constexpr std::size_t SEGMENT_LONGEST = 512;     // letters read together at most (in the square of its length)
constexpr std::size_t SEGMENTS_KEPT = 1 << 14;   // segments remembered; names and words repeat
constexpr std::size_t JOINS_KEPT = 1 << 20;      // letter pairs remembered
constexpr char32_t NO_LETTER = 0xffffffff;

// Appends the ASCII characters of transliterated text to plain, "&" as "&amp;"; counts the others.
void AppendAscii(const UChar* pText, int32_t nLength, PLAIN& plain)
{
    for (int32_t i = 0; i < nLength;) {
        UChar32 c;
        U16_NEXT(pText, i, nLength, c);
        if (c == '&')
            plain.text += "&amp;";
        else if (c > 0 && c <= 127)
            plain.text += static_cast<char>(c);
        else if (c != 0)
            ++plain.nCharacters;
    }
}

// The transliterator and what it gave before. The plain form of a run is built from letters and
// segments: a letter whose form joins its neighbours' (in either way above) is written from a
// table; letters the transliterator reads together form a segment, transliterated whole. Where
// each segment ends depends on the letters alone, so the text of a run is the same however it
// is cut into parts, and a long run costs no more than its letters.
class CLetters {
public:
    CLetters(const CIcuLibrary& icu, UTransliterator* pTransliterator) : m_icu(icu), m_pTransliterator(pTransliterator)
    {
    }
    ~CLetters() { m_icu.pTransliteratorClose(m_pTransliterator); }
    CLetters(const CLetters&) = delete;
    CLetters& operator=(const CLetters&) = delete;

    const PLAIN& Solo(char32_t c)
    {
        if (c < m_soloIndex.size() && m_soloIndex[c] >= 0)
            return m_solos[static_cast<std::size_t>(m_soloIndex[c])];
        if (c >= m_soloIndex.size()) {
            const auto it = m_soloFar.find(c);
            if (it != m_soloFar.end())
                return m_solos[it->second];
        }
        m_solos.push_back(Transliterate(&c, 1));
        if (c < m_soloIndex.size())
            m_soloIndex[c] = static_cast<int32_t>(m_solos.size() - 1);
        else
            m_soloFar.emplace(c, m_solos.size() - 1);
        return m_solos.back();
    }

    JOIN Join(char32_t a, char32_t b)
    {
        const uint64_t nKey = (static_cast<uint64_t>(a) << 32) | b;
        if (nKey == m_nLastJoinKey)
            return m_lastJoin;
        auto it = m_joins.find(nKey);
        if (it == m_joins.end()) {
            if (m_joins.size() >= JOINS_KEPT)
                m_joins.clear();
            it = m_joins.emplace(nKey, MeasureJoin(a, b)).first;
        }
        m_nLastJoinKey = nKey;
        m_lastJoin = it->second;
        return m_lastJoin;
    }

    // Appends the plain form of a segment of letters read together.
    void AppendSegment(const std::u32string& segment, std::string& out, int64_t& nCharacters)
    {
        const PLAIN* pPlain = nullptr;
        if (segment.size() == 1) {
            pPlain = &Solo(segment[0]);
        } else {
            auto it = m_segments.find(segment);
            if (it == m_segments.end()) {
                if (m_segments.size() >= SEGMENTS_KEPT)
                    m_segments.clear();
                it = m_segments.emplace(segment, Transliterate(segment.data(), segment.size())).first;
            }
            pPlain = &it->second;
        }
        out += pPlain->text;
        nCharacters += pPlain->nCharacters;
    }

private:
    // The text of the letters, transliterated whole; a text the transliterator grows past the
    // buffer is done again in one as long as it asked for.
    PLAIN Transliterate(const char32_t* p, std::size_t n)
    {
        std::vector<UChar> source;
        for (std::size_t k = 0; k < n; ++k) {
            if (p[k] <= 0xffff) {
                source.push_back(static_cast<UChar>(p[k]));
            } else {
                source.push_back(U16_LEAD(p[k]));
                source.push_back(U16_TRAIL(p[k]));
            }
        }
        const auto nSource = static_cast<int32_t>(source.size());
        int32_t nCapacity = nSource * 4 + 16;
        for (;;) {
            m_text.assign(static_cast<std::size_t>(nCapacity), 0);
            std::copy(source.begin(), source.end(), m_text.begin());
            int32_t nLength = nSource;
            int32_t nLimit = nSource;
            UErrorCode status = U_ZERO_ERROR;
            m_icu.pTransliterate(m_pTransliterator, m_text.data(), &nLength, nCapacity, 0, &nLimit, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && nLength > nCapacity) {
                nCapacity = nLength;
                continue;
            }
            PLAIN plain;
            if (U_SUCCESS(status))
                AppendAscii(m_text.data(), nLength, plain);
            return plain;
        }
    }

    JOIN MeasureJoin(char32_t a, char32_t b)
    {
        const char32_t pair[2] = {a, b};
        const PLAIN both = Transliterate(pair, 2);
        const PLAIN first = Solo(a);  // copies: Solo may grow the table
        const PLAIN second = Solo(b);
        if (both.nCharacters != first.nCharacters + second.nCharacters)
            return JOIN::TOGETHER;
        if (both.text == first.text + second.text)
            return JOIN::TOUCH;
        if (both.text == first.text + " " + second.text)
            return JOIN::SPACE;
        return JOIN::TOGETHER;
    }

    const CIcuLibrary& m_icu;
    UTransliterator* m_pTransliterator;
    std::vector<UChar> m_text;  // the text being transliterated, reused
    std::vector<PLAIN> m_solos;
    std::vector<int32_t> m_soloIndex = std::vector<int32_t>(0x10000, -1);  // the plane of most letters
    std::unordered_map<char32_t, std::size_t> m_soloFar;
    std::unordered_map<uint64_t, JOIN> m_joins;
    uint64_t m_nLastJoinKey = ~uint64_t{0};
    JOIN m_lastJoin = JOIN::TOGETHER;
    std::unordered_map<std::u32string, PLAIN> m_segments;
};

// A run being read: the bytes of a UTF-8 sequence a part's end cut, the last letter, and the
// segment it belongs to, not yet written.
struct STREAM {
    std::string carry;
    char32_t last = NO_LETTER;
    std::u32string segment;
};

void EndSegment(CLetters& letters, STREAM& stream, std::string& out, int64_t& nCharacters)
{
    if (!stream.segment.empty())
        letters.AppendSegment(stream.segment, out, nCharacters);
    stream.segment.clear();
}

// Adds letter c of the run, after stream.last.
void AddLetter(CLetters& letters, STREAM& stream, char32_t c, std::string& out, int64_t& nCharacters)
{
    if (stream.last != NO_LETTER) {
        const JOIN join = stream.segment.size() >= SEGMENT_LONGEST ? JOIN::TOUCH : letters.Join(stream.last, c);
        if (join != JOIN::TOGETHER) {
            EndSegment(letters, stream, out, nCharacters);
            if (join == JOIN::SPACE)
                out += ' ';
        }
    }
    stream.segment += c;
    stream.last = c;
}

// Bytes that are not valid in the format: counted and left out; the letters on either side are
// read as neighbours.
void AddInvalid(int64_t& nBytes, int64_t nInvalid) { nBytes += nInvalid; }

// Where a run of the letter whose nLen bytes end at p[nAt] repeats on from nAt: the end of its
// last whole repetition before nEnd.
std::size_t RepeatEnd(const char* p, std::size_t nAt, std::size_t nEnd, std::size_t nLen)
{
    std::size_t e = nAt;
    for (uint64_t a, b; e + 8 <= nEnd; e += 8) {
        std::memcpy(&a, p + e, 8);
        std::memcpy(&b, p + e - nLen, 8);
        if (a != b)
            break;
    }
    while (e < nEnd && p[e] == p[e - nLen])
        ++e;
    return nAt + (e - nAt) / nLen * nLen;
}

// The letter just added, nMore times again: a letter that joins itself without a segment is
// written from the table. The last of them stays the segment, for its right neighbour.
bool AddRepeats(CLetters& letters, STREAM& stream, std::size_t nMore, std::string& out, int64_t& nCharacters)
{
    const char32_t c = stream.last;
    if (stream.segment.size() != 1)
        return false;
    const JOIN join = letters.Join(c, c);
    if (join == JOIN::TOGETHER)
        return false;
    const PLAIN& solo = letters.Solo(c);
    const std::string unit = solo.text + (join == JOIN::SPACE ? " " : "");
    if (unit.size() == 1) {
        out.append(nMore, unit[0]);
    } else {
        out.reserve(out.size() + unit.size() * nMore);
        for (std::size_t k = 0; k < nMore; ++k)
            out += unit;
    }
    nCharacters += solo.nCharacters * static_cast<int64_t>(nMore);
    return true;
}

// Reads the bytes of a run into letters, from bytes[0]. With bMore, a UTF-8 sequence that the
// bytes' end may have cut is left: the number of bytes read is returned.
std::size_t Read(CLetters& letters, STREAM& stream, bool bUtf8, const char* p, std::size_t n, bool bMore,
                 std::string& out, int64_t& nBytes, int64_t& nCharacters)
{
    std::size_t i = 0;
    while (i < n) {
        const std::size_t nStart = i;
        UChar32 c;
        if (bUtf8) {
            int32_t k = static_cast<int32_t>(i);
            U8_NEXT(reinterpret_cast<const uint8_t*>(p), k, static_cast<int32_t>(n), c);
            i = static_cast<std::size_t>(k);
            if (c < 0 && bMore && i == n)
                return nStart;
        } else {
            const auto u = static_cast<unsigned char>(p[i++]);
            c = static_cast<UChar32>(u < 0xa0 ? CP1252_HIGH[u - 0x80] : u);
            if (c == 0)
                c = -1;
        }
        if (c < 0) {
            AddInvalid(nBytes, static_cast<int64_t>(i - nStart));
            continue;
        }
        const bool bRepeat = stream.last == static_cast<char32_t>(c);
        AddLetter(letters, stream, static_cast<char32_t>(c), out, nCharacters);
        // A long run of one letter is measured by its bytes and written at once.
        const std::size_t nLen = i - nStart;
        if (bRepeat && i + nLen <= n) {
            const std::size_t nEnd = RepeatEnd(p, i, n, nLen);
            if (nEnd > i && AddRepeats(letters, stream, (nEnd - i) / nLen, out, nCharacters))
                i = nEnd;
        }
    }
    return n;
}

void Feed(CLetters& letters, STREAM& stream, bool bUtf8, const char* p, std::size_t n, bool bEnd, std::string& out,
          int64_t& nBytes, int64_t& nCharacters)
{
    std::size_t nUsed = 0;
    if (stream.carry.empty()) {
        nUsed = Read(letters, stream, bUtf8, p, n, !bEnd, out, nBytes, nCharacters);
        stream.carry.assign(p + nUsed, n - nUsed);
    } else {
        stream.carry.append(p, n);
        nUsed = Read(letters, stream, bUtf8, stream.carry.data(), stream.carry.size(), !bEnd, out, nBytes,
                     nCharacters);
        stream.carry.erase(0, nUsed);
    }
    if (bEnd) {
        if (!stream.carry.empty())
            AddInvalid(nBytes, static_cast<int64_t>(stream.carry.size()));
        EndSegment(letters, stream, out, nCharacters);
        stream = STREAM{};
    }
}

}  // namespace

// The reason the last open on this thread failed, for qf_letters_fault.
static std::string& LastFault()
{
    thread_local std::string strFault;
    return strFault;
}

extern "C" {

__attribute__((visibility("default"))) void* qf_letters_open()
{
    const CIcuLibrary* pIcu = CIcuLibrary::Get();
    if (!pIcu) {
        LastFault() = CIcuLibrary::LoadFault();
        return nullptr;
    }
    static const UChar ID[] = u"Any-Latin; Latin-ASCII";
    UErrorCode status = U_ZERO_ERROR;
    UTransliterator* pTransliterator =
        pIcu->pTransliteratorOpen(ID, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
    if (U_FAILURE(status)) {
        if (pTransliterator)
            pIcu->pTransliteratorClose(pTransliterator);
        LastFault() = status == U_MEMORY_ALLOCATION_ERROR ? "out of memory" : "ICU cannot make the transliterator";
        return nullptr;
    }
    auto* pLetters = new (std::nothrow) CLetters(*pIcu, pTransliterator);
    if (!pLetters) {
        pIcu->pTransliteratorClose(pTransliterator);
        LastFault() = "out of memory";
    }
    return pLetters;
}

__attribute__((visibility("default"))) const char* qf_letters_fault()
{
    return LastFault().c_str();
}

__attribute__((visibility("default"))) void qf_letters_close(void* pLetters)
{
    delete static_cast<CLetters*>(pLetters);
}

__attribute__((visibility("default"))) void qf_letters_plain(void* pLetters, int bUtf8, const char* p,
                                                              std::size_t n, QF_LETTERS_APPEND append,
                                                              void* pOut, int64_t* pnBytes, int64_t* pnCharacters)
{
    STREAM stream;
    std::string plain;
    Feed(*static_cast<CLetters*>(pLetters), stream, bUtf8 != 0, p, n, true, plain, *pnBytes, *pnCharacters);
    append(pOut, plain.data(), plain.size());
}

__attribute__((visibility("default"))) void qf_letters_solo(void* pLetters, uint32_t c, QF_LETTERS_APPEND append,
                                                             void* pOut, int64_t* pnCharacters)
{
    const PLAIN& solo = static_cast<CLetters*>(pLetters)->Solo(c);
    *pnCharacters += solo.nCharacters;
    append(pOut, solo.text.data(), solo.text.size());
}

__attribute__((visibility("default"))) int qf_letters_join(void* pLetters, uint32_t a, uint32_t b)
{
    return static_cast<int>(static_cast<CLetters*>(pLetters)->Join(a, b));
}

__attribute__((visibility("default"))) uint32_t qf_letters_cp1252(unsigned char b)
{
    return b < 0x80 ? b : (b < 0xa0 ? CP1252_HIGH[b - 0x80] : b);
}

__attribute__((visibility("default"))) void* qf_letters_stream_open()
{
    return new (std::nothrow) STREAM;
}

__attribute__((visibility("default"))) void qf_letters_stream_close(void* pStream)
{
    delete static_cast<STREAM*>(pStream);
}

__attribute__((visibility("default"))) void qf_letters_feed(void* pLetters, void* pStream, int bUtf8, const char* p,
                                                             std::size_t n, int bEnd, QF_LETTERS_APPEND append,
                                                             void* pOut, int64_t* pnBytes, int64_t* pnCharacters)
{
    std::string plain;
    Feed(*static_cast<CLetters*>(pLetters), *static_cast<STREAM*>(pStream), bUtf8 != 0, p, n, bEnd != 0, plain,
         *pnBytes, *pnCharacters);
    append(pOut, plain.data(), plain.size());
}
}
