#include "GranularSynth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "WavProc.h"
#include "fmk/GnoArray.h"
#include "fmk/SimdDispatch.h"

GranularSynth::GranularSynth(std::int32_t* in, std::int32_t step, std::int32_t fade, std::int32_t search,
                             bool copyInput)
    : srcPos(nullptr), dstPos(nullptr), stretch(nullptr), numGrains(0), srcStepSize(step), fadeLen(fade),
      searchLen(search), temp(nullptr), samples(nullptr), ownSamples(copyInput), lastOffset(0), ready(false) {
    std::int32_t n = arrLen(in);
    samples = copyInput ? newArrCopy(in, n) : in;
    numGrains = step > 0 ? n / step : 0;
    srcPos = newArr<std::int32_t>(numGrains);
    dstPos = newArr<std::int32_t>(numGrains);
    stretch = newArr<std::int32_t>(numGrains);
    temp = newArr<std::int32_t>(TEMP_LEN);
    if (!samples || !srcPos || !dstPos || !stretch || !temp) {
        numGrains = 0;
        return;
    }
    ready = true;
    for (std::int32_t i = 0; i < numGrains; ++i) {
        srcPos[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(step) << POS_SH);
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
    std::int32_t last = numGrains > 0 ? dstPos[numGrains - 1] >> POS_SH : 0;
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
    return d < 0 ? -d : d;  // one instruction (vpabsd) with AVX2
}

__attribute__((always_inline)) inline std::int32_t sumLanes(Lanes v) {
    std::int32_t s = 0;
    for (std::int32_t j = 0; j < LANES; ++j) s += v[j];
    return s;
}

} // namespace

// Built for the baseline and, where the processor has it, for AVX2 (fmk/SimdDispatch.h); the
// integer results are the same on both.
SIMD_CLONES std::int32_t GranularSynth::findBestOffset(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                           std::int32_t search) {
    // The hot loop of the pitch and tempo effects, in vector code. The lanes hold the sums of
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
    const std::int32_t blocks = fade / LANES * LANES;
    for (; o < search; ++o) {
        Lanes a = {};
        for (std::int32_t k = 0; k < blocks; k += LANES) a += absLanes(loadLanes(out + k) - loadLanes(grain + o + k));
        std::int32_t sum = sumLanes(a);
        for (std::int32_t k = blocks; k < fade; ++k) sum += absDiff(grain[o + k], out[k]);
        consider(o, sum);
    }
    return best;
}

void GranularSynth::pasteGrain(std::int32_t g, std::int32_t* out) {
    if (g < 0 || g >= numGrains - 1) return;
    const std::int32_t F = fadeLen, S = searchLen;
    std::int32_t d0 = dstPos[g] >> POS_SH;
    std::int32_t d1 = dstPos[g + 1] >> POS_SH;
    std::int32_t s0 = srcPos[g] >> POS_SH;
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
    if (len > TEMP_LEN) {
        Osp::Base::String msg("(Stretched) src grain too large for temp buf. length = ");
        msg.Append(len);
        exc(&msg);
        // Keep the grain inside temp: shorten it and read correspondingly less source.
        len = TEMP_LEN;
        srcLen = (stretch[g] * len) >> STR_SH;
        if (s0 + srcLen >= inLen) srcLen = inLen - 1 - s0;
    }
    // Degenerate geometry (never met by the effects): nothing to read or nowhere to write, a
    // grain too short for the search and the cross-fade to use only its own samples, or a fade
    // (out[d0 .. d0 + F]) reaching past the output.
    if (d0 < 0 || s0 < 0 || srcLen < 1 || len - S < 1 || len < F + S || d0 + F >= outLen) return;

    // temp[0..len-1] from the srcLen source samples at s0, both ranges inclusive.
    if (srcLen == len)
        std::copy(samples + s0, samples + s0 + len, temp);
    else
        WavProc::copyStretched(samples, s0, s0 + srcLen - 1, temp, 0, len - 1);

    std::int32_t o = g == 0 ? 0 : findBestOffset(temp, out + d0, F, S);
    lastOffset = o;
    WavProc::addCrossFaded(temp, o, out, d0, F, len - S);
}

void GranularSynth::exc(const char*) {}

void GranularSynth::exc(Osp::Base::String*) {}
