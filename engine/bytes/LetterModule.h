#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The letters (engine/bytes/letters), which decode bytes above 127 with ICU, called directly
// behind one class that a build without ICU leaves empty (Get() is then null, and the calls do
// nothing). A run that keeps no letters makes no transliterator.
class CLetterModule {
public:
    // The letters; null when this build has no ICU. Lives until the process ends, and holds no
    // state of its own: every call works on the transliterator or stream it is given.
    static const CLetterModule* Get();

    // A new transliterator, owned by the caller and ended with Close; null when none can be made.
    void* Open() const;
    void Close(void* pLetters) const;
    // Why the last Open on this thread returned null, in one line ("out of memory", or the
    // loader's message naming ICU's library and the system's reason).
    std::string OpenFault() const;
    // Appends the plain form of run (bytes above 127, UTF-8 when bUtf8, else Windows-1252) to out;
    // adds the bytes not valid in the format and the characters with no plain form.
    void Plain(void* pLetters, bool bUtf8, std::string_view run, std::string& out, int64_t& nBytes,
               int64_t& nCharacters) const;
    // One letter's plain form alone, appended to out, and how two neighbours' forms join: 0 side
    // by side, 1 with a space between, 2 not at all (see qf_letters_join).
    void LetterAlone(void* pLetters, uint32_t c, std::string& out, int64_t& nCharacters) const;
    int JoinKind(void* pLetters, uint32_t a, uint32_t b) const;
    // The character of a byte above 127 in Windows-1252; 0 where it is undefined.
    uint32_t Cp1252(unsigned char b) const;
    // A stream for a run that comes in parts, owned by the caller and ended with CloseStream;
    // null when none can be made.
    void* OpenStream() const;
    void CloseStream(void* pStream) const;
    // Appends to out the plain form of what part completes of the run fed to pStream (all of
    // what is left when bEnd, after which the stream takes a new run): the same text and counts,
    // in all, as Plain of the whole run.
    void FeedRun(void* pLetters, void* pStream, bool bUtf8, std::string_view part, bool bEnd, std::string& out,
              int64_t& nBytes, int64_t& nCharacters) const;

    // A decoder of UTF-16 (big-endian when bBigEndian) into UTF-8, owned by the caller and ended
    // with CloseWide; null when none can be made.
    void* OpenWide(bool bBigEndian) const;
    void CloseWide(void* pWide) const;
    // Appends to out the UTF-8 of what part completes (all that is left when bEnd); false when
    // the decoder failed.
    bool FeedWide(void* pWide, std::string_view part, bool bEnd, std::string& out) const;
};
