#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// How the bytes above 127 of an import file are read. ASCII is the scan's own rule: they are
// left out. UTF-8 and Windows-1252 decode them and write each character in its closest plain
// ASCII form ("Jörgen" gives "Jorgen", "Straße" "Strasse"), leaving out only what has none
// and the bytes that are not valid in the format. The document stays 7-bit either way.
enum class TEXT_FORMAT { ASCII, UTF8, WINDOWS_1252 };

class CTextFormat {
public:
    // What a run of bytes lost on its way to plain text.
    struct LOSS {
        int64_t nBytes = 0;       // bytes not valid in the format (or, for ASCII, every byte)
        int64_t nCharacters = 0;  // characters with no plain form
        int64_t nNul = 0;         // NUL bytes
        bool Any() const { return nBytes + nCharacters + nNul > 0; }
        int64_t Total() const { return nBytes + nCharacters + nNul; }
        LOSS& operator+=(const LOSS& other)
        {
            nBytes += other.nBytes;
            nCharacters += other.nCharacters;
            nNul += other.nNul;
            return *this;
        }
        LOSS operator-(const LOSS& other) const
        {
            return {nBytes - other.nBytes, nCharacters - other.nCharacters, nNul - other.nNul};
        }
    };

    explicit CTextFormat(TEXT_FORMAT format);
    ~CTextFormat();
    CTextFormat(const CTextFormat&) = delete;
    CTextFormat& operator=(const CTextFormat&) = delete;

    TEXT_FORMAT Format() const { return m_format; }
    // Whether bytes above 127 are decoded (else they are left out).
    bool KeepsLetters() const { return m_format != TEXT_FORMAT::ASCII; }

    // Appends the plain form of run, a run of bytes that are all above 127, to out: its ASCII
    // characters as they are, with "&" written "&amp;"; adds what was left out to loss.
    void AppendPlain(std::string_view run, std::string& out, LOSS& loss);

    // The format named "ascii", "utf-8" or "windows-1252" (without regard to case); false when
    // the name is none of them.
    static bool FromName(const std::string& strName, TEXT_FORMAT& format);
    // Whether formats other than ASCII can be decoded: the letters module loads (see CLetterModule).
    static bool Available();

private:
    struct CACHE;
    TEXT_FORMAT m_format;
    std::unique_ptr<CACHE> m_pCache;  // transliterator and results of earlier runs
};
