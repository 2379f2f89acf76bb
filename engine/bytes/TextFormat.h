#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // A run of bytes above 127 read in parts, held by its reader: one per run being read at a
    // time, given to one CTextFormat only, which must outlive it.
    struct RUN {
        RUN() = default;
        ~RUN();
        RUN(const RUN&) = delete;
        RUN& operator=(const RUN&) = delete;
        bool Empty() const { return held.empty() && !bFed; }

        std::string held;         // bytes not yet fed to the transliterator
        bool bFed = false;        // some of the run went to it
        void* pStream = nullptr;  // the module's stream, once made
    };
    // Bytes held before a run goes to the transliterator in parts: shorter runs go whole.
    static constexpr std::size_t RUN_FEED = std::size_t{1} << 16;

    explicit CTextFormat(TEXT_FORMAT format);
    // A format decided at the first run of bytes above 127 by decide (called once, on the
    // thread that writes the run): until then every format reads the text alike, so a file
    // without such a byte is never looked at twice. Format() is ASCII while it is pending.
    explicit CTextFormat(std::function<TEXT_FORMAT()> decide);
    ~CTextFormat();
    CTextFormat(const CTextFormat&) = delete;
    CTextFormat& operator=(const CTextFormat&) = delete;

    TEXT_FORMAT Format() const { return m_format; }
    // Whether the format is still to be decided at the first byte above 127.
    bool Pending() const { return static_cast<bool>(m_decide); }
    // Decides a pending format now with decide instead (no-op when not pending).
    void Settle(const std::function<TEXT_FORMAT()>& decide);
    // Whether bytes above 127 are decoded (else they are left out); a pending format may.
    bool KeepsLetters() const { return m_format != TEXT_FORMAT::ASCII || Pending(); }

    // Appends the plain form of run, a run of bytes that are all above 127, to out: its ASCII
    // characters as they are, with "&" written "&amp;"; adds what was left out to loss.
    void AppendPlain(std::string_view run, std::string& out, LOSS& loss);
    // The same for a run that comes in parts: AddToRun takes each part; once RUN_FEED bytes are
    // held they go to the transliterator, and the plain form of what they complete is appended
    // to out. EndRun appends the rest and leaves run empty for the next. Over the run, out and
    // loss get what AppendPlain of the whole run gives them; no more than RUN_FEED bytes and the
    // part given are held.
    void AddToRun(RUN& run, std::string_view part, std::string& out, LOSS& loss)
    {
        run.held.append(part);
        if (run.held.size() >= RUN_FEED)
            FeedRun(run, false, out, loss);
    }
    void EndRun(RUN& run, std::string& out, LOSS& loss);

    // The format named "ascii", "utf-8" or "windows-1252" (without regard to case); false when
    // the name is none of them.
    static bool FromName(const std::string& strName, TEXT_FORMAT& format);
    // Whether formats other than ASCII can be decoded: the build has ICU (see CLetterModule).
    static bool Available();
    // Why the letters of a format that keeps them could not be made when the first letter came
    // (ICU's libraries failed to load, or memory ran out), in one line; empty while they were
    // made or not needed. Bytes read then were left out, so a run that meets this fails.
    std::string LettersFault() const;

private:
    // Whether the transliterator is made (on the first call), for a format that keeps letters.
    bool Ready();
    void FeedRun(RUN& run, bool bEnd, std::string& out, LOSS& loss);
    // AppendPlain from the table of letters and joins; false, with out as it was, for a run it
    // cannot write (then the transliterator does).
    bool AppendFromTable(std::string_view run, std::string& out, LOSS& loss);

    struct CACHE;
    TEXT_FORMAT m_format;
    std::function<TEXT_FORMAT()> m_decide;  // set while the format is pending
    std::unique_ptr<CACHE> m_pCache;  // transliterator and its table of letters
};
