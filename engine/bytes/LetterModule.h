#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The letters (engine/bytes/letters), which decode bytes above 127 with ICU, behind one interface
// that a build without ICU leaves out. A run that keeps no letters makes no transliterator.
class CLetterModule {
public:
    // The letters; null when this build has no ICU. Lives until the process ends.
    static const CLetterModule* Get();

    // A new transliterator, owned by the caller and ended with Close; null when none can be made.
    void* Open() const { return m_pOpen(); }
    void Close(void* pLetters) const { m_pClose(pLetters); }
    // Why the last Open on this thread returned null, in one line ("out of memory", or the
    // loader's message naming ICU's library and the system's reason).
    std::string OpenFault() const;
    // Appends the plain form of run (bytes above 127, UTF-8 when bUtf8, else Windows-1252) to out;
    // adds the bytes not valid in the format and the characters with no plain form.
    void Plain(void* pLetters, bool bUtf8, std::string_view run, std::string& out, int64_t& nBytes,
               int64_t& nCharacters) const;
    // One letter's plain form alone, appended to out, and how two neighbours' forms join: 0 side
    // by side, 1 with a space between, 2 not at all (see qf_letters_join).
    void Solo(void* pLetters, uint32_t c, std::string& out, int64_t& nCharacters) const;
    int Join(void* pLetters, uint32_t a, uint32_t b) const { return m_pJoin(pLetters, a, b); }
    // The character of a byte above 127 in Windows-1252; 0 where it is undefined.
    uint32_t Cp1252(unsigned char b) const { return m_pCp1252(b); }
    // A stream for a run that comes in parts, owned by the caller and ended with CloseStream;
    // null when none can be made.
    void* OpenStream() const { return m_pStreamOpen(); }
    void CloseStream(void* pStream) const { m_pStreamClose(pStream); }
    // Appends to out the plain form of what part completes of the run fed to pStream (all of
    // what is left when bEnd, after which the stream takes a new run): the same text and counts,
    // in all, as Plain of the whole run.
    void Feed(void* pLetters, void* pStream, bool bUtf8, std::string_view part, bool bEnd, std::string& out,
              int64_t& nBytes, int64_t& nCharacters) const;

    // A decoder of UTF-16 (big-endian when bBigEndian) into UTF-8, owned by the caller and ended
    // with CloseWide; null when none can be made.
    void* OpenWide(bool bBigEndian) const { return m_pWideOpen(bBigEndian ? 1 : 0); }
    void CloseWide(void* pWide) const { m_pWideClose(pWide); }
    // Appends to out the UTF-8 of what part completes (all that is left when bEnd); false when
    // the decoder failed.
    bool FeedWide(void* pWide, std::string_view part, bool bEnd, std::string& out) const;

private:
    static const CLetterModule* Load();

    void* (*m_pOpen)() = nullptr;
    void (*m_pClose)(void*) = nullptr;
    void (*m_pPlain)(void*, int, const char*, std::size_t, void (*)(void*, const char*, std::size_t), void*,
                     int64_t*, int64_t*) = nullptr;
    void* (*m_pStreamOpen)() = nullptr;
    void (*m_pStreamClose)(void*) = nullptr;
    void (*m_pFeed)(void*, void*, int, const char*, std::size_t, int, void (*)(void*, const char*, std::size_t),
                    void*, int64_t*, int64_t*) = nullptr;
    void (*m_pSolo)(void*, uint32_t, void (*)(void*, const char*, std::size_t), void*, int64_t*) = nullptr;
    int (*m_pJoin)(void*, uint32_t, uint32_t) = nullptr;
    uint32_t (*m_pCp1252)(unsigned char) = nullptr;
    void* (*m_pWideOpen)(int) = nullptr;
    void (*m_pWideClose)(void*) = nullptr;
    int (*m_pWideFeed)(void*, const char*, std::size_t, int, void (*)(void*, const char*, std::size_t),
                       void*) = nullptr;
};
