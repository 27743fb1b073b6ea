#include "WpRobot.h"

#include <cmath>
#include <new>

#include "Resampler.h"
#include "Trunc.h"
#include "VocoderHighBand.h"
#include "fmk/GnoArray.h"
#include "fmk/Rnd.h"
#include "fmk/System.h"

namespace {

constexpr std::int32_t MAX_FRAME = Lpc::MAX_FRAME_LEN;
constexpr std::int32_t HALF = 512;

// (a x b) >> 10 on 32-bit words: the plain product wherever it fits, a defined wrap-around
// where pathological inputs would overflow it.
inline std::int32_t mulShift10(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)) >> 10;
}

// The noise draws rnd.nextInt(-NOISE, NOISE) of one frame, on a copy of the generator's state
// held in locals (so the synthesis loop keeps it in registers instead of calling out for
// every sample); store() writes the state back. The run's generator is a plain Rnd, so its
// virtual nextInt() is Rnd::step on its fields, which next() runs on the copies.
constexpr std::int32_t NOISE = 20000;
struct NoiseDraws {
    std::uint32_t x, y, z, w, carry;
    explicit NoiseDraws(const Rnd& r) : x(r.x), y(r.y), z(r.z), w(r.w), carry(r.carry) {}
    void store(Rnd& r) const {
        r.x = x;
        r.y = y;
        r.z = z;
        r.w = w;
        r.carry = carry;
    }
    // (nextInt() AND 0x7FFFFFFF) mod (2 NOISE + 1) - NOISE, with the range a constant so that
    // the division becomes a multiplication.
    std::int32_t next() {
        std::uint32_t u = static_cast<std::uint32_t>(Rnd::step(x, y, z, w, carry)) & 0x7FFFFFFFu;
        return static_cast<std::int32_t>(u % static_cast<std::uint32_t>(2 * NOISE + 1)) - NOISE;
    }
};

inline std::int32_t clamp16(std::int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

} // namespace

WpRobot::WpRobot(std::int32_t mode)
    : len(0), numFrames(0), frameLen(Lpc::FRAME_LEN), scale(1), frameBuf(nullptr), coeffs(nullptr), gains(nullptr),
      periods(nullptr), voicings(nullptr), periodSum(0.0f), voicedCount(0), prevGain(0.0f), prevPeriod(0), frameIdx(0),
      rnd(nullptr), band(nullptr), mode(mode), fixedSeed(false), seed(0) {}

WpRobot::~WpRobot() { releaseRunState(); }

std::int32_t WpRobot::innerRate(std::int32_t rate) {
    rate = effectiveRate(rate);
    return rate >= 16000 ? 16000 : 8000;
}

void WpRobot::setSeed(std::int32_t s) {
    fixedSeed = true;
    seed = s;
}

void WpRobot::useClockSeed() { fixedSeed = false; }

void WpRobot::releaseRunState() {
    deleteArrFunc(frameBuf);
    deleteArrFunc(coeffs); // an array of arrays: the rows go with it
    deleteArrFunc(gains);
    deleteArrFunc(periods);
    deleteArrFunc(voicings);
    delete rnd;
    delete band;
    band = nullptr;
    frameBuf = nullptr;
    coeffs = nullptr;
    gains = nullptr;
    periods = nullptr;
    voicings = nullptr;
    rnd = nullptr;
}

void WpRobot::doCleanup() { releaseRunState(); }

void WpRobot::doInit() {
    // A run normally starts idle; releasing first keeps a repeated init from leaking.
    releaseRunState();
    deleteArrFunc(dst);
    const std::int32_t rate = effectiveRate(srate);
    const std::int32_t inner = innerRate(rate);
    len = arrLen(src);
    dst = newArr<std::int32_t>(len);
    std::int32_t* analysed = src;
    if (rate != inner) {
        // The band below inner / 2 goes through the vocoder at the inner rate, the band above it
        // is rebuilt from the same excitation (VocoderHighBand).
        band = new (std::nothrow)
            VocoderHighBand(src, len, rate, inner, fixedSeed ? seed + 1 : System::currentTimeMillis());
        if (!band || !band->ready()) return;
        analysed = band->lowBand();
        len = arrLen(analysed);
    }
    scale = inner / 8000;
    lpc = Lpc(scale);
    lpc.init();
    frameLen = lpc.frameLen();
    numFrames = len / frameLen;
    coeffs = static_cast<float**>(newArrFunc(numFrames * 4, (Lpc::ORDER + 1) * 4, 4, __FILE__, __LINE__));
    gains = newArr<float>(numFrames);
    periods = newArr<std::int32_t>(numFrames);
    voicings = newArr<std::int32_t>(numFrames);
    frameBuf = newArr<std::int32_t>(frameLen);
    frameIdx = 0;
    periodSum = 60.0f * static_cast<float>(scale);
    voicedCount = 0;
    prevPeriod = 0;
    prevGain = 0.0f;
    rnd = new (std::nothrow) Rnd(fixedSeed ? seed : System::currentTimeMillis());
}

bool WpRobot::doReady() const {
    return coeffs && gains && periods && voicings && frameBuf && rnd && (!band || band->ready());
}

std::int32_t WpRobot::doProcess() { return getLastProgress() < HALF ? analyseFrame() : synthesiseFrame(); }

std::int32_t WpRobot::analyseFrame() {
    std::int32_t f = frameIdx;
    if (f >= numFrames) return HALF;
    const std::int32_t* in = (band ? band->lowBand() : src) + frameLen * f;
    for (std::int32_t k = 0; k < frameLen; ++k) frameBuf[k] = in[k];
    gains[f] = lpc.encode(frameBuf, coeffs[f]);
    periods[f] = lpc.lastPeriod;
    voicings[f] = lpc.lastVoiceness;
    if (static_cast<double>(voicings[f]) > 0.7 && lpc.lastPeriod > 16 * scale && lpc.lastPeriod <= 99 * scale) {
        periodSum += static_cast<float>(lpc.lastPeriod);
        voicedCount += 1;
    }
    frameIdx += 1;
    if (frameIdx == numFrames) {
        // The mean period m; +infinity when no frame was counted.
        periodSum = periodSum / static_cast<float>(voicedCount);
        frameIdx = 0;
        return HALF;
    }
    return frameIdx * HALF / numFrames;
}

std::int32_t WpRobot::flippedPeriod(float m, std::int32_t ip) {
    if (ip == 0 || std::isinf(m)) return INT32_MAX;
    float q = static_cast<float>(ip) / m;
    return truncToInt(static_cast<double>(m / q) + 0.5);
}

std::int32_t WpRobot::synthesiseFrame() {
    std::int32_t f = frameIdx;
    // Also the end of a recording without a whole frame: nothing to read, nothing to divide.
    if (f >= numFrames) {
        if (band) band->finish(dst);
        return 2 * HALF;
    }
    const float m = periodSum;
    const float gain = gains[f];
    const std::int32_t period = periods[f];
    const std::int32_t v = voicings[f];
    const std::int32_t w = (v * v) >> 10;
    // Gain and excitation period of every sample first (each sample on its own, so these
    // loops vectorise without changing a result), then both generators in sample order.
    const std::int32_t FRAME = frameLen;
    const float frameF = static_cast<float>(FRAME);
    std::int32_t gi[MAX_FRAME];
    if (std::fabs(prevGain) < 1e6f && std::fabs(gain) < 1e6f) {
        // Both gains finite and moderate (every real frame; false for NaN and infinities): the
        // interpolated value stays far inside the 32-bit range, where a plain conversion is
        // exactly truncToInt and the loop vectorises.
        for (std::int32_t k = 0; k < FRAME; ++k)
            gi[k] = static_cast<std::int32_t>(
                (prevGain * static_cast<float>(FRAME - k) + gain * static_cast<float>(k)) / frameF * 1024.0f);
    } else {
        for (std::int32_t k = 0; k < FRAME; ++k)
            gi[k] = truncToInt((prevGain * static_cast<float>(FRAME - k) + gain * static_cast<float>(k)) / frameF *
                               1024.0f);
    }
    std::int32_t per[MAX_FRAME];
    if (mode == MODE_ROBOT) {
        for (std::int32_t k = 0; k < FRAME; ++k) per[k] = ROBOT_PERIOD * scale;
    } else if (mode == MODE_INTONATION_FLIP) {
        // ip = trunc((prevPeriod x r + periods[f] x k) / 160.0) in double precision, r = 160 - k.
        // The numerator is an integer far below 2^53, so the double quotient truncates to
        // exactly the integer quotient, which is computed instead. The flipped period depends
        // on ip alone, and ip changes only a few times per frame.
        std::int32_t lastIp = 0;
        std::int32_t lastP = flippedPeriod(m, 0);
        for (std::int32_t k = 0; k < FRAME; ++k) {
            std::int64_t num =
                static_cast<std::int64_t>(prevPeriod) * (FRAME - k) + static_cast<std::int64_t>(period) * k;
            std::int32_t ip = static_cast<std::int32_t>(num / FRAME);
            if (ip != lastIp) {
                lastIp = ip;
                lastP = flippedPeriod(m, ip);
            }
            per[k] = lastP;
        }
    } else {
        for (std::int32_t k = 0; k < FRAME; ++k) per[k] = period;
    }
    // Each sample of the mixed excitation is made just before the filter takes it (the same
    // as filling frameBuf and decoding it in place), so the integer work of the generators
    // runs in the shadow of the filter's chain of dependent float steps.
    NoiseDraws noiseDraws(*rnd);
    lpc.decodeFrom(frameBuf, coeffs[f], [&](std::int32_t k) {
        std::int32_t pulse = mulShift10(gi[k], lpc.excitation(per[k], 0));
        std::int32_t noise = mulShift10(gi[k], noiseDraws.next());
        std::uint32_t mix = static_cast<std::uint32_t>(1024 - w) * static_cast<std::uint32_t>(noise) +
                            static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(pulse);
        return static_cast<std::int32_t>(mix) >> 10;
    });
    noiseDraws.store(*rnd);
    std::int32_t* out = (band ? band->lowOut() : dst) + FRAME * f;
    for (std::int32_t k = 0; k < FRAME; ++k) out[k] = clamp16(frameBuf[k]);
    if (band)
        for (std::int32_t k = 0; k < FRAME; ++k) band->note(FRAME * f + k, per[k], w);
    prevGain = gain;
    prevPeriod = period;
    frameIdx += 1;
    if (frameIdx == numFrames && band) band->finish(dst); // the last frame: both bands together
    return HALF + frameIdx * HALF / numFrames;
}
