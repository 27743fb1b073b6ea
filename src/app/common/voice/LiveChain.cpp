/*
 * Runs a mono live effect at a fixed inner rate inside an audio graph running at another rate.
 * Each block is cut into chunks that are resampled down, processed in place, resampled up into a
 * queue, and then taken from its front and limited. The queue and both resamplers carry state from
 * one call to the next, so blocks must arrive in stream order. Without an effect, samples pass
 * through unchanged and unlimited.
 */
#include "LiveChain.h"

#include <cstring>
#include <new>
#include <speex/speex_resampler.h>

#include "LiveFx.h"
#include "SoftLimiter.h"

LiveChain::LiveChain(LiveFx* effect, std::int32_t graphRate)
    : fx(effect), rate(graphRate), down(nullptr), up(nullptr), inner(nullptr), innerCap(0), queue(nullptr), queueCap(0),
      queued(0), prefill(0), missing(0), ok(false) {
    if (rate < MIN_RATE || rate > MAX_RATE) return;
    if (!fx) {
        ok = true;
        return;
    }
    // Each early return leaves ok false; the destructor still frees whatever was created by then,
    // the effect included.
    if (!fx->ready()) return;
    int err = 0;
    down = speex_resampler_init(1, static_cast<spx_uint32_t>(rate), INNER_RATE, RESAMPLER_QUALITY, &err);
    if (!down || err != RESAMPLER_ERR_SUCCESS) return;
    up = speex_resampler_init(1, INNER_RATE, static_cast<spx_uint32_t>(rate), RESAMPLER_QUALITY, &err);
    if (!up || err != RESAMPLER_ERR_SUCCESS) return;
    // One pass of CHUNK frames yields at most CHUNK x 16000 / rate + 1 inner samples, and those
    // at most CHUNK + 2 frames back; the queue holds the silence it starts with, a pass's
    // output and what a pass may leave over.
    innerCap = static_cast<std::int32_t>(static_cast<std::int64_t>(CHUNK) * INNER_RATE / rate) + 8;
    // Silence that covers passes yielding fewer frames than they take in: one inner sample's worth
    // of graph frames, rounded up, plus 2. At 48000 over 16000 that is 3 + 2 = 5.
    prefill = (rate + INNER_RATE - 1) / INNER_RATE + 2;
    queueCap = prefill + 2 * CHUNK + 2 * rate / INNER_RATE + 16;
    inner = new (std::nothrow) float[innerCap];
    queue = new (std::nothrow) float[queueCap];
    if (!inner || !queue) return;
    for (std::int32_t i = 0; i < prefill; ++i) queue[i] = 0.0f;
    queued = prefill;
    ok = true;
}

LiveChain::~LiveChain() {
    delete fx;
    if (down) speex_resampler_destroy(down);
    if (up) speex_resampler_destroy(up);
    delete[] inner;
    delete[] queue;
}

void LiveChain::process(const float* in, float* out, std::int32_t n) noexcept {
    if (!fx) {
        if (n > 0) std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(float));
        return;
    }
    while (n > 0) {
        const std::int32_t c = n < CHUNK ? n : CHUNK;
        spx_uint32_t inLen = static_cast<spx_uint32_t>(c);
        spx_uint32_t innerLen = static_cast<spx_uint32_t>(innerCap);
        // Both lengths are in-out: capacity going in, samples actually written coming back.
        speex_resampler_process_float(down, 0, in, &inLen, inner, &innerLen);
        const auto made = static_cast<std::int32_t>(innerLen);
        fx->process(inner, inner, made);
        spx_uint32_t upIn = innerLen;
        spx_uint32_t upLen = static_cast<spx_uint32_t>(queueCap - queued);
        speex_resampler_process_float(up, 0, inner, &upIn, queue + queued, &upLen);
        queued += static_cast<std::int32_t>(upLen);
        const std::int32_t take = queued < c ? queued : c;
        std::memcpy(out, queue, static_cast<std::size_t>(take) * sizeof(float));
        // A short queue is padded with silence, and the shortfall is counted in missing.
        for (std::int32_t i = take; i < c; ++i) out[i] = 0.0f;
        missing += c - take;
        queued -= take;
        // The ranges may overlap, hence memmove; the next pass appends behind these leftovers.
        std::memmove(queue, queue + take, static_cast<std::size_t>(queued) * sizeof(float));
        SoftLimiter::run(out, c);
        in += c;
        out += c;
        n -= c;
    }
}

double LiveChain::latencyMs() const {
    if (!fx || !ok) return 0.0;
    // Each resampler reports latency in samples of its own input rate, so the two sums are divided
    // by different rates.
    const double graph = speex_resampler_get_input_latency(down) + prefill;
    const double innerSide = speex_resampler_get_input_latency(up) + fx->latencySamples();
    return 1000.0 * (graph / rate + innerSide / INNER_RATE);
}

std::int32_t LiveChain::latencyFrames() const {
    const double frames = latencyMs() * rate / 1000.0;
    // The cast truncates, so any fraction rounds up: 10.2 frames give 11.
    auto whole = static_cast<std::int32_t>(frames);
    return whole < frames ? whole + 1 : whole;
}
