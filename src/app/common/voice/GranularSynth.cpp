#include "GranularSynth.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "WavProc.h"
#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "fmk/SimdDispatch.h"

GranularSynth::GranularSynth(std::int32_t* in, std::int32_t step, std::int32_t fade, std::int32_t search,
                             bool copyInput, std::int32_t tempCap)
    : srcPos(nullptr), dstPos(nullptr), stretch(nullptr), numGrains(0), srcStepSize(step), fadeLen(fade),
      searchLen(search), temp(nullptr), tempLen(tempCap > 0 ? tempCap : TEMP_LEN), samples(nullptr),
      ownSamples(copyInput), lastOffset(0), ready(false) {
    std::int32_t n = arrLen(in);
    samples = copyInput ? newArrCopy(in, n) : in;
    numGrains = step > 0 ? n / step : 0;
    srcPos = newArr<std::int64_t>(numGrains);
    dstPos = newArr<std::int64_t>(numGrains);
    stretch = newArr<std::int32_t>(numGrains);
    temp = newArr<std::int32_t>(tempLen);
    if (!samples || !srcPos || !dstPos || !stretch || !temp) {
        numGrains = 0;
        return;
    }
    ready = true;
    for (std::int32_t i = 0; i < numGrains; ++i) {
        srcPos[i] = static_cast<std::int64_t>(i) * step << POS_SH;
        dstPos[i] = srcPos[i];
        stretch[i] = STR_ONE;
    }
}

GranularSynth::~GranularSynth() {
    deleteArrFunc(srcPos);
    deleteArrFunc(dstPos);
    deleteArrFunc(stretch);
    deleteArrFunc(temp);
    if (ownSamples) deleteArrFunc(samples);
}

std::int32_t GranularSynth::getNumGrains() { return numGrains; }

std::int32_t GranularSynth::getSrcStepSize() { return srcStepSize; }

std::int32_t GranularSynth::getDstLength() {
    std::int32_t last = numGrains > 0 ? static_cast<std::int32_t>(dstPos[numGrains - 1] >> POS_SH) : 0;
    return last + fadeLen + searchLen;
}

namespace {

// |a - b| without a branch, in operations every SIMD level has (shift, xor, subtract).
inline std::int32_t absDiff(std::int32_t a, std::int32_t b) {
    std::int32_t d = a - b;
    std::int32_t m = d >> 31;
    return (d ^ m) - m;
}

// Eight 32-bit lanes: one AVX2 register, or two SSE2 registers on the baseline. The helpers
// are always inlined, so no vector crosses a call (hence no ABI concern, -Wpsabi).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
typedef std::int32_t Lanes __attribute__((vector_size(32)));
constexpr std::int32_t LANES = 8;

__attribute__((always_inline)) inline Lanes loadLanes(const std::int32_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline Lanes absLanes(Lanes d) {
    return d < 0 ? -d : d; // one instruction (vpabsd) with AVX2
}

__attribute__((always_inline)) inline std::int32_t sumLanes(Lanes v) {
    std::int32_t s = 0;
    for (std::int32_t j = 0; j < LANES; ++j) s += v[j];
    return s;
}

} // namespace

// The sum of |grain[k] - out[k]| for k < fade, over blocks of eight samples.
__attribute__((always_inline)) inline std::int32_t sumAt(const std::int32_t* grain, const std::int32_t* out,
                                                         std::int32_t fade) {
    const std::int32_t blocks = fade / LANES * LANES;
    Lanes a = {};
    for (std::int32_t k = 0; k < blocks; k += LANES) a += absLanes(loadLanes(out + k) - loadLanes(grain + k));
    std::int32_t sum = sumLanes(a);
    for (std::int32_t k = blocks; k < fade; ++k) sum += absDiff(grain[k], out[k]);
    return sum;
}

// Every offset's sum, in vector code: the search on any values. Built for the baseline and,
// where the processor has it, for AVX2 (fmk/SimdDispatch.h); the integer results are the same
// on both.
namespace {

SIMD_CLONES std::int32_t searchAll(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                   std::int32_t search) {
    // The lanes hold the sums of
    // eight consecutive offsets: for each sample k of the fade, out[k] is broadcast and
    // compared with grain[o + k .. o + k + 7]. Four such groups (32 offsets) share one pass
    // over the fade; the offsets left over (fewer than eight) are summed per offset over
    // blocks of eight samples. Sums of 16-bit differences fit 32 bits for any fade below
    // 32768. Every offset is searched, in order, and the first of equal sums wins.
    std::int32_t sums[LANES * 4];
    std::int32_t best = 0;
    std::int32_t bestSum = INT32_MAX;
    auto consider = [&](std::int32_t o, std::int32_t sum) {
        if (sum < bestSum) {
            bestSum = sum;
            best = o;
        }
    };
    std::int32_t o = 0;
    // Passes of four, then of one group of eight offsets.
    for (std::int32_t width : {4 * LANES, LANES}) {
        for (; o + width <= search; o += width) {
            Lanes a0 = {}, a1 = {}, a2 = {}, a3 = {};
            const std::int32_t* g = grain + o;
            if (width == 4 * LANES) {
                for (std::int32_t k = 0; k < fade; ++k) {
                    Lanes t = Lanes{} + out[k];
                    a0 += absLanes(t - loadLanes(g + k));
                    a1 += absLanes(t - loadLanes(g + k + LANES));
                    a2 += absLanes(t - loadLanes(g + k + 2 * LANES));
                    a3 += absLanes(t - loadLanes(g + k + 3 * LANES));
                }
            } else {
                for (std::int32_t k = 0; k < fade; ++k) a0 += absLanes((Lanes{} + out[k]) - loadLanes(g + k));
            }
            std::memcpy(sums, &a0, sizeof a0);
            std::memcpy(sums + LANES, &a1, sizeof a1);
            std::memcpy(sums + 2 * LANES, &a2, sizeof a2);
            std::memcpy(sums + 3 * LANES, &a3, sizeof a3);
            for (std::int32_t q = 0; q < width; ++q) consider(o + q, sums[q]);
        }
    }
    // The last few offsets, one at a time.
    for (; o < search; ++o) consider(o, sumAt(grain + o, out, fade));
    return best;
}

#if PARLOMAT_SIMD_DISPATCH
// The search on 16-bit values with AVX2, in about half the work. For 16-bit a and b,
// |a - b| = 2 max(a, b) - a - b, so the sum of an offset o is
//   2 M(o) - G(o) - Y,   M(o) = sum of max(grain[o + k], out[k]),
// G(o) the sum of grain[o .. o + fade - 1] (from prefix sums) and Y that of out. M takes one
// 16-bit maximum per sample pair (k, k + 1) and offset: q[i] holds grain[i] and grain[i + 1]
// as the two halves of a 32-bit word, so eight neighbouring offsets are one load of q; the
// pair of out is broadcast, and one multiply-add by 1 adds both maxima into the offset's
// 32-bit lane. All of it is exact (every sum stays far inside 32 bits), so the sums, and the
// offset chosen, are those of searchAll.
constexpr std::int32_t PAIRS_MAX_SEARCH = 256;
constexpr std::int32_t PAIRS_MAX_FADE = 1024;

// acc + the sums of both halves of max(q[at .. at + 7], y), halfword by halfword.
SIMD_AVX2 __attribute__((always_inline)) inline __m256i pairMax(__m256i acc, const std::int32_t* at, __m256i y) {
    __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_max_epi16(g, y), _mm256_set1_epi16(1)));
}

SIMD_AVX2 std::int32_t searchPairsAvx2(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                       std::int32_t search) {
    const std::int32_t span = search - 1 + fade; // grain values in use
    const std::int32_t pairs = (fade + 1) / 2;
    const std::int32_t padded = (search + 7) / 8 * 8; // offsets in whole vectors
    // q[i] for every i read: up to padded - 1 + 2 (pairs - 1); grain values past span count as 0.
    const std::int32_t qLen = padded + 2 * pairs - 2;
    alignas(32) std::int32_t q[PAIRS_MAX_SEARCH + PAIRS_MAX_FADE + 8];
    std::int32_t i = 0;
    for (; i + 9 <= span; i += 8) {
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grain + i));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grain + i + 1));
        __m256i w = _mm256_or_si256(_mm256_and_si256(lo, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(hi, 16));
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + i), w);
    }
    for (; i < qLen; ++i) {
        std::uint32_t lo = i < span ? static_cast<std::uint32_t>(grain[i]) & 0xFFFFu : 0u;
        std::uint32_t hi = i + 1 < span ? static_cast<std::uint32_t>(grain[i + 1]) : 0u;
        q[i] = static_cast<std::int32_t>(lo | hi << 16);
    }
    // out as 16-bit values y16, and the pairs y16[2 p], y16[2 p + 1] as 32-bit words; an odd fade
    // ends on a pair whose second value is 32767, which is every maximum it takes part in, so M
    // comes out 32767 higher there.
    alignas(32) std::int16_t y16[PAIRS_MAX_FADE + 16];
    __m256i yAcc = _mm256_setzero_si256();
    std::int32_t k = 0;
    for (; k + 16 <= fade; k += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k + 8));
        yAcc = _mm256_add_epi32(yAcc, _mm256_add_epi32(a, b));
        // The packing works on 128-bit halves; the permutation puts the values back in order.
        _mm256_store_si256(reinterpret_cast<__m256i*>(y16 + k),
                           _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8));
    }
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), yAcc);
    std::int32_t ySum = 0;
    for (std::int32_t j = 0; j < 8; ++j) ySum += lanes[j];
    for (; k < fade; ++k) {
        y16[k] = static_cast<std::int16_t>(out[k]);
        ySum += out[k];
    }
    y16[fade] = 32767;
    const std::int32_t mExtra = fade % 2 ? 32767 : 0;
    auto pairOf = [&](std::int32_t p) {
        std::int32_t w;
        std::memcpy(&w, y16 + 2 * p, sizeof w);
        return w;
    };

    // M of every offset, 32 and then 8 offsets per pass over the pairs.
    alignas(32) std::int32_t m[PAIRS_MAX_SEARCH];
    std::int32_t o = 0;
    for (; o + 32 <= padded; o += 32) {
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
        for (std::int32_t p = 0; p < pairs; ++p) {
            __m256i y = _mm256_set1_epi32(pairOf(p));
            const std::int32_t* at = q + o + 2 * p;
            a0 = pairMax(a0, at, y);
            a1 = pairMax(a1, at + 8, y);
            a2 = pairMax(a2, at + 16, y);
            a3 = pairMax(a3, at + 24, y);
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(m + o), a0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(m + o + 8), a1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(m + o + 16), a2);
        _mm256_store_si256(reinterpret_cast<__m256i*>(m + o + 24), a3);
    }
    for (; o < padded; o += 8) {
        __m256i a0 = _mm256_setzero_si256();
        for (std::int32_t p = 0; p < pairs; ++p) a0 = pairMax(a0, q + o + 2 * p, _mm256_set1_epi32(pairOf(p)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(m + o), a0);
    }

    // G by prefix sums (eight at a time: within each half, then the lower half's total into
    // the upper, then the running total), so G(o) = prefix[o + fade] - prefix[o].
    alignas(32) std::int32_t prefix[PAIRS_MAX_SEARCH + PAIRS_MAX_FADE + 8];
    prefix[0] = 0;
    __m256i carry = _mm256_setzero_si256();
    std::int32_t j = 0;
    for (; j + 8 <= span; j += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grain + j));
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
        x = _mm256_add_epi32(x, _mm256_shuffle_epi32(_mm256_permute2x128_si256(x, x, 0x08), 0xFF));
        x = _mm256_add_epi32(x, carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + j + 1), x);
        carry = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
    }
    for (; j < span; ++j) prefix[j + 1] = prefix[j] + grain[j];
    for (j = span + 1; j <= span + 8; ++j) prefix[j] = 0; // read by the lanes past search
    // The sums, eight offsets at a time (lanes past search are never looked at), then the
    // first of the smallest.
    alignas(32) std::int32_t sums[PAIRS_MAX_SEARCH];
    const __m256i base = _mm256_set1_epi32(2 * mExtra + ySum);
    __m256i low = _mm256_set1_epi32(INT32_MAX);
    for (std::int32_t o0 = 0; o0 < padded; o0 += 8) {
        __m256i m2 = _mm256_slli_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(m + o0)), 1);
        __m256i g = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + o0 + fade)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + o0)));
        __m256i sum = _mm256_sub_epi32(_mm256_sub_epi32(m2, g), base);
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums + o0), sum);
        if (o0 + 8 <= search) low = _mm256_min_epi32(low, sum);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), low);
    std::int32_t bestSum = INT32_MAX;
    for (std::int32_t l = 0; l < 8; ++l) bestSum = std::min(bestSum, lanes[l]);
    for (std::int32_t o = search / 8 * 8; o < search; ++o) bestSum = std::min(bestSum, sums[o]);
    // The first lane holding it (lanes past search come after every offset, so they are never
    // the first).
    const __m256i target = _mm256_set1_epi32(bestSum);
    for (std::int32_t o0 = 0;; o0 += 8) {
        __m256i eq = _mm256_cmpeq_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(sums + o0)), target);
        std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(eq)));
        if (mask) return o0 + __builtin_ctz(mask);
    }
}
// Most offsets of a recording are far from the best one, and bounds from the top bits of the
// values rule them out at a fraction of the work. With every value v split as
// v = 2^s (v >> s) + r, 0 <= r < 2^s, where s is the smallest shift that brings every value
// into -128..127,
//   |a - b| >= 2^s |(a >> s) - (b >> s)| - (2^s - 1)
// for each sample, so the sum of an offset is at least 2^s H(o) - (2^s - 1) n, with H the sum
// of byte differences over the first n = fade rounded down to 8 samples. H of 32 offsets and
// 8 samples costs four vmpsadbw (each: eight offsets times four samples, as 16-bit sums). The
// exact sum of the offset with the smallest H is a sum that the best offset cannot exceed;
// only the offsets whose bound does not exceed it can be the best, and only their exact sums
// are computed, in order, so the first of the smallest wins as in searchAll. When the bounds
// leave too many, the pair search does all offsets.
constexpr std::int32_t BYTES_MAX_FADE = 256; // H stays below 65536 (255 per sample)

// Lanes 0 .. 7 of a vector, and which of them are below left (all where left >= 8, none where
// left <= 0): the mask of a load of the last values of an array.
SIMD_AVX2 __attribute__((always_inline)) inline __m256i lanesBelow(std::int32_t left) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The sum of |grain[k] - out[k]| for k < fade, as sumAt; the last block by masked loads.
SIMD_AVX2 __attribute__((always_inline)) inline std::int32_t sumAtAvx2(const std::int32_t* grain,
                                                                       const std::int32_t* out, std::int32_t fade) {
    __m256i a = _mm256_setzero_si256();
    std::int32_t k = 0;
    for (; k + 8 <= fade; k += 8) {
        __m256i d = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grain + k)));
        a = _mm256_add_epi32(a, _mm256_abs_epi32(d));
    }
    if (k < fade) {
        const __m256i mask = lanesBelow(fade - k);
        __m256i d = _mm256_sub_epi32(_mm256_maskload_epi32(reinterpret_cast<const int*>(out + k), mask),
                                     _mm256_maskload_epi32(reinterpret_cast<const int*>(grain + k), mask));
        a = _mm256_add_epi32(a, _mm256_abs_epi32(d));
    }
    __m128i h = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    return _mm_cvtsi128_si32(h);
}

// 16 bytes (x >> shift) + 128 of the values of a and then b, in order.
SIMD_AVX2 __attribute__((always_inline)) inline __m128i topBytes16(__m256i a, __m256i b, __m128i shift) {
    a = _mm256_sra_epi32(a, shift);
    b = _mm256_sra_epi32(b, shift);
    // packs works on 128-bit halves: a0-3 b0-3 | a4-7 b4-7, then 16 bytes of those words.
    __m256i w = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    __m128i bytes = _mm_packs_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
    return _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0x80)));
}

// bytes[0 .. n) from v (values within -128 << shift .. (128 << shift) - 1), then 128 up to len,
// written 16 at a time (bytes holds len rounded up to 16): the values past n are taken as 0.
SIMD_AVX2 __attribute__((always_inline)) inline void toTopBytes(const std::int32_t* v, std::int32_t n, std::int32_t s,
                                                                std::uint8_t* bytes, std::int32_t len) {
    const __m128i shift = _mm_cvtsi32_si128(s);
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), topBytes16(a, b, shift));
    }
    for (; i < len; i += 16) {
        __m256i a = _mm256_setzero_si256(), b = a;
        if (i < n) a = _mm256_maskload_epi32(reinterpret_cast<const int*>(v + i), lanesBelow(n - i));
        if (i + 8 < n) b = _mm256_maskload_epi32(reinterpret_cast<const int*>(v + i + 8), lanesBelow(n - i - 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), topBytes16(a, b, shift));
    }
}

SIMD_AVX2 std::int32_t searchPcm16Avx2(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                       std::int32_t search) {
    const std::int32_t span = search - 1 + fade; // grain values in use
    // The range of the values; only 16-bit ones are taken.
    __m256i lo8 = _mm256_set1_epi32(INT32_MAX), hi8 = _mm256_set1_epi32(INT32_MIN);
    std::int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const auto& [v, n] : {std::pair{grain, span}, std::pair{out, fade}}) {
        std::int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
            lo8 = _mm256_min_epi32(lo8, x);
            hi8 = _mm256_max_epi32(hi8, x);
        }
        // The last eight values overlap the ones before, which minimum and maximum take twice.
        if (i < n && n >= 8) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + n - 8));
            lo8 = _mm256_min_epi32(lo8, x);
            hi8 = _mm256_max_epi32(hi8, x);
            i = n;
        }
        for (; i < n; ++i) lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
    }
    alignas(32) std::int32_t lanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), lo8);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8), hi8);
    for (std::int32_t j = 0; j < 8; ++j) lo = std::min(lo, lanes[j]), hi = std::max(hi, lanes[8 + j]);
    if (lo < -32768 || hi > 32767) return -1;

    const std::int32_t n = fade / 8 * 8; // samples the bounds cover
    if (n == 0 || fade > BYTES_MAX_FADE) return searchPairsAvx2(grain, out, fade, search);
    // The smallest s with -128 << s <= lo and hi <= (128 << s) - 1: m >> s below 128.
    const auto m = static_cast<std::uint32_t>(std::max(hi, -1 - lo));
    const std::int32_t s = std::max(0, static_cast<std::int32_t>(std::bit_width(m)) - 7);

    // Bytes of the grain for every offset group of 32 (padded), and of out.
    const std::int32_t groups = (search + 31) / 32;
    alignas(32) std::uint8_t gb[PAIRS_MAX_SEARCH + BYTES_MAX_FADE + 32];
    alignas(32) std::uint8_t yb[BYTES_MAX_FADE + 16];
    toTopBytes(grain, std::min(span, 32 * groups + n), s, gb, 32 * groups + n);
    toTopBytes(out, n, s, yb, n + 8);

    // H of every offset, 32 at a time: x holds offsets o .. o + 7 and o + 16 .. o + 23 (the
    // halves of vmpsadbw), y the eight after each; samples k .. k + 3 by immediate 0x00,
    // k + 4 .. k + 7 by 0x2D (grain bytes from 4 on against the second four of out, both halves).
    alignas(32) std::uint16_t h[PAIRS_MAX_SEARCH + 32];
    for (std::int32_t g = 0; g < groups; ++g) {
        const std::uint8_t* at = gb + 32 * g;
        __m256i x = _mm256_setzero_si256(), y = x;
        auto hSums = [&](__m256i acc, const std::uint8_t* a, std::int32_t k, __m256i b) SIMD_AVX2 {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
            return _mm256_add_epi16(acc,
                                    _mm256_add_epi16(_mm256_mpsadbw_epu8(v, b, 0x00), _mm256_mpsadbw_epu8(v, b, 0x2D)));
        };
        // A last group of at most eight offsets needs x only.
        const bool both = search - 32 * g > 8;
        for (std::int32_t k = 0; k < n; k += 8) {
            __m256i b = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yb + k)));
            x = hSums(x, at, k, b);
            if (both) y = hSums(y, at + 8, k, b);
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(h + 32 * g), _mm256_permute2x128_si256(x, y, 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i*>(h + 32 * g + 16), _mm256_permute2x128_si256(x, y, 0x31));
    }
    for (std::int32_t o = search; o < 32 * groups; ++o) h[o] = 0xFFFF; // never the smallest

    // The offset c of the smallest H (the first), eight at a time, and its exact sum u.
    std::int32_t c = 0;
    std::uint32_t hc = 0x10000;
    for (std::int32_t o0 = 0; o0 < search; o0 += 8) {
        __m128i m = _mm_minpos_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(h + o0)));
        std::uint32_t v = static_cast<std::uint32_t>(_mm_extract_epi16(m, 0));
        if (v < hc) hc = v, c = o0 + _mm_extract_epi16(m, 1);
    }
    const std::int32_t u = sumAtAvx2(grain + c, out, fade);
    // The candidates: 2^s H(o) - (2^s - 1) n <= u, that is H(o) <= t.
    const std::int64_t t64 = (static_cast<std::int64_t>(u) + ((std::int64_t{1} << s) - 1) * n) >> s;
    const __m256i t =
        _mm256_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(std::min<std::int64_t>(t64, 0xFFFE))));
    std::uint32_t masks[PAIRS_MAX_SEARCH / 16 + 2];
    std::int32_t count = 0;
    for (std::int32_t o0 = 0; o0 < search; o0 += 16) {
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(h + o0));
        __m256i in = _mm256_cmpeq_epi16(_mm256_min_epu16(v, t), v);
        masks[o0 / 16] = static_cast<std::uint32_t>(_mm256_movemask_epi8(in));
        count += __builtin_popcount(masks[o0 / 16]) / 2;
    }
    if (count > search / 3) return searchPairsAvx2(grain, out, fade, search);
    std::int32_t best = c;
    std::int32_t bestSum = u;
    for (std::int32_t o0 = 0; o0 < search; o0 += 16) {
        for (std::uint32_t m = masks[o0 / 16]; m; m &= m - 1) {
            const std::int32_t o = o0 + __builtin_ctz(m) / 2;
            m &= m - 1; // each offset has two bits
            if (o == c) continue;
            std::int32_t sum = sumAtAvx2(grain + o, out, fade);
            if (sum < bestSum || (sum == bestSum && o < best)) bestSum = sum, best = o;
        }
    }
    return best;
}
#endif

} // namespace

std::int32_t GranularSynth::findBestOffset(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                           std::int32_t search) {
    // The hot loop of the pitch and tempo effects. Every offset is searched, in order, and
    // the first of equal sums wins.
#if PARLOMAT_SIMD_DISPATCH
    if (search > 0 && search <= PAIRS_MAX_SEARCH && fade >= 0 && fade <= PAIRS_MAX_FADE && simdHasAvx2()) {
        std::int32_t best = searchPcm16Avx2(grain, out, fade, search);
        if (best >= 0) return best;
    }
#endif
    return searchAll(grain, out, fade, search);
}

void GranularSynth::pasteGrain(std::int32_t g, std::int32_t* out) {
    if (g < 0 || g >= numGrains - 1) return;
    const std::int32_t F = fadeLen, S = searchLen;
    std::int32_t d0 = static_cast<std::int32_t>(dstPos[g] >> POS_SH);
    std::int32_t d1 = static_cast<std::int32_t>(dstPos[g + 1] >> POS_SH);
    std::int32_t s0 = static_cast<std::int32_t>(srcPos[g] >> POS_SH);
    if (d0 >= d1) {
        Osp::Base::String msg("Dst pos overlapping. ");
        msg.Append(g);
        exc(&msg);
    }
    std::int32_t len = d1 - d0 + F + S;
    std::int32_t inLen = arrLen(samples);
    std::int32_t outLen = arrLen(out);
    std::int32_t srcLen = (stretch[g] * len) >> STR_SH;
    if (s0 + srcLen >= inLen) srcLen = inLen - 1 - s0;
    if (d0 - S + len > outLen) len = outLen + S - d0;
    if (len > tempLen) {
        Osp::Base::String msg("(Stretched) src grain too large for temp buf. length = ");
        msg.Append(len);
        exc(&msg);
        // Keep the grain inside temp: shorten it and read correspondingly less source.
        len = tempLen;
        srcLen = (stretch[g] * len) >> STR_SH;
        if (s0 + srcLen >= inLen) srcLen = inLen - 1 - s0;
    }
    // Degenerate geometry (never met by the effects): nothing to read or nowhere to write, a
    // grain too short for the search and the cross-fade to use only its own samples, or a fade
    // (out[d0 .. d0 + F]) reaching past the output.
    if (d0 < 0 || s0 < 0 || srcLen < 1 || len - S < 1 || len < F + S || d0 + F >= outLen) return;

    // The grain: len samples from the srcLen source samples at s0, both ranges inclusive,
    // resampled into temp (from s0 on, so that the fixed-point positions stay small however
    // long the input); at the source's own rate they are read where they are.
    std::int32_t* grain = samples + s0;
    if (srcLen != len) {
        WavProc::copyStretched(grain, 0, srcLen - 1, temp, 0, len - 1);
        grain = temp;
    }

    std::int32_t o = g == 0 ? 0 : findBestOffset(grain, out + d0, F, S);
    lastOffset = o;
    WavProc::addCrossFaded(grain, o, out, d0, F, len - S);
}

void GranularSynth::exc(const char* msg) { Report::say("GranularSynth", msg); }

void GranularSynth::exc(Osp::Base::String* msg) {
    if (msg) Report::say("GranularSynth", *msg);
}
