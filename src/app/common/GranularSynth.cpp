#include "GranularSynth.h"

#include <algorithm>
#include <cstdlib>

#include "WavProc.h"
#include "fmk/GnoArray.h"

GranularSynth::GranularSynth(std::int32_t* in, std::int32_t step, std::int32_t fade, std::int32_t search)
    : srcPos(nullptr), dstPos(nullptr), stretch(nullptr), numGrains(0), srcStepSize(step), fadeLen(fade),
      searchLen(search), temp(nullptr), samples(nullptr), lastOffset(0) {
    std::int32_t n = arrLen(in);
    samples = newArr<std::int32_t>(n);
    if (samples && n > 0) std::copy(in, in + n, samples);
    numGrains = step > 0 ? n / step : 0;
    srcPos = newArr<std::int32_t>(numGrains);
    dstPos = newArr<std::int32_t>(numGrains);
    stretch = newArr<std::int32_t>(numGrains);
    temp = newArr<std::int32_t>(TEMP_LEN);
    if (!samples || !srcPos || !dstPos || !stretch || !temp) {
        numGrains = 0;
        return;
    }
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
    deleteArrFunc(samples);
}

std::int32_t GranularSynth::getNumGrains() { return numGrains; }

std::int32_t GranularSynth::getSrcStepSize() { return srcStepSize; }

std::int32_t GranularSynth::getDstLength() {
    std::int32_t last = numGrains > 0 ? dstPos[numGrains - 1] >> POS_SH : 0;
    return last + fadeLen + searchLen;
}

std::int32_t GranularSynth::findBestOffset(const std::int32_t* grain, const std::int32_t* out, std::int32_t fade,
                                           std::int32_t search) {
    std::int32_t best = 0;
    std::int32_t bestSum = INT32_MAX;
    for (std::int32_t o = 0; o < search; ++o) {
        const std::int32_t* g = grain + o;
        // 32-bit sums of 16-bit differences: the compiler turns this loop into vector code.
        std::int32_t sum = 0;
        for (std::int32_t k = 0; k < fade; ++k) sum += std::abs(g[k] - out[k]);
        if (sum < bestSum) {
            bestSum = sum;
            best = o;
        }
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
    // Degenerate geometry (never met by the effects): nothing to read or nowhere to write, or
    // too short a grain for the search and the cross-fade to stay inside temp and out.
    if (d0 < 0 || s0 < 0 || srcLen < 1 || len - S < 1 || len < F + S || d0 + F > outLen) return;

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
