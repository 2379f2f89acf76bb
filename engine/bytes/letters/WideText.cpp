// UTF-16 into UTF-8 with ICU's converters, for import files written as UTF-16.
#include <unicode/ucnv.h>

#include <new>

#include "IcuLibrary.h"
#include "PlainLetters.h"

namespace {

// UTF-16 units the pivot holds between the two converters.
constexpr int PIVOT_UNITS = 4096;
constexpr int OUT_BYTES = 1 << 16;

// The state one text keeps between its parts. The converters hold what a part's end cut, such as
// an odd byte or half a surrogate pair, and the pivot pointers mark UTF-16 already read but not
// yet written. Those pointers point into the object itself, so a WIDE must stay where it was made.
struct WIDE {
    explicit WIDE(const CIcuLibrary& library) : icu(library) {}
    const CIcuLibrary& icu;
    UConverter* pFrom = nullptr;
    UConverter* pTo = nullptr;
    UChar pivot[PIVOT_UNITS];
    UChar* pPivotSource = pivot;
    UChar* pPivotTarget = pivot;
    bool bStarted = false;
    ~WIDE()
    {
        if (pFrom)
            icu.pConverterClose(pFrom);
        if (pTo)
            icu.pConverterClose(pTo);
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* qf_wide_open(int bBigEndian)
{
    const CIcuLibrary* pIcu = CIcuLibrary::Get();
    auto* pWide = pIcu ? new (std::nothrow) WIDE(*pIcu) : nullptr;
    if (!pWide)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    pWide->pFrom = pIcu->pConverterOpen(bBigEndian ? "UTF-16BE" : "UTF-16LE", &status);
    // ICU calls do nothing once status holds a failure, so one check after both opens is enough. A
    // converter that was not opened stays null, and the destructor passes over it.
    pWide->pTo = pIcu->pConverterOpen("UTF-8", &status);
    if (U_FAILURE(status)) {
        delete pWide;
        return nullptr;
    }
    return pWide;
}

__attribute__((visibility("default"))) void qf_wide_close(void* pWide)
{
    delete static_cast<WIDE*>(pWide);
}

__attribute__((visibility("default"))) int qf_wide_feed(void* pWideIn, const char* p, std::size_t n, int bEnd,
                                                         QF_LETTERS_APPEND append, void* pOut)
{
    WIDE& wide = *static_cast<WIDE*>(pWideIn);
    char out[OUT_BYTES];
    const char* pSource = p;
    const char* const pSourceLimit = p + n;
    for (;;) {
        char* pTarget = out;
        UErrorCode status = U_ZERO_ERROR;
        // Only the first call resets the converters and pivot; a later reset would lose what the
        // last part left over.
        wide.icu.pConvert(wide.pTo, wide.pFrom, &pTarget, out + OUT_BYTES, &pSource, pSourceLimit, wide.pivot,
                       &wide.pPivotSource, &wide.pPivotTarget, wide.pivot + PIVOT_UNITS, !wide.bStarted,
                       bEnd != 0, &status);
        wide.bStarted = true;
        // Appended before status is looked at, so text converted ahead of a failure still goes
        // out.
        append(pOut, out, static_cast<std::size_t>(pTarget - out));
        // A full out is no failure: the source and pivot pointers have moved on, and the next turn
        // resumes there. 100,000 ASCII letters in one part go out as 65,536 bytes, then 34,464.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        return U_FAILURE(status) ? -1 : 0;
    }
}
}
