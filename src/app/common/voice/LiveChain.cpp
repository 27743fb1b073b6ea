/*
 * Runs each block through the effect, then limits the result in place, or copies it when there is
 * no effect.
 */
#include "LiveChain.h"

#include <cstring>

#include "LiveFx.h"
#include "SoftLimiter.h"

// ok is computed from fx and rate, so both must stay declared before it.
LiveChain::LiveChain(LiveFx* effect, std::int32_t graphRate)
    : fx(effect), rate(graphRate), ok(rate >= MIN_RATE && rate <= MAX_RATE && (!fx || fx->ready())) {}

LiveChain::~LiveChain() { delete fx; }

void LiveChain::process(const float* in, float* out, std::int32_t n) noexcept {
    if (n <= 0) return;
    if (!fx) {
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(float));
        return;
    }
    fx->process(in, out, n);
    SoftLimiter::run(out, n);
}

double LiveChain::latencyMs() const {
    // A chain that is not ready may hold a rate of 0, the divisor below.
    if (!fx || !ok) return 0.0;
    return 1000.0 * fx->latencySamples() / rate;
}

std::int32_t LiveChain::latencyFrames() const {
    const double frames = latencyMs() * rate / 1000.0;
    auto whole = static_cast<std::int32_t>(frames);
    // The cast truncates: 100.25 gives 101, 100.0 stays 100.
    return whole < frames ? whole + 1 : whole;
}
