#pragma once

// The letters, which turn runs of bytes above 127 into plain ASCII letters with ICU, as C calls
// that CLetterModule calls; the one part of the engine that includes ICU's headers.
#include <cstddef>
#include <cstdint>

extern "C" {

// Appends n bytes at p to the output of a run.
typedef void (*QF_LETTERS_APPEND)(void* pOut, const char* p, std::size_t n);

// A new transliterator to plain Latin-ASCII; null when ICU cannot make one. The caller owns it
// and ends it with qf_letters_close.
void* qf_letters_open();
void qf_letters_close(void* pLetters);
// Why the last qf_letters_open or qf_wide_open returned null, in one line.
const char* qf_letters_fault();

// The plain form of a run of bytes above 127, read as UTF-8 when bUtf8, else as Windows-1252:
// its ASCII characters, with "&" written "&amp;", go to append(pOut, ...); the bytes not valid in
// the format are added to *pnBytes, the characters with no plain form to *pnCharacters.
void qf_letters_plain(void* pLetters, int bUtf8, const char* p, std::size_t n, QF_LETTERS_APPEND append,
                      void* pOut, int64_t* pnBytes, int64_t* pnCharacters);

// A run given in parts as they come (ended by a part with bEnd set): the same text and counts
// as qf_letters_plain of the whole run, appended part by part as its pieces complete. A stream
// holds one run at a time and takes the next after the end; the caller owns it and ends it with
// qf_letters_stream_close. Null when it cannot be made.
// One letter's plain form alone (to append(pOut, ...); *pnCharacters counts what has none), and
// how the plain forms of a and b join when b follows a: 0 side by side, 1 with a space between,
// 2 not at all (the two are transliterated together). A run whose neighbours all join gives
// its letters' forms so joined.
void qf_letters_solo(void* pLetters, uint32_t c, QF_LETTERS_APPEND append, void* pOut, int64_t* pnCharacters);
int qf_letters_join(void* pLetters, uint32_t a, uint32_t b);
// The character of byte b (above 127) in Windows-1252; 0 where the code page leaves it undefined.
uint32_t qf_letters_cp1252(unsigned char b);

void* qf_letters_stream_open();
void qf_letters_stream_close(void* pStream);
void qf_letters_feed(void* pLetters, void* pStream, int bUtf8, const char* p, std::size_t n, int bEnd,
                     QF_LETTERS_APPEND append, void* pOut, int64_t* pnBytes, int64_t* pnCharacters);
}

extern "C" {

// A decoder of UTF-16 text (little-endian, or big-endian when bBigEndian) into UTF-8, given in
// parts as they come; a byte-order mark is the caller's to skip. Null when it cannot be made;
// the caller owns it and ends it with qf_wide_close.
void* qf_wide_open(int bBigEndian);
void qf_wide_close(void* pWide);
// Appends the UTF-8 of what part completes (all that is left when bEnd) to append(pOut, ...);
// a unit that is not valid UTF-16 is written as U+FFFD. Returns 0, or -1 when ICU failed.
int qf_wide_feed(void* pWide, const char* p, std::size_t n, int bEnd, QF_LETTERS_APPEND append, void* pOut);
}
