/*
 * Cleans up and levels a recording in steps chosen by the last progress value. The first step
 * fades and high-passes src in place, and the second measures src and writes dst through a gain
 * curve. The array curve serves twice: it counts magnitudes, then findLevel reads it, and only
 * then may buildCurve overwrite it with the gains. doInit must have succeeded, as doReady reports,
 * before doProcess uses the filter and the curve.
 */
#include "WpMicPostProc.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "MeanFilter.h"
#include "fmk/GnoArray.h"

WpMicPostProc::WpMicPostProc() : curve(nullptr), filter(nullptr) {}

WpMicPostProc::~WpMicPostProc() { doCleanup(); }

void WpMicPostProc::doInit() {
    doCleanup();
    dst = newArr<std::int32_t>(arrLen(src));
    curve = newArr<std::int32_t>(CURVE_LEN);
    filter = new (std::nothrow) MeanFilter(meanBits(srate));
}

bool WpMicPostProc::doReady() const { return curve && filter && filter->hasWindow(); }

void WpMicPostProc::doCleanup() {
    deleteArrFunc(curve);
    curve = nullptr;
    delete filter;
    filter = nullptr;
}

// Rounding the logarithm picks the nearest power of two by ratio, not by difference: 48000 Hz
// gives 192 samples, log2 is about 7.58, and the result is 8 bits or 256 samples.
std::int32_t WpMicPostProc::meanBits(std::int32_t rate) {
    // 2^5 samples at 8000 Hz (4 ms); the power of two nearest the same time at rate.
    const double r = effectiveRate(rate);
    return static_cast<std::int32_t>(std::lround(std::log2(32.0 * r / CLASSIC_RATE)));
}

// Walks up the histogram until the running count passes 99.2 % of n. For n = 1001 the threshold is
// 992, so the level is the bin holding the 993rd smallest magnitude. With n = 0 the count never
// passes it and the last index is returned.
std::int32_t WpMicPostProc::findLevel(const std::int32_t* c, std::int32_t n) {
    std::int32_t threshold = truncToInt(static_cast<double>(n) * 0.992);
    std::int64_t acc = 0;
    for (std::int32_t l = 0; l < CURVE_LEN; ++l) {
        acc += c[l];
        if (acc > threshold) return l;
    }
    return CURVE_LEN - 1;
}

namespace {

// Position in a segment: float(offset) x float(1 / width), 0 for a segment of width 0.
float segmentPos(std::int32_t offset, std::int32_t width) {
    // Happens when level is 512, when level is 0, or when a level below 50 truncates the knee to
    // 0.
    if (width == 0) return 0.0f;
    float inv = static_cast<float>(1.0 / static_cast<double>(width));
    return static_cast<float>(offset) * inv;
}

} // namespace

// Neighbouring segments share their joint, and the later loop wins there. The lower segment must
// stay last: with a knee of 0 it resets c[0] from 500 to 0, which keeps silence silent. For level
// 200 the knee is 4, c[2] is 250 and c[512] is about 32767.
void WpMicPostProc::buildCurve(std::int32_t* c, std::int32_t level) {
    std::int32_t knee = truncToInt(static_cast<double>(level) * 0.02);
    // Upper segment: the level to full scale, 30000 .. 32767.
    for (std::int32_t j = level; j <= 512; ++j) {
        float t = segmentPos(j - level, 512 - level);
        c[j] = truncToInt(static_cast<double>(t * 32767.0f) + (1.0 - static_cast<double>(t)) * 30000.0);
    }
    // Middle segment: the knee to the level, 500 .. 30000.
    for (std::int32_t j = knee; j <= level; ++j) {
        float t = segmentPos(j - knee, level - knee);
        c[j] = truncToInt(static_cast<double>(t * 30000.0f) + (1.0 - static_cast<double>(t)) * 500.0);
    }
    // Lower segment: silence to the knee, 0 .. 500.
    for (std::int32_t j = 0; j <= knee; ++j) {
        float t = segmentPos(j, knee);
        c[j] = truncToInt(static_cast<double>(t) * 500.0);
    }
}

std::int32_t WpMicPostProc::doProcess() {
    std::int32_t n = arrLen(src);
    std::int32_t p = getLastProgress();
    if (p == 0) {
        if (effectiveRate(srate) == CLASSIC_RATE) {
            if (n > 4096) {
                src[0] = 0;
                for (std::int32_t k = 1; k <= 2047; ++k) {
                    src[k] = (src[k] * k) >> 12;
                    src[n - k] = (src[n - k] * k) >> 12;
                }
            }
        } else if (n > atRate(4096, srate)) {
            // The same fades in time: 256 ms rising as k / (fade + 1).
            const std::int32_t fade = atRate(2047, srate);
            // Sample 0 is set apart because k = 0 in the loop would make n - k point one past the
            // end.
            src[0] = 0;
            for (std::int32_t k = 1; k <= fade; ++k) {
                src[k] = static_cast<std::int32_t>(static_cast<std::int64_t>(src[k]) * k / (fade + 1));
                src[n - k] = static_cast<std::int32_t>(static_cast<std::int64_t>(src[n - k]) * k / (fade + 1));
            }
        }
        filter->highpass(src, 0, src, 0, n);
        return 200;
    }
    if (p == 200) {
        // The high-pass clamps to 16 bits, so every index is 0..512.
        for (std::int32_t i = 0; i < n; ++i) {
            // The shift rounds towards minus infinity, so 100 counts in bin 1 but -100 in bin 2.
            std::int32_t idx = std::abs(src[i] >> 6);
            curve[std::min(idx, CURVE_LEN - 1)] += 1;
        }
        std::int32_t level = findLevel(curve, n);
        buildCurve(curve, level);
        for (std::int32_t i = 0; i < n; ++i) {
            // The limit keeps k at 511 or less, so curve[k + 1] stays within the 513 entries.
            std::int32_t v = std::clamp(src[i], -32768, 32767);
            if (v >= 0) {
                std::int32_t k = v >> 6, f = v & 63;
                // Linear interpolation between two curve entries 64 input units apart. At level
                // 200, v = 100 gives k = 1 and f = 36, so (125 * 28 + 250 * 36) >> 6 = 195.
                dst[i] = (curve[k] * (64 - f) + curve[k + 1] * f) >> 6;
            } else {
                // The complement maps -1 to 0 and -32768 to 32767, so the negative side needs no
                // entry beyond the positive one; -101 gives -195.
                std::int32_t w = ~v;
                std::int32_t k = w >> 6, f = w & 63;
                dst[i] = -((curve[k] * (64 - f) + curve[k + 1] * f) >> 6);
            }
        }
        return 300;
    }
    return PROGRESS_DONE;
}
