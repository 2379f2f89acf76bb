#pragma once

// Byte-scanning primitives shared by the record scan and the exports: masks of a byte over a
// 64-byte block, the prefix XOR that turns a quote mask into quote parity, the search for either
// of two bytes, and the length of a run that renders as it stands. The free functions are the
// baseline compiled in: SSE2 on x86-64, NEON on arm64, plain C++ elsewhere or when
// QF_SCAN_PORTABLE is defined (CMake option QF_PORTABLE_SCAN).
// Hot loops that want more take the block masks from a scanning policy (Baseline, and on x86-64
// Avx2 and Avx512) and are entered through Dispatch, which picks the widest policy the processor
// has once per process; the build itself stays plain x86-64. Every path gives the same results
// (tests/engine/ByteScanTest). Nothing here allocates; the callers own every buffer.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(QF_SCAN_PORTABLE) && defined(__SSE2__)
#define QF_SCAN_SSE2 1
#include <immintrin.h>
#elif !defined(QF_SCAN_PORTABLE) && defined(__ARM_NEON) && defined(__aarch64__)
#define QF_SCAN_NEON 1
#include <arm_neon.h>
#endif

namespace ByteScan {

#if defined(QF_SCAN_SSE2)
inline constexpr const char* PATH = "sse2";
#elif defined(QF_SCAN_NEON)
inline constexpr const char* PATH = "neon";
#else
inline constexpr const char* PATH = "portable";
#endif

inline constexpr std::size_t BLOCK = 64;     // bytes covered by one mask
inline constexpr std::size_t OVERREAD = 15;  // bytes PlainRun may read past the range it is given

#if defined(QF_SCAN_NEON)
// The 64-bit mask of four comparison results (each byte all ones or all zeros) for bytes 0-15,
// 16-31, 32-47 and 48-63 of a block: bit k set where byte k compared true. Each true byte keeps
// its bit within its group of eight; three pairwise adds gather them.
inline uint64_t NeonMask64(uint8x16_t hits0, uint8x16_t hits1, uint8x16_t hits2, uint8x16_t hits3)
{
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t sum01 = vpaddq_u8(vandq_u8(hits0, weights), vandq_u8(hits1, weights));
    const uint8x16_t sum23 = vpaddq_u8(vandq_u8(hits2, weights), vandq_u8(hits3, weights));
    const uint8x16_t sum0123 = vpaddq_u8(sum01, sum23);
    const uint8x16_t sum = vpaddq_u8(sum0123, sum0123);
    return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
}
#endif

// Bit k set where p[k] == c, for the BLOCK bytes at p (all must be readable).
inline uint64_t Mask64(const unsigned char* p, unsigned char c)
{
#if defined(QF_SCAN_SSE2)
    const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
        mask |= static_cast<uint64_t>(bits) << (16 * part);
    }
    return mask;
#elif defined(QF_SCAN_NEON)
    const uint8x16_t needle = vdupq_n_u8(c);
    const auto part = [&](int n) { return vceqq_u8(vld1q_u8(p + 16 * n), needle); };
    return NeonMask64(part(0), part(1), part(2), part(3));
#else
    uint64_t mask = 0;
    for (std::size_t k = 0; k < BLOCK; ++k)
        mask |= static_cast<uint64_t>(p[k] == c) << k;
    return mask;
#endif
}

// Bit k set where p[k] is above 127, for the BLOCK bytes at p (all must be readable).
inline uint64_t HighMask64(const unsigned char* p)
{
#if defined(QF_SCAN_SSE2)
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v))) << (16 * part);
    }
    return mask;
#elif defined(QF_SCAN_NEON)
    const auto part = [&](int n) { return vcgeq_u8(vld1q_u8(p + 16 * n), vdupq_n_u8(128)); };
    return NeonMask64(part(0), part(1), part(2), part(3));
#else
    uint64_t mask = 0;
    for (std::size_t k = 0; k < BLOCK; ++k)
        mask |= static_cast<uint64_t>(p[k] > 127) << k;
    return mask;
#endif
}

// Bit k set where p[k] is a, b or c or above 127, for the BLOCK bytes at p: one mask that
// tells a block with none of them from one that needs a closer look.
inline uint64_t AnyMask64(const unsigned char* p, unsigned char a, unsigned char b, unsigned char c)
{
#if defined(QF_SCAN_SSE2)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b)),
                  vc = _mm_set1_epi8(static_cast<char>(c));
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, vc), v));
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hits))) << (16 * part);
    }
    return mask;
#else
    return Mask64(p, a) | Mask64(p, b) | Mask64(p, c) | HighMask64(p);
#endif
}

// Bit k = XOR of bits 0..k of x. For a mask of quotes: bit k set when an odd number of quotes
// stand at or before byte k, that is, byte k lies inside quotes opened in the block or is the
// quote that opens them.
inline uint64_t PrefixXor(uint64_t x)
{
    for (int nShift = 1; nShift < 64; nShift *= 2)
        x ^= x << nShift;
    return x;
}

// Index of the first byte of p[0, n) equal to a or b; n when there is none. Reads only p[0, n).
inline std::size_t FindEither(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b)
{
    std::size_t i = 0;
#if defined(QF_SCAN_SSE2)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    for (; i + 32 <= n; i += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        const __m128i hx = _mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb));
        const __m128i hy = _mm_or_si128(_mm_cmpeq_epi8(y, va), _mm_cmpeq_epi8(y, vb));
        const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(hx)) |
                              (static_cast<uint32_t>(_mm_movemask_epi8(hy)) << 16);
        if (mask)
            return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#elif defined(QF_SCAN_NEON)
    const uint8x16_t va = vdupq_n_u8(a), vb = vdupq_n_u8(b);
    for (; i + 16 <= n; i += 16) {
        const uint8x16_t x = vld1q_u8(p + i);
        const uint8x16_t hits = vorrq_u8(vceqq_u8(x, va), vceqq_u8(x, vb));
        // Four bits per byte: the first set nibble is the first hit.
        const uint64_t nibbles =
            vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hits), 4)), 0);
        if (nibbles)
            return i + static_cast<std::size_t>(std::countr_zero(nibbles) / 4);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b)
            return i;
    return n;
}

// Length of the run at p, at most n bytes, that renders as it stands: no double quote, '&',
// NUL, byte above 127, c1 or c2 (pass the double quote again for no further byte). Reads whole
// 16-byte pieces, so up to OVERREAD bytes past p + n must be readable; they do not count.
inline std::size_t PlainRun(const unsigned char* p, std::size_t n, unsigned char c1, unsigned char c2)
{
#if defined(QF_SCAN_SSE2)
    const __m128i quote = _mm_set1_epi8('"'), amp = _mm_set1_epi8('&'), zero = _mm_setzero_si128();
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(c1)), v2 = _mm_set1_epi8(static_cast<char>(c2));
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, amp)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, zero),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, v1), _mm_cmpeq_epi8(v, v2))));
        // The sign bit of v itself marks the bytes above 127.
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hits, v)));
        if (mask)
            return std::min(n, i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
    return n;
#elif defined(QF_SCAN_NEON)
    const uint8x16_t quote = vdupq_n_u8('"'), amp = vdupq_n_u8('&');
    const uint8x16_t v1 = vdupq_n_u8(c1), v2 = vdupq_n_u8(c2);
    for (std::size_t i = 0; i < n; i += 16) {
        const uint8x16_t v = vld1q_u8(p + i);
        const uint8x16_t hits =
            vorrq_u8(vorrq_u8(vorrq_u8(vceqq_u8(v, quote), vceqq_u8(v, amp)), vceqzq_u8(v)),
                     vorrq_u8(vorrq_u8(vceqq_u8(v, v1), vceqq_u8(v, v2)), vcgeq_u8(v, vdupq_n_u8(128))));
        const uint64_t nibbles =
            vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hits), 4)), 0);
        if (nibbles)
            return std::min(n, i + static_cast<std::size_t>(std::countr_zero(nibbles) / 4));
    }
    return n;
#else
    std::size_t i = 0;
    while (i < n && p[i] != '"' && p[i] != '&' && p[i] != 0 && p[i] <= 127 && p[i] != c1 && p[i] != c2)
        ++i;
    return i;
#endif
}

// Index of the first of the 16 bytes at p that does not render as it stands (a double quote,
// '&', NUL, LF or a byte above 127); 16 when there is none. All 16 must be readable.
inline std::size_t FirstChange16(const unsigned char* p)
{
#if defined(QF_SCAN_SSE2)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hits, v))) | (1u << 16);
    return static_cast<std::size_t>(std::countr_zero(mask));
#else
    return PlainRun(p, 16, '\n', '\n');
#endif
}

// Length of the run of NUL bytes at p, at most n bytes. Reads only p[0, n). Files padded or
// damaged with long stretches of zeros are counted through eight bytes at a time.
inline std::size_t ZeroRun(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t words[4];
        std::memcpy(words, p + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0)
            break;
    }
    while (i < n && p[i] == 0)
        ++i;
    return i;
}

// Length of the run of bytes above 127 at p, at most n bytes. Reads only p[0, n). Text in a
// format read as ASCII leaves such runs out whole, counted eight bytes at a time.
inline std::size_t HighRun(const unsigned char* p, std::size_t n)
{
    constexpr uint64_t HIGH_BITS = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word & HIGH_BITS) != HIGH_BITS)
            break;
    }
    while (i < n && p[i] > 127)
        ++i;
    return i;
}

// Whether the nLen bytes at p equal those of pszDelim. A byte loop: delimiters are at most four
// bytes, too short to pay for a memcmp call.
inline bool StartsWith(const unsigned char* p, const char* pszDelim, std::size_t nLen)
{
    for (std::size_t k = 0; k < nLen; ++k)
        if (p[k] != static_cast<unsigned char>(pszDelim[k]))
            return false;
    return true;
}

// The scanning paths, narrowest first. WIDTH_BASELINE is the compiled-in path above.
enum WIDTH : int { WIDTH_BASELINE, WIDTH_AVX2, WIDTH_AVX512 };

// "baseline", "avx2" or "avx512".
const char* WidthName(WIDTH width);
// Whether this processor (and build) can run the path; the baseline always can.
bool Supported(WIDTH width);
// The widest supported path no wider than pszCap names (baseline, avx2 or avx512); the widest
// supported when pszCap is null or names none of them.
WIDTH ChooseFor(const char* pszCap);
// The path Dispatch takes: ChooseFor the environment variable QF_SCAN, read once, on the first
// call, unless Force came first.
WIDTH Chosen();
// Makes Dispatch take width from now on (tests); false, and no change, when it is not Supported.
bool Force(WIDTH width);

// A scanning policy: the block masks of a path, as static functions. Enter(fn) calls
// fn(Policy{}) compiled for the path's instructions, with every call below it inlined.
struct Baseline {
    static constexpr WIDTH ID = WIDTH_BASELINE;
    static uint64_t Mask64(const unsigned char* p, unsigned char c) { return ByteScan::Mask64(p, c); }
    static uint64_t HighMask64(const unsigned char* p) { return ByteScan::HighMask64(p); }
    static uint64_t AnyMask64(const unsigned char* p, unsigned char a, unsigned char b, unsigned char c)
    {
        return ByteScan::AnyMask64(p, a, b, c);
    }
    static uint64_t PrefixXor(uint64_t x) { return ByteScan::PrefixXor(x); }
    template <class Fn> static decltype(auto) Enter(Fn& fn) { return fn(Baseline{}); }
};

#if defined(QF_SCAN_SSE2) && defined(__x86_64__)
#define QF_SCAN_WIDE 1
#define QF_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define QF_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx2,bmi,popcnt,pclmul")))

// PrefixXor by a carry-less multiplication by all ones: bit k of the product is the XOR of bits
// 0..k of x.
__attribute__((target("pclmul"))) inline uint64_t ClmulPrefixXor(uint64_t x)
{
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

struct Avx2 {
    static constexpr WIDTH ID = WIDTH_AVX2;
    QF_TARGET_AVX2 static uint64_t Mask64(const unsigned char* p, unsigned char c)
    {
        const __m256i needle = _mm256_set1_epi8(static_cast<char>(c));
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, needle))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, needle)))) << 32;
    }
    QF_TARGET_AVX2 static uint64_t HighMask64(const unsigned char* p)
    {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
    }
    QF_TARGET_AVX2 static uint64_t AnyMask64(const unsigned char* p, unsigned char a, unsigned char b, unsigned char c)
    {
        const __m256i va = _mm256_set1_epi8(static_cast<char>(a)), vb = _mm256_set1_epi8(static_cast<char>(b)),
                      vc = _mm256_set1_epi8(static_cast<char>(c));
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i hitsLo = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(lo, va), _mm256_cmpeq_epi8(lo, vb)),
                                               _mm256_or_si256(_mm256_cmpeq_epi8(lo, vc), lo));
        const __m256i hitsHi = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(hi, va), _mm256_cmpeq_epi8(hi, vb)),
                                               _mm256_or_si256(_mm256_cmpeq_epi8(hi, vc), hi));
        return static_cast<uint32_t>(_mm256_movemask_epi8(hitsLo)) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hitsHi))) << 32;
    }
    QF_TARGET_AVX2 static uint64_t PrefixXor(uint64_t x) { return ClmulPrefixXor(x); }
    template <class Fn> QF_TARGET_AVX2 __attribute__((flatten)) static decltype(auto) Enter(Fn& fn)
    {
        return fn(Avx2{});
    }
};

struct Avx512 {
    static constexpr WIDTH ID = WIDTH_AVX512;
    QF_TARGET_AVX512 static uint64_t Mask64(const unsigned char* p, unsigned char c)
    {
        return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(static_cast<char>(c)));
    }
    QF_TARGET_AVX512 static uint64_t HighMask64(const unsigned char* p)
    {
        return _mm512_movepi8_mask(_mm512_loadu_si512(p));
    }
    QF_TARGET_AVX512 static uint64_t AnyMask64(const unsigned char* p, unsigned char a, unsigned char b, unsigned char c)
    {
        const __m512i v = _mm512_loadu_si512(p);
        return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(a))) |
               _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(b))) |
               _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(c))) | _mm512_movepi8_mask(v);
    }
    QF_TARGET_AVX512 static uint64_t PrefixXor(uint64_t x) { return ClmulPrefixXor(x); }
    template <class Fn> QF_TARGET_AVX512 __attribute__((flatten)) static decltype(auto) Enter(Fn& fn)
    {
        return fn(Avx512{});
    }
};
#endif

namespace Detail {
extern std::atomic<int> g_width;  // the path Dispatch takes; -1 until Chosen has run
}  // namespace Detail

// fn(policy) for the chosen path's policy; fn is a generic callable, instantiated for every
// path the build has. Dispatch once per buffer or call, not per block: the choice is a branch,
// and only the code inside fn is compiled for the path.
template <class Fn> decltype(auto) Dispatch(Fn&& fn)
{
#if defined(QF_SCAN_WIDE)
    const int nWidth = Detail::g_width.load(std::memory_order_relaxed);
    switch (nWidth >= 0 ? static_cast<WIDTH>(nWidth) : Chosen()) {
    case WIDTH_AVX512:
        return Avx512::Enter(fn);
    case WIDTH_AVX2:
        return Avx2::Enter(fn);
    default:
        break;
    }
#endif
    return Baseline::Enter(fn);
}

}  // namespace ByteScan
