#include "LivePitchShift.h"

#include <new>

#include "fmk/Rnd.h"

namespace {

std::int32_t samplesOf(double ms, std::int32_t rate) { return static_cast<std::int32_t>(ms * rate / 1000.0 + 0.5); }

// The smallest power of two >= n.
std::uint32_t ringSize(std::int32_t n) {
    // The power of two lets a mask replace the modulo, and keeps ring positions continuous when
    // the 32-bit sample counter wraps.
    std::uint32_t s = 1;
    while (s < static_cast<std::uint32_t>(n)) s <<= 1;
    return s;
}

} // namespace

LivePitchShift::LivePitchShift(std::int32_t rate, std::int32_t factor) : LivePitchShift(rate, factor, false) {}

LivePitchShift* LivePitchShift::wandering(std::int32_t rate) {
    return new (std::nothrow) LivePitchShift(rate, 1024, true);
}

LivePitchShift::LivePitchShift(std::int32_t rate, std::int32_t factor, bool wander)
    : step(samplesOf(STEP_MS, rate)), fade(samplesOf(FADE_MS, rate)), search(samplesOf(SEARCH_MS, rate)), len(0),
      stretch(factor), hist(nullptr), histMask(0), acc(nullptr), accMask(0), grain(nullptr), now(0), phase(0),
      first(true), rnd(nullptr), target(1024), contour(1024), wanderClock(0.0), grainMs(STEP_MS), ok(false) {
    // Leaving early keeps ok false and the pointers null, which the destructor accepts. The limits
    // also keep len * factor within 32 bits: at most 5280 * 2048.
    if (rate < 1000 || rate > 192000 || factor < 512 || factor > 2048 || step < 1 || search < 1) return;
    len = step + fade + search;
    // The history must hold the widest span any grain can read. High pitch at 16000 Hz has len 440
    // and a span of 793, so the ring gets 1024 samples.
    const std::int32_t widest = wander ? WANDER_HI : factor;
    const std::uint32_t histLen = ringSize(srcSpan(widest) + 2);
    const std::uint32_t accLen = ringSize(step + fade + 2);
    hist = new (std::nothrow) float[histLen]();
    acc = new (std::nothrow) float[accLen]();
    grain = new (std::nothrow) float[len]();
    if (wander) rnd = new (std::nothrow) Rnd();
    if (!hist || !acc || !grain || (wander && !rnd)) return;
    histMask = histLen - 1;
    accMask = accLen - 1;
    ok = true;
}

LivePitchShift::~LivePitchShift() {
    delete[] hist;
    delete[] acc;
    delete[] grain;
    delete rnd;
}

double LivePitchShift::latencySamples() const {
    // The first grain that carries an onset was aligned against the silence before it: every
    // offset ties and the first, 0, wins. Its output sample k then comes from input srcLen - k x s
    // back, s being the factor, so the onset, at grain index i, shows srcLen - i x (s - 1) after
    // it entered. It shows in the first grain that reaches it within its step + fade samples; as
    // each grain reaches step / s input samples further, i is spread evenly over the last step / s
    // of that span. Drunk is taken at the middle of its wander.
    const std::int32_t factor = rnd ? (WANDER_LO + WANDER_HI) / 2 : stretch;
    const double s = factor / 1024.0;
    return srcSpan(factor) - (s - 1.0) * (step + fade - step / (2.0 * s));
}

void LivePitchShift::pasteGrain() noexcept {
    if (rnd) {
        // Drunk's contour, moved once per 31.25 ms of stream.
        wanderClock += grainMs;
        while (wanderClock >= WANDER_MS) {
            wanderClock -= WANDER_MS;
            if (rnd->nextInt(10) == 0) target = rnd->nextInt(WANDER_LO, WANDER_HI);
            // The grains take the contour's value before it moves, so they trail it by one move.
            // With contour 1024 and target 880 the next value is 247744 >> 8 = 967.
            stretch = contour;
            contour = (100 * target + 156 * contour) >> 8;
        }
    }
    // The grain: len samples read from the input that ends just before now, at stretch / 1024
    // input samples per output sample.
    const std::uint32_t base = now - static_cast<std::uint32_t>(srcSpan(stretch));
    for (std::int32_t j = 0; j < len; ++j) {
        // Position in 1/1024 sample: the high bits choose the sample, the low ten interpolate
        // towards the next one.
        const std::int32_t p = j * stretch;
        const std::uint32_t k = base + static_cast<std::uint32_t>(p >> 10);
        const float f = static_cast<float>(p & 1023) * (1.0f / 1024.0f);
        const float a = hist[k & histMask];
        const float b = hist[(k + 1) & histMask];
        grain[j] = a + (b - a) * f;
    }
    // Alignment against the output already there (the previous grain's tail).
    std::int32_t best = 0;
    if (!first) {
        float bestSum = 0.0f;
        for (std::int32_t o = 0; o < search; ++o) {
            float sum = 0.0f;
            for (std::int32_t k = 0; k < fade; ++k) {
                const float d = grain[o + k] - acc[(now + static_cast<std::uint32_t>(k)) & accMask];
                sum += d < 0.0f ? -d : d;
            }
            if (o == 0 || sum < bestSum) {
                bestSum = sum;
                best = o;
            }
        }
    }
    first = false;
    const float* g = grain + best;
    for (std::int32_t k = 0; k < fade; ++k) {
        float& y = acc[(now + static_cast<std::uint32_t>(k)) & accMask];
        // The weight starts at 0, so the first sample keeps the old output and the join has no
        // jump.
        y = y + (g[k] - y) * (static_cast<float>(k) / static_cast<float>(fade));
    }
    // Plain assignment, because these slots still hold output handed out earlier. The last fade
    // samples become the tail the next grain is aligned with.
    for (std::int32_t k = fade; k < step + fade; ++k) acc[(now + static_cast<std::uint32_t>(k)) & accMask] = g[k];
}

void LivePitchShift::process(const float* in, float* out, std::int32_t n) noexcept {
    std::int32_t i = 0;
    while (i < n) {
        if (phase == 0) pasteGrain();
        // Runs stop at grain boundaries, so grains fall on the same samples however the stream is
        // cut into blocks.
        std::int32_t run = step - phase;
        if (run > n - i) run = n - i;
        for (std::int32_t j = 0; j < run; ++j) {
            const float x = in[i + j]; // before out[i + j]: they may be the same sample
            const std::uint32_t t = now + static_cast<std::uint32_t>(j);
            out[i + j] = acc[t & accMask];
            hist[t & histMask] = x;
        }
        now += static_cast<std::uint32_t>(run);
        phase += run;
        if (phase == step) phase = 0;
        i += run;
    }
}
