#pragma once

#include <cstddef>
#include <string>

// Turns the raw bytes of a field of the record being split into document text, by the preview's
// byte rules: the double quote flips the quote state and is dropped, '&' becomes "&amp;", LF
// becomes CR LF, NUL bytes and bytes above 127 are left out, and outside quotes a delimiter's
// first byte (one that did not match) is kept as it stands. The rule for one byte is in
// RenderByte; the plain runs around it are copied in blocks.
class CFieldRender {
public:
    // The effective delimiters (a delimiter starting with the double quote counts as empty).
    CFieldRender(const std::string& strFieldDelim, const std::string& strRecordDelim);

    // Longest output of n input bytes.
    static constexpr std::size_t MaxOutput(std::size_t n) { return n * 5 + PAD; }
    // Readable bytes needed beyond the input's end and writable beyond the output's end
    // (at least ByteScan::OVERREAD, and 16 for the copy of a short run).
    static constexpr std::size_t PAD = 64;

    // Renders [p, pEnd) into pOut, carrying the quote state; returns the output's end.
    char* Render(const char* p, const char* pEnd, bool& bQuoted, char* pOut) const;
    // Whether [p, pEnd) renders to at least one byte, from quote state bQuoted (carried on).
    bool HasText(const char* p, const char* pEnd, bool& bQuoted) const;

private:
    bool IsRaw(unsigned char b, bool bQuoted) const;
    char* RenderByte(unsigned char b, bool& bQuoted, char* pOut) const;

    int m_nFieldFirst, m_nRecordFirst;  // first bytes of the delimiters, -1 when empty
};
