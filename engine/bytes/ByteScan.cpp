/*
 * Keeps the scanning path in one atomic, g_width, which Dispatch reads. Chosen fills it on first
 * need from ChooseFor, which steps down from the requested width until Supported accepts one;
 * Force overwrites it.
 */
#include "ByteScan.h"

#include <cstdlib>
#include <cstring>

namespace ByteScan {

std::atomic<int> Detail::g_width{-1};

const char* WidthName(WIDTH width)
{
    switch (width) {
    case WIDTH_AVX2:
        return "avx2";
    case WIDTH_AVX512:
        return "avx512";
    default:
        return "baseline";
    }
}

bool Supported(WIDTH width)
{
#if defined(QF_SCAN_WIDE)
    // The policies' targets, feature by feature (the processor's and the system's support).
    const bool bAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                       __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
    switch (width) {
    case WIDTH_AVX2:
        return bAvx2;
    case WIDTH_AVX512:
        return bAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    default:
        break;
    }
#endif
    return width == WIDTH_BASELINE;
}

WIDTH ChooseFor(const char* pszCap)
{
    WIDTH width = WIDTH_AVX512;
    for (WIDTH w : {WIDTH_BASELINE, WIDTH_AVX2, WIDTH_AVX512})
        if (pszCap && std::strcmp(pszCap, WidthName(w)) == 0)
            width = w;
    // Ends at WIDTH_BASELINE at the latest, which Supported accepts in every build. The step down
    // relies on the enum values being consecutive, narrowest first.
    while (!Supported(width))
        width = static_cast<WIDTH>(width - 1);
    return width;
}

WIDTH Chosen()
{
    int nWidth = Detail::g_width.load(std::memory_order_relaxed);
    if (nWidth < 0) {
        // Threads that choose at once choose the same; the first store stands.
        Detail::g_width.compare_exchange_strong(nWidth, ChooseFor(std::getenv("QF_SCAN")),
                                                std::memory_order_relaxed);
        // Read again because a successful exchange leaves nWidth at -1; after a failed one this
        // yields the width another thread stored first.
        nWidth = Detail::g_width.load(std::memory_order_relaxed);
    }
    return static_cast<WIDTH>(nWidth);
}

bool Force(WIDTH width)
{
    if (!Supported(width))
        return false;
    // Relaxed order is enough, as the number publishes no other data.
    Detail::g_width.store(width, std::memory_order_relaxed);
    return true;
}

}  // namespace ByteScan
