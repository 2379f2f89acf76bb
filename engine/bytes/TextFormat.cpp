#include "TextFormat.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LetterModule.h"

namespace {

constexpr uint32_t NO_LETTER = 0xffffffff;
constexpr std::size_t PAIR_SLOTS = std::size_t{1} << 16;  // letter pairs remembered, by hash
constexpr std::size_t SEGMENT_LONGEST = 512;  // letters the module reads together at most

constexpr std::size_t INDEXED = 256;          // letters whose joins are kept in a square table
constexpr std::size_t SEGMENTS_KEPT = 1 << 14;  // segments' plain forms remembered
constexpr std::size_t SEGMENT_KEPT_BYTES = 64;  // longest segment remembered, so they take a few MB at most

// A letter's plain form alone, in the table's text pool, and its row in the square of joins
// (0: none). Eight bytes, for a table of the whole first plane.
struct LETTER {
    uint32_t nAt = UINT32_MAX;  // UINT32_MAX: not asked yet
    uint16_t nLen = 0;
    uint8_t nCharacters = 0;
    uint8_t nIndex = 0;
    bool Known() const { return nAt != UINT32_MAX; }
};

// The plain form of a segment of letters read together.
struct SEGMENT {
    std::string text;
    int64_t nBytes = 0, nCharacters = 0;
};

// Segments by their bytes, looked up without copying them.
struct BYTES_HASH {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

struct PAIR {
    uint64_t nKey = ~uint64_t{0};
    int nJoin = 0;
};

// The character of the valid UTF-8 sequence of 2 or 3 bytes at p (below pEnd), and its length;
// 0 for anything else (invalid, cut, or beyond the first plane), which the transliterator reads.
std::size_t DecodeShort(const unsigned char* p, const unsigned char* pEnd, uint32_t& c)
{
    const unsigned char b = p[0];
    if (b >= 0xc2 && b <= 0xdf && pEnd - p >= 2 && (p[1] & 0xc0) == 0x80) {
        c = (b & 0x1fu) << 6 | (p[1] & 0x3fu);
        return 2;
    }
    if (b >= 0xe0 && b <= 0xef && pEnd - p >= 3 && (p[1] & 0xc0) == 0x80 && (p[2] & 0xc0) == 0x80) {
        c = (b & 0x0fu) << 12 | (p[1] & 0x3fu) << 6 | (p[2] & 0x3fu);
        return c >= 0x800 && (c < 0xd800 || c > 0xdfff) ? 3 : 0;
    }
    return 0;
}

constexpr std::size_t PAGE_ENTRIES = 256;

// Entry i of a table kept in pages of PAGE_ENTRIES, each made at its first use: a file that
// meets a few letters touches a few pages, not the whole table (which counts when one process
// converts many small files).
template <class ENTRY>
ENTRY& PagedEntry(std::vector<std::unique_ptr<ENTRY[]>>& pages, std::size_t i)
{
    std::unique_ptr<ENTRY[]>& page = pages[i / PAGE_ENTRIES];
    if (!page)
        page = std::make_unique<ENTRY[]>(PAGE_ENTRIES);
    return page[i % PAGE_ENTRIES];
}

}  // namespace

// The transliterator, and a table of what it gave: each letter's plain form alone and how
// neighbours' forms join. A run whose letters are all in the first plane and whose neighbours
// all join is written from the table; any other run goes to the transliterator, which gives
// the same text for the former.
struct CTextFormat::CACHE {
    const CLetterModule* pModule = nullptr;
    void* pLetters = nullptr;  // the module's transliterator, once made
    bool bTried = false;
    std::string strFault;         // why the transliterator could not be made
    std::vector<std::unique_ptr<LETTER[]>> letters;  // by character, the first plane, in pages
    std::string pool;             // the letters' plain forms
    std::vector<std::unique_ptr<PAIR[]>> pairs;      // in pages
    std::vector<int8_t> square;   // joins of indexed letters, by row and column; -1: not asked yet
    std::size_t nIndexed = 0;
    std::unordered_map<std::string, SEGMENT, BYTES_HASH, std::equal_to<>> segments;
    uint32_t cp1252[128] = {};    // the characters of bytes 128 to 255 in Windows-1252

    // The tables sized and the code page read, at the first run written from them.
    void Fill()
    {
        if (!letters.empty())
            return;
        letters.resize(0x10000 / PAGE_ENTRIES);
        pairs.resize(PAIR_SLOTS / PAGE_ENTRIES);
        square.assign(INDEXED * INDEXED, -1);
        for (unsigned b = 0x80; b < 0x100; ++b)
            cp1252[b - 0x80] = pModule->Cp1252(static_cast<unsigned char>(b));
    }

    // The character at p (before pEnd) in UTF-8 or in the code page into c; returns its bytes,
    // or 0 where the table cannot read it.
    std::size_t Read(bool bUtf8, const unsigned char* p, const unsigned char* pEnd, uint32_t& c) const
    {
        if (bUtf8 && p + 1 < pEnd && p[0] >= 0xc2 && p[0] <= 0xdf && (p[1] & 0xc0) == 0x80) {
            c = (p[0] & 0x1fu) << 6 | (p[1] & 0x3fu);  // the common case: two bytes
            return 2;
        }
        if (bUtf8)
            return DecodeShort(p, pEnd, c);
        c = cp1252[*p - 0x80];
        return c == 0 ? 0 : 1;  // 0: undefined in the code page
    }

    const LETTER& Letter(uint32_t c)
    {
        LETTER& letter = PagedEntry(letters, c);
        if (!letter.Known()) {
            int64_t nCharacters = 0;
            const std::size_t nAt = pool.size();
            pModule->LetterAlone(pLetters, c, pool, nCharacters);
            const auto nIndex = static_cast<uint8_t>(nIndexed + 1 < INDEXED ? ++nIndexed : 0);
            letter = {static_cast<uint32_t>(nAt), static_cast<uint16_t>(pool.size() - nAt),
                      static_cast<uint8_t>(nCharacters), nIndex};
        }
        return letter;
    }

    // How b's form joins a's, from the square when both are indexed.
    int Join(uint32_t a, const LETTER& first, uint32_t b, const LETTER& second)
    {
        if (first.nIndex == 0 || second.nIndex == 0)
            return Join(a, b);
        int8_t& nJoin = square[first.nIndex * INDEXED + second.nIndex];
        if (nJoin < 0)
            nJoin = static_cast<int8_t>(pModule->JoinKind(pLetters, a, b));
        return nJoin;
    }

    // Appends the plain form of a segment of letters read together, remembered by its bytes.
    void AppendSegment(bool bUtf8, std::string_view bytes, std::string& out, int64_t& nBytes, int64_t& nCharacters)
    {
        if (bytes.size() > SEGMENT_KEPT_BYTES) {
            pModule->Plain(pLetters, bUtf8, bytes, out, nBytes, nCharacters);
            return;
        }
        auto it = segments.find(bytes);
        if (it == segments.end()) {
            if (segments.size() >= SEGMENTS_KEPT)
                segments.clear();
            SEGMENT segment;
            pModule->Plain(pLetters, bUtf8, bytes, segment.text, segment.nBytes, segment.nCharacters);
            it = segments.emplace(std::string(bytes), std::move(segment)).first;
        }
        out += it->second.text;
        nBytes += it->second.nBytes;
        nCharacters += it->second.nCharacters;
    }

    int Join(uint32_t a, uint32_t b)
    {
        const uint64_t nKey = static_cast<uint64_t>(a) << 32 | b;
        PAIR& pair = PagedEntry(pairs, (nKey * 0x9e3779b97f4a7c15ull) >> 48);
        if (pair.nKey != nKey)
            pair = {nKey, pModule->JoinKind(pLetters, a, b)};
        return pair.nJoin;
    }
};

CTextFormat::CTextFormat(TEXT_FORMAT format) : m_format(format), m_pCache(std::make_unique<CACHE>()) {}

CTextFormat::CTextFormat(std::function<TEXT_FORMAT()> decide)
    : m_format(TEXT_FORMAT::ASCII), m_decide(std::move(decide)), m_pCache(std::make_unique<CACHE>())
{
}

void CTextFormat::Settle(const std::function<TEXT_FORMAT()>& decide)
{
    if (!Pending())
        return;
    m_decide = nullptr;
    m_format = decide();
}

CTextFormat::~CTextFormat()
{
    if (m_pCache->pLetters)
        m_pCache->pModule->Close(m_pCache->pLetters);
}

CTextFormat::RUN::~RUN()
{
    if (pStream)
        CLetterModule::Get()->CloseStream(pStream);
}

bool CTextFormat::Ready()
{
    if (Pending()) {
        const std::function<TEXT_FORMAT()> decide = std::move(m_decide);
        m_decide = nullptr;
        m_format = decide();
    }
    if (KeepsLetters() && !m_pCache->bTried) {
        // Made at the first letter to keep: it takes a while, and a plain ASCII file needs none.
        m_pCache->bTried = true;
        m_pCache->pModule = CLetterModule::Get();
        m_pCache->pLetters = m_pCache->pModule ? m_pCache->pModule->Open() : nullptr;
        if (!m_pCache->pLetters)
            m_pCache->strFault = m_pCache->pModule ? m_pCache->pModule->OpenFault() : "no letters in this build";
    }
    return m_pCache->pLetters != nullptr;
}

std::string CTextFormat::LettersFault() const
{
    if (!m_pCache->bTried || m_pCache->pLetters)
        return {};
    return m_pCache->strFault;
}

void CTextFormat::FeedRun(RUN& run, bool bEnd, std::string& out, LOSS& loss)
{
    if (Ready() && !run.pStream)
        run.pStream = m_pCache->pModule->OpenStream();
    if (run.pStream)
        m_pCache->pModule->FeedRun(m_pCache->pLetters, run.pStream, m_format == TEXT_FORMAT::UTF8, run.held, bEnd, out,
                                loss.nBytes, loss.nCharacters);
    else
        loss.nBytes += static_cast<int64_t>(run.held.size());
    run.held.clear();
    run.bFed = !bEnd;
}

void CTextFormat::EndRun(RUN& run, std::string& out, LOSS& loss)
{
    if (run.bFed) {
        FeedRun(run, true, out, loss);
    } else if (!run.held.empty()) {
        AppendPlain(run.held, out, loss);
        run.held.clear();
    }
}

void CTextFormat::AppendPlain(std::string_view run, std::string& out, LOSS& loss)
{
    if (!Ready()) {
        loss.nBytes += static_cast<int64_t>(run.size());
        return;
    }
    if (!AppendFromTable(run, out, loss))
        m_pCache->pModule->Plain(m_pCache->pLetters, m_format == TEXT_FORMAT::UTF8, run, out, loss.nBytes,
                                 loss.nCharacters);
}

bool CTextFormat::AppendFromTable(std::string_view run, std::string& out, LOSS& loss)
{
    CACHE& cache = *m_pCache;
    cache.Fill();
    const std::size_t nStart = out.size();
    out.reserve(nStart + run.size() * 2);
    const bool bUtf8 = m_format == TEXT_FORMAT::UTF8;
    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    const auto* const pEnd = p + run.size();
    int64_t nCharacters = 0, nBytes = 0;
    uint32_t last = NO_LETTER;
    const LETTER* pLast = nullptr;
    // Letters read together: from pSegment, nSegment of them, the first one's letter.
    const unsigned char* pSegment = p;
    std::size_t nSegment = 0;
    const LETTER* pFirst = nullptr;
    const auto endSegment = [&](const unsigned char* pTo) {
        if (nSegment == 1) {
            out.append(cache.pool.data() + pFirst->nAt, pFirst->nLen);
            nCharacters += pFirst->nCharacters;
        } else if (nSegment > 1) {
            const std::string_view segment(reinterpret_cast<const char*>(pSegment), static_cast<std::size_t>(pTo - pSegment));
            cache.AppendSegment(bUtf8, segment, out, nBytes, nCharacters);
        }
    };
    while (p < pEnd) {
        const unsigned char* const pAt = p;
        uint32_t c = 0;
        const std::size_t nLen = cache.Read(bUtf8, p, pEnd, c);
        if (nLen == 0)
            break;
        p += nLen;
        // As the transliterator joins them: a segment ends at a join, or at its longest.
        const LETTER& letter = cache.Letter(c);
        const int nJoin = last == NO_LETTER ? 0 : (nSegment >= SEGMENT_LONGEST ? 0 : cache.Join(last, *pLast, c, letter));
        if (last == NO_LETTER || nJoin < 2) {
            endSegment(pAt);
            if (nJoin == 1)
                out += ' ';
            pSegment = pAt;
            nSegment = 0;
            pFirst = &letter;
        }
        ++nSegment;
        last = c;
        pLast = &letter;
    }
    if (p < pEnd) {
        out.resize(nStart);
        return false;
    }
    endSegment(p);
    loss.nCharacters += nCharacters;
    return true;
}

bool CTextFormat::FromName(const std::string& strName, TEXT_FORMAT& format)
{
    std::string strLower = strName;
    std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (strLower == "ascii")
        format = TEXT_FORMAT::ASCII;
    else if (strLower == "utf-8" || strLower == "utf8")
        format = TEXT_FORMAT::UTF8;
    else if (strLower == "windows-1252" || strLower == "cp1252")
        format = TEXT_FORMAT::WINDOWS_1252;
    else
        return false;
    return true;
}

bool CTextFormat::Available()
{
    return CLetterModule::Get() != nullptr;
}
