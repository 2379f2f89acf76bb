#pragma once

// The interface of the letters module (libqfletters), which turns runs of bytes above 127 into
// plain ASCII letters with ICU. The engine loads it with dlopen at the first letter to keep, so
// that a run that keeps none never loads ICU; these are the names it looks up.
#include <cstddef>
#include <cstdint>

extern "C" {

// Appends n bytes at p to the output of a run.
typedef void (*QF_LETTERS_APPEND)(void* pOut, const char* p, std::size_t n);

// A new transliterator to plain Latin-ASCII; null when ICU cannot make one. The caller owns it
// and ends it with qf_letters_close.
void* qf_letters_open();
void qf_letters_close(void* pLetters);

// The plain form of a run of bytes above 127, read as UTF-8 when bUtf8, else as Windows-1252:
// its ASCII characters, with "&" written "&amp;", go to append(pOut, ...); the bytes not valid in
// the format are added to *pnBytes, the characters with no plain form to *pnCharacters.
void qf_letters_plain(void* pLetters, int bUtf8, const char* p, std::size_t n, QF_LETTERS_APPEND append,
                      void* pOut, int64_t* pnBytes, int64_t* pnCharacters);

// A run given in parts as they come (ended by a part with bEnd set): the same text and counts
// as qf_letters_plain of the whole run, appended part by part as its pieces complete. A stream
// holds one run at a time and takes the next after the end; the caller owns it and ends it with
// qf_letters_stream_close. Null when it cannot be made.
void* qf_letters_stream_open();
void qf_letters_stream_close(void* pStream);
void qf_letters_feed(void* pLetters, void* pStream, int bUtf8, const char* p, std::size_t n, int bEnd,
                     QF_LETTERS_APPEND append, void* pOut, int64_t* pnBytes, int64_t* pnCharacters);
}
