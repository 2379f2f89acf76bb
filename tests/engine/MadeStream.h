#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>

// A read stream whose bytes are made as they are read, so tests can feed files of any size, or
// files that fail or shrink, without writing them to disk: a pattern repeated up to nSize bytes.
// When nFailAt is set, a read that reaches that offset fails with EIO; when nShrinkAfter is set,
// the stream ends at nShrinkTo once nShrinkAfter bytes were read, as a file cut during a run.
struct MADE_STREAM {
    std::string pattern = "\n";
    uint64_t nSize = 0;
    uint64_t nFailAt = UINT64_MAX;
    uint64_t nShrinkAfter = UINT64_MAX;
    uint64_t nShrinkTo = 0;

    uint64_t nPos = 0;
    uint64_t nRead = 0;  // bytes handed out so far, over all passes
    std::string page{};  // the pattern repeated, to copy from

    // Opens the stream; it frees its copy of the recipe when closed.
    static FILE* Open(const MADE_STREAM& recipe)
    {
        auto* pState = new MADE_STREAM(recipe);
        while (pState->page.size() < (1 << 16))
            pState->page += pState->pattern;
        cookie_io_functions_t io{&ReadFn, nullptr, &SeekFn, &CloseFn};
        return fopencookie(pState, "rb", io);
    }

private:
    static ssize_t ReadFn(void* pCookie, char* pBuf, size_t nWant)
    {
        auto& s = *static_cast<MADE_STREAM*>(pCookie);
        if (s.nRead >= s.nShrinkAfter)
            s.nSize = std::min(s.nSize, s.nShrinkTo);
        if (s.nPos >= s.nFailAt && s.nPos < s.nSize) {
            errno = EIO;
            return -1;
        }
        uint64_t nEnd = std::min<uint64_t>(s.nSize, s.nPos + nWant);
        nEnd = std::min(nEnd, s.nFailAt);
        size_t nDone = 0;
        while (s.nPos < nEnd) {
            const size_t nOff = static_cast<size_t>(s.nPos % s.pattern.size());
            const size_t nSpan = std::min<uint64_t>(nEnd - s.nPos, s.page.size() - nOff);
            std::memcpy(pBuf + nDone, s.page.data() + nOff, nSpan);
            nDone += nSpan;
            s.nPos += nSpan;
        }
        s.nRead += nDone;
        return static_cast<ssize_t>(nDone);
    }

    static int SeekFn(void* pCookie, off64_t* pOffset, int nWhence)
    {
        auto& s = *static_cast<MADE_STREAM*>(pCookie);
        const int64_t nBase = nWhence == SEEK_SET ? 0 : nWhence == SEEK_CUR ? static_cast<int64_t>(s.nPos)
                                                                          : static_cast<int64_t>(s.nSize);
        if (nBase + *pOffset < 0)
            return -1;
        s.nPos = static_cast<uint64_t>(nBase + *pOffset);
        *pOffset = static_cast<off64_t>(s.nPos);
        return 0;
    }

    static int CloseFn(void* pCookie)
    {
        delete static_cast<MADE_STREAM*>(pCookie);
        return 0;
    }
};
