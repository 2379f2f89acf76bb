#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "ByteScan.h"
#include "TextFormat.h"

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
    // The same written after one blank, as a field after the first of its group.
    static constexpr std::size_t MaxOutputAfterBlank(std::size_t n) { return MaxOutput(n) + 1; }
    // Readable bytes needed beyond the input's end and writable beyond the output's end
    // (at least ByteScan::OVERREAD, and 16 for the copy of a short run).
    static constexpr std::size_t PAD = 64;

    // Renders [p, pEnd) into pOut, carrying the quote state; returns the output's end. Stops at
    // the first letter above 127 to keep (see TakeLetterSeen), with the output and counts partial.
    // An LF right after a CR of the text's output becomes LF alone, so a CR LF stays CR LF.
    // Render, RenderPlain and HasText go on from where the last call of the same text ended.
    char* Render(const char* p, const char* pEnd, bool& bQuoted, char* pOut) const;
    // Starts a new text: the calls after it do not go on from the last text.
    void BeginText() const { m_bAfterCr = m_bAfterQuote = false; }
    // With escapes, a quote right after a quote that closed a quoted text is a quote character
    // of the text (the csv rule's "" in quoted text, read with toggle bounds); off by default.
    void SetQuoteEscapes(bool bEscapes) { m_bEscapes = bEscapes; }
    // The same for a text of at most SHORT bytes that starts outside quotes, at one step of the
    // processor's 64-byte vector instructions: null, with nothing counted, when the processor
    // lacks them or the text holds a byte to change other than the double quote (Render then
    // takes it). Writes up to SHORT bytes at pOut; reads only [p, p + n).
    char* RenderShort(const char* p, std::size_t n, char* pOut) const
    {
        return m_bWide ? RenderShortWide(p, n, pOut) : nullptr;
    }
    static constexpr std::size_t SHORT = 64;
    // The same for a text of at most PLAIN_SHORT bytes with no byte to change at all, on any
    // processor: null, with nothing counted, for any other text. Writes up to PLAIN_SHORT bytes
    // at pOut; reads PLAIN_SHORT bytes at p.
    char* RenderPlainShort(const char* p, std::size_t n, char* pOut) const
    {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        if (n > PLAIN_SHORT || ByteScan::FirstChange16(b) < std::min<std::size_t>(n, 16) ||
            (n > 16 && ByteScan::FirstChange16(b + 16) < n - 16))
            return nullptr;
        std::memcpy(pOut, p, PLAIN_SHORT);
        return pOut + n;
    }
    static constexpr std::size_t PLAIN_SHORT = 32;
    // Whether RenderShort can render here: the scanning path chosen is AVX-512 (see ByteScan)
    // and the processor compresses bytes.
    static bool HasWide();
    bool TakesShortWide() const { return m_bWide; }  // RenderShort renders here
    // Whether [p, pEnd) renders to at least one byte, from quote state bQuoted (carried on).
    // Not for a text format that keeps letters: those texts go through RenderPlain.
    bool HasText(const char* p, const char* pEnd, bool& bQuoted) const;
    // Counts what [p, pEnd), a piece of a text that HasText found to show nothing, leaves out:
    // its NUL bytes and bytes above 127 (any other byte but the double quote would show).
    void CountLeftOut(const char* p, const char* pEnd) const;

    // How bytes above 127 are read (not owned; null: left out), and where what the texts leave
    // out is counted (null: nowhere).
    void SetTextFormat(CTextFormat* pFormat, CTextFormat::LOSS* pLoss);
    bool KeepsLetters() const { return m_pFormat && m_pFormat->KeepsLetters(); }
    // Whether Render met a byte above 127 to be kept as a letter since the last call: its output
    // then lacks that letter, and the text is to be rendered again with RenderPlain.
    bool TakeLetterSeen() const { const bool b = m_bLetterSeen; m_bLetterSeen = false; return b; }
    // Renders [p, pEnd) into out with runs of bytes above 127 in plain letters and LF as it is;
    // high holds a run not yet ended, carried from block to block until EndPlain. A long run's
    // plain form is appended as it completes, so out grows with the input given, not the run.
    void RenderPlain(const char* p, const char* pEnd, bool& bQuoted, CTextFormat::RUN& high, std::string& out) const;
    void EndPlain(CTextFormat::RUN& high, std::string& out) const;

private:
    bool IsRaw(unsigned char b, bool bQuoted) const;
    char* RenderByte(unsigned char b, bool& bQuoted, char* pOut, bool bAfterCr, bool bAfterQuote) const;
    // A NUL byte or a byte above 127: counted as left out, or marked as a letter to keep. Kept
    // out of line, so that the common bytes' rule stays small.
    [[gnu::cold, gnu::noinline]] void LeftOut(unsigned char b) const;
    // Counts the run of NUL bytes at p (before pEnd) as left out; returns its length.
    [[gnu::noinline]] std::size_t CountNuls(const char* p, const char* pEnd) const;
    // Whether the run of bytes above 127 at p is left out whole: no letters are kept and no
    // delimiter starts with such a byte.
    bool DropsHighRuns() const { return !m_bHighRaw && !KeepsLetters(); }
    // Counts the run of bytes above 127 at p (before pEnd) as left out; returns its length.
    [[gnu::noinline]] std::size_t CountHighs(const char* p, const char* pEnd) const;
    // Adds a run of nRun bytes left out to the loss's count pCount; returns nRun.
    std::size_t CountRun(std::size_t nRun, int64_t CTextFormat::LOSS::*pCount) const;

    char* RenderShortWide(const char* p, std::size_t n, char* pOut) const;

    bool m_bWide;
    int m_nFieldFirst, m_nRecordFirst;  // first bytes of the delimiters, -1 when empty
    bool m_bHighRaw;                    // a delimiter starts with a byte above 127
    CTextFormat* m_pFormat = nullptr;
    CTextFormat::LOSS* m_pLoss = nullptr;
    mutable bool m_bLetterSeen = false;
    mutable bool m_bAfterCr = false;     // the text's output so far ends in CR
    mutable bool m_bAfterQuote = false;  // the text's input so far ends in a double quote
    bool m_bEscapes = false;
};
