#include "PlainLetters.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <new>
#include <string>

namespace {

// Windows-1252 at 0x80..0x9f; 0 where the code page leaves the byte undefined. The other bytes
// above 127 are the Latin-1 characters of the same number.
constexpr char32_t CP1252_HIGH[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
    0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

// Appends the characters of a run's bytes to text; adds the bytes not valid in the format to
// nBytes. With pnUsed, a UTF-8 sequence that the bytes' end may have cut is left undecoded, and
// *pnUsed tells the bytes decoded: the rest starts the next part of the run.
void Decode(bool bUtf8, const char* pRun, std::size_t nRun, icu::UnicodeString& text, int64_t& nBytes,
            std::size_t* pnUsed = nullptr)
{
    if (bUtf8) {
        const auto* p = reinterpret_cast<const uint8_t*>(pRun);
        const auto nLen = static_cast<int32_t>(nRun);
        for (int32_t i = 0; i < nLen;) {
            const int32_t nStart = i;
            UChar32 c;
            U8_NEXT(p, i, nLen, c);
            if (c < 0 && pnUsed && i == nLen) {
                *pnUsed = static_cast<std::size_t>(nStart);
                return;
            }
            if (c < 0)
                nBytes += i - nStart;
            else
                text.append(c);
        }
        if (pnUsed)
            *pnUsed = nRun;
        return;
    }
    for (std::size_t k = 0; k < nRun; ++k) {
        const auto u = static_cast<unsigned char>(pRun[k]);
        const char32_t c = u < 0xa0 ? CP1252_HIGH[u - 0x80] : u;
        if (c == 0)
            ++nBytes;
        else
            text.append(static_cast<UChar32>(c));
    }
    if (pnUsed)
        *pnUsed = nRun;
}

constexpr int32_t PIECE = 1024;     // UTF-16 units transliterated at a time
constexpr int32_t PIECE_SEEK = 256;  // how far back from there a piece looks for a place to end

// Where the piece of text that starts at nAt ends. The transliterator replaces in place, so one
// piece of a long run would take time in the square of its length; and its rules look at
// neighbouring characters, so a piece ends just after a space, a punctuation mark or a Latin
// letter where one is near, and never inside a surrogate pair.
int32_t PieceEnd(const icu::UnicodeString& text, int32_t nAt)
{
    const int32_t nEnd = nAt + PIECE;
    if (nEnd >= text.length())
        return text.length();
    for (int32_t i = nEnd; i > nEnd - PIECE_SEEK; --i) {
        const char16_t c = text[i - 1];
        if (!U16_IS_SURROGATE(c) && (u_isUWhiteSpace(c) || u_ispunct(c) || (c >= 0x80 && c <= 0x24f)))
            return i;
    }
    return U16_IS_LEAD(text[nEnd - 1]) ? nEnd + 1 : nEnd;
}

// Appends the ASCII characters of transliterated text to plain, "&" as "&amp;"; counts the others.
void AppendAscii(const icu::UnicodeString& text, std::string& plain, int64_t& nCharacters)
{
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (c == '&')
            plain += "&amp;";
        else if (c > 0 && c <= 127)
            plain += static_cast<char>(c);
        else if (c != 0)
            ++nCharacters;
    }
}

// The last piece transliterated and its plain form: a run that repeats itself, such as a line of
// one character, gives the same piece over and over, and the transliterator's output depends on
// the piece alone.
struct LAST_PIECE {
    icu::UnicodeString text;
    std::string plain;
    int64_t nCharacters = 0;
};

// Transliterates text from nAt piece by piece, appending the plain form to plain; returns where
// it stopped. Unless bEnd, the last piece waits: text may go on, and PieceEnd must see it whole.
int32_t PlainPieces(icu::Transliterator& letters, const icu::UnicodeString& text, int32_t nAt, bool bEnd,
                    LAST_PIECE& last, std::string& plain, int64_t& nCharacters)
{
    while (bEnd ? nAt < text.length() : text.length() - nAt > PIECE) {
        const int32_t nEnd = PieceEnd(text, nAt);
        if (text.compare(nAt, nEnd - nAt, last.text) != 0) {
            last.text.setTo(text, nAt, nEnd - nAt);
            icu::UnicodeString piece(last.text);
            letters.transliterate(piece);
            last.plain.clear();
            last.nCharacters = 0;
            AppendAscii(piece, last.plain, last.nCharacters);
        }
        plain += last.plain;
        nCharacters += last.nCharacters;
        nAt = nEnd;
    }
    return nAt;
}

// A run read in parts: the bytes of a UTF-8 sequence a part's end cut, the text of the piece
// not yet ended, and the last piece transliterated.
struct STREAM {
    std::string carry;
    icu::UnicodeString pending;
    LAST_PIECE last;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* qf_letters_open()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* pTransliterator =
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status);
    if (U_FAILURE(status)) {
        delete pTransliterator;
        return nullptr;
    }
    return pTransliterator;
}

__attribute__((visibility("default"))) void qf_letters_close(void* pLetters)
{
    delete static_cast<icu::Transliterator*>(pLetters);
}

__attribute__((visibility("default"))) void qf_letters_plain(void* pLetters, int bUtf8, const char* p,
                                                              std::size_t n, QF_LETTERS_APPEND append,
                                                              void* pOut, int64_t* pnBytes, int64_t* pnCharacters)
{
    icu::UnicodeString text;
    Decode(bUtf8 != 0, p, n, text, *pnBytes);
    std::string plain;
    LAST_PIECE last;
    PlainPieces(*static_cast<icu::Transliterator*>(pLetters), text, 0, true, last, plain, *pnCharacters);
    append(pOut, plain.data(), plain.size());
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
    STREAM& stream = *static_cast<STREAM*>(pStream);
    std::string& bytes = stream.carry;
    bytes.append(p, n);
    std::size_t nUsed = 0;
    Decode(bUtf8 != 0, bytes.data(), bytes.size(), stream.pending, *pnBytes, bEnd ? nullptr : &nUsed);
    bytes.erase(0, bEnd ? bytes.size() : nUsed);
    std::string plain;
    const int32_t nAt = PlainPieces(*static_cast<icu::Transliterator*>(pLetters), stream.pending, 0, bEnd != 0,
                                    stream.last, plain, *pnCharacters);
    stream.pending.remove(0, nAt);
    append(pOut, plain.data(), plain.size());
}
}
