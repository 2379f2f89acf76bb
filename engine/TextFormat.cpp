#include "TextFormat.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#ifdef QF_HAVE_ICU
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#endif

namespace {

constexpr std::size_t CACHE_ENTRIES = 4096;  // runs remembered; names and words repeat

// Windows-1252 at 0x80..0x9f; 0 where the code page leaves the byte undefined. The other bytes
// above 127 are the Latin-1 characters of the same number.
constexpr char32_t CP1252_HIGH[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
    0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

struct PLAIN {
    std::string text;  // already with "&amp;"
    CTextFormat::LOSS loss;
};

}  // namespace

struct CTextFormat::CACHE {
#ifdef QF_HAVE_ICU
    std::unique_ptr<icu::Transliterator> pTransliterator;
#endif
    std::unordered_map<std::string, PLAIN> runs;
};

CTextFormat::CTextFormat(TEXT_FORMAT format) : m_format(format), m_pCache(std::make_unique<CACHE>()) {}

CTextFormat::~CTextFormat() = default;

void CTextFormat::AppendPlain(std::string_view run, std::string& out, LOSS& loss)
{
#ifdef QF_HAVE_ICU
    if (KeepsLetters() && !m_pCache->pTransliterator) {
        // Made at the first letter to keep: it takes a while, and a plain ASCII file needs none.
        UErrorCode status = U_ZERO_ERROR;
        m_pCache->pTransliterator.reset(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_pCache->pTransliterator.reset();
    }
    if (KeepsLetters() && m_pCache->pTransliterator) {
        auto it = m_pCache->runs.find(std::string(run));
        if (it == m_pCache->runs.end()) {
            if (m_pCache->runs.size() >= CACHE_ENTRIES)
                m_pCache->runs.clear();
            PLAIN plain;
            icu::UnicodeString text;
            if (m_format == TEXT_FORMAT::UTF8) {
                const auto* p = reinterpret_cast<const uint8_t*>(run.data());
                const int32_t nLen = static_cast<int32_t>(run.size());
                for (int32_t i = 0; i < nLen;) {
                    const int32_t nStart = i;
                    UChar32 c;
                    U8_NEXT(p, i, nLen, c);
                    if (c < 0)
                        plain.loss.nBytes += i - nStart;
                    else
                        text.append(c);
                }
            } else {
                for (const char b : run) {
                    const auto u = static_cast<unsigned char>(b);
                    const char32_t c = u < 0xa0 ? CP1252_HIGH[u - 0x80] : u;
                    if (c == 0)
                        ++plain.loss.nBytes;
                    else
                        text.append(static_cast<UChar32>(c));
                }
            }
            m_pCache->pTransliterator->transliterate(text);
            for (int32_t i = 0; i < text.length();) {
                const UChar32 c = text.char32At(i);
                i += U16_LENGTH(c);
                if (c == '&')
                    plain.text += "&amp;";
                else if (c > 0 && c <= 127)
                    plain.text += static_cast<char>(c);
                else if (c != 0)
                    ++plain.loss.nCharacters;
            }
            it = m_pCache->runs.emplace(std::string(run), std::move(plain)).first;
        }
        out += it->second.text;
        loss.nBytes += it->second.loss.nBytes;
        loss.nCharacters += it->second.loss.nCharacters;
        return;
    }
#endif
    loss.nBytes += static_cast<int64_t>(run.size());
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
#ifdef QF_HAVE_ICU
    return true;
#else
    return false;
#endif
}
