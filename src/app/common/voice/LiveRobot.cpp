/*
 * Turns arbitrary-sized blocks of samples into fixed analysis frames and resynthesizes each one
 * from excitation and filter coefficients. process() hands out the previously rebuilt frame while
 * it collects the next, and calls runFrame() when the frame is full. runFrame() analyses the
 * samples with lpc, builds pulses mixed with noise for the decoder and leaves the result in
 * outFrame. Gain and period are carried over between frames so that the next one glides from them.
 * When a high band is attached, it receives the same excitation data after synthesis.
 */
#include "LiveRobot.h"

#include <new>

#include "LiveBandSplit.h"
#include "LiveHighBand.h"
#include "Trunc.h"
#include "WpRobot.h"

namespace {

constexpr std::int32_t NOISE = 20000;

// (a x b) >> 10 on 32-bit words, wrapping where pathological values would overflow.
inline std::int32_t mulShift10(std::int32_t a, std::int32_t b) {
    // Multiplying as unsigned avoids undefined signed overflow. With a gain of 512 (one half), a
    // noise value of 20000 gives 10000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)) >> 10;
}

} // namespace

// lpc is declared before frameLen, which is read from it. At 8000 Hz robotPeriod is 90 and mean
// starts at 60; at 16000 Hz they are 180 and 120. voicedCount starts at 1 so that the prior counts
// as one frame.
LiveRobot::LiveRobot(std::int32_t rate, std::int32_t m)
    : lpc(rate / 8000), rnd(NOISE_SEED), mode(m), frameLen(lpc.frameLen()),
      robotPeriod(static_cast<std::int32_t>(ROBOT_PERIOD_MS * rate / 1000.0 + 0.5)), pos(0), inFrame(), outFrame(),
      frame(), coeffs(), periods(), high(nullptr), prevGain(0.0f), prevPeriod(0),
      mean(static_cast<float>(PRIOR_PERIOD_MS * rate / 1000.0)), voicedCount(1),
      ok((rate == 8000 || rate == 16000) && (m == MODE_ROBOT || m == MODE_INTONATION_FLIP)) {
    lpc.init();
}

LiveFx* LiveRobot::vocoder(std::int32_t rate, std::int32_t mode) {
    if (rate == 8000 || rate == 16000) return new (std::nothrow) LiveRobot(rate, mode);
    return new (std::nothrow) LiveBandSplit(rate, mode);
}

void LiveRobot::process(const float* in, float* out, std::int32_t n) noexcept {
    std::int32_t i = 0;
    while (i < n) {
        // A block may end inside a frame or span several, so a run stops at whichever boundary
        // comes first and pos carries the remainder to the next call.
        std::int32_t run = frameLen - pos;
        if (run > n - i) run = n - i;
        for (std::int32_t j = 0; j < run; ++j) {
            const float x = in[i + j]; // before out[i + j]: they may be the same sample
            out[i + j] = outFrame[pos + j];
            inFrame[pos + j] = x;
        }
        pos += run;
        i += run;
        if (pos == frameLen) {
            runFrame();
            pos = 0;
        }
    }
}

void LiveRobot::runFrame() noexcept {
    const std::int32_t len = frameLen;
    const std::int32_t scale = lpc.getScale();
    for (std::int32_t k = 0; k < len; ++k) {
        std::int32_t v = truncToInt(static_cast<double>(inFrame[k]) * 32768.0);
        frame[k] = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    }
    // The input energy is taken now because decodeFrom() later puts the rebuilt samples into the
    // same array.
    double lowIn = 0.0;
    if (high)
        for (std::int32_t k = 0; k < len; ++k) lowIn += static_cast<double>(frame[k]) * frame[k];
    // Analysis.
    const float gain = lpc.encode(frame, coeffs);
    const std::int32_t period = lpc.lastPeriod;
    const std::int32_t voicing = lpc.lastVoiceness;
    // Unvoiced frames and periods outside the range leave the mean alone. From a mean of 60 with a
    // count of 1, a voiced period of 80 raises the count to 2 and the mean to 70.
    if (voicing > 0 && period > 16 * scale && period <= 99 * scale) {
        if (voicedCount < MEAN_FRAMES) voicedCount += 1;
        mean = mean + (static_cast<float>(period) - mean) / static_cast<float>(voicedCount);
    }
    // Synthesis, as the offline effect's with frames of len samples.
    const std::int32_t w = (voicing * voicing) >> 10;
    const float flen = static_cast<float>(len);
    std::int32_t lastIp = -1;
    std::int32_t lastP = 0;
    lpc.decodeFrom(frame, coeffs, [&](std::int32_t k) {
        const std::int32_t r = len - k;
        std::int32_t p = robotPeriod;
        if (mode == MODE_INTONATION_FLIP) {
            // At k = 0 this equals prevPeriod, so the contour continues from the last frame. The
            // flipped value is recomputed only when the interpolated integer changes.
            const std::int32_t ip = (prevPeriod * r + period * k) / len;
            if (ip != lastIp) {
                lastIp = ip;
                lastP = WpRobot::flippedPeriod(mean, ip);
            }
            p = lastP;
        }
        periods[k] = p;
        const std::int32_t gi =
            truncToInt((prevGain * static_cast<float>(r) + gain * static_cast<float>(k)) / flen * 1024.0f);
        const std::int32_t pulse = mulShift10(gi, lpc.excitation(p, 0));
        // A noise value is drawn for every sample, even where w gives it no weight, so the
        // generator's sequence does not depend on voicing.
        const std::int32_t noise = mulShift10(gi, rnd.nextInt(-NOISE, NOISE));
        const std::uint32_t mix = static_cast<std::uint32_t>(1024 - w) * static_cast<std::uint32_t>(noise) +
                                  static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(pulse);
        return static_cast<std::int32_t>(mix) >> 10;
    });
    for (std::int32_t k = 0; k < len; ++k) outFrame[k] = static_cast<float>(frame[k]) * (LEVEL / 32768.0f);
    if (high) {
        double lowOut = 0.0;
        for (std::int32_t k = 0; k < len; ++k) lowOut += static_cast<double>(frame[k]) * frame[k];
        // This must come before prevGain is replaced, since the upper band needs both ends of the
        // gain glide.
        high->frame(periods, len, w, lowIn, lowOut, prevGain, gain);
    }
    prevGain = gain;
    prevPeriod = period;
}
