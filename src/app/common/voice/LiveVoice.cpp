#include "LiveVoice.h"

#include <cmath>
#include <new>

#include "FxTable.h"
#include "LiveChain.h"
#include "LiveFx.h"

LiveVoice::LiveVoice()
    : current(FxTable::NO_EFFECT), rate(0), prepared(false), latency(0.0), playing(nullptr), incoming(nullptr),
      warmLeft(0), fadePos(0), fadeLen(0), warmExtra(0), leak(0.0), powOld(0.0), powNew(0.0), cross(0.0), clean(),
      other(), pending(nullptr), retired(nullptr), peak(0.0f) {}

LiveVoice::~LiveVoice() {
    std::lock_guard<std::mutex> g(control);
    releaseAll();
}

void LiveVoice::releaseAll() {
    delete playing;
    delete incoming;
    delete pending.exchange(nullptr);
    delete retired.exchange(nullptr);
    playing = nullptr;
    incoming = nullptr;
    prepared = false;
    latency = 0.0;
}

bool LiveVoice::availableLive(std::int32_t fx) { return FxTable::availableLive(fx); }

LiveChain* LiveVoice::createChain(std::int32_t fx, std::int32_t graphRate) {
    if (!availableLive(fx)) return nullptr;
    LiveFx* effect = nullptr;
    if (FxTable::row(fx)->live == FxTable::Live::Effect) {
        effect = FxTable::createLiveFx(fx, LiveChain::INNER_RATE);
        if (!effect) return nullptr;
    }
    LiveChain* chain = new (std::nothrow) LiveChain(effect, graphRate);
    if (!chain) delete effect;
    return chain;
}

bool LiveVoice::prepare(std::int32_t graphRate, std::int32_t maxFrames) {
    std::lock_guard<std::mutex> g(control);
    releaseAll();
    if (graphRate < LiveChain::MIN_RATE || graphRate > LiveChain::MAX_RATE || maxFrames < 1) return false;
    LiveChain* chain = createChain(current, graphRate);
    if (!chain || !chain->ready()) {
        delete chain;
        return false;
    }
    rate = graphRate;
    playing = chain;
    fadeLen = static_cast<std::int32_t>(CROSS_FADE_MS * graphRate / 1000.0 + 0.5);
    if (fadeLen < 1) fadeLen = 1;
    warmExtra = static_cast<std::int32_t>(WARM_MS * graphRate / 1000.0 + 0.5);
    leak = std::exp(-1000.0 / (LEVEL_MS * graphRate));
    latency = chain->latencyMs();
    prepared = true;
    return true;
}

bool LiveVoice::setEffect(std::int32_t fx) {
    if (!availableLive(fx)) return false;
    std::lock_guard<std::mutex> g(control);
    if (fx == current) return true;
    if (!prepared) {
        current = fx;
        return true;
    }
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    LiveChain* chain = createChain(fx, rate);
    if (!chain || !chain->ready()) {
        delete chain;
        return false;
    }
    const double chainLatency = chain->latencyMs();
    // A chain handed over earlier and not taken yet was never seen by the real-time thread.
    delete pending.exchange(chain, std::memory_order_acq_rel);
    current = fx;
    latency = chainLatency;
    return true;
}

void LiveVoice::collect() {
    std::lock_guard<std::mutex> g(control);
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

float LiveVoice::takeInputPeak() { return peak.exchange(0.0f, std::memory_order_relaxed); }

void LiveVoice::startSwitchIfPending() noexcept {
    // A new switch starts only once the chain the last one retired has been freed.
    if (incoming || retired.load(std::memory_order_acquire)) return;
    if (!pending.load(std::memory_order_relaxed)) return;
    incoming = pending.exchange(nullptr, std::memory_order_acq_rel);
    if (!incoming) return;
    warmLeft = incoming->latencyFrames() + warmExtra;
    fadePos = 0;
    powOld = powNew = cross = 0.0;
}

void LiveVoice::runSwitch(const float* in, float* out, std::int32_t n) noexcept {
    playing->process(in, out, n);
    incoming->process(in, other, n);
    std::int32_t i = 0;
    // The two voices' powers and their product, over the last few milliseconds (the sums leak
    // by `leak` a sample): what keeps the level through the fade.
    auto track = [this](double a, double b) {
        powOld = powOld * leak + a * a;
        powNew = powNew * leak + b * b;
        cross = cross * leak + a * b;
    };
    for (; i < n && warmLeft > 0; ++i) {
        --warmLeft;
        track(out[i], other[i]);
    }
    for (; i < n && fadePos < fadeLen; ++i) {
        track(out[i], other[i]);
        ++fadePos;
        const double wNew = static_cast<double>(fadePos) / static_cast<double>(fadeLen), wOld = 1.0 - wNew;
        // The level the weights aim at (the powers in between) over the level the mix has: two
        // unlike voices would dip by 3 dB half-way, voices in opposite phase cancel.
        const double want = wOld * powOld + wNew * powNew;
        const double has = wOld * wOld * powOld + wNew * wNew * powNew + 2.0 * wOld * wNew * cross;
        double gain = has > 1e-12 ? std::sqrt(want / has) : 1.0;
        gain = gain < MIN_FADE_GAIN ? MIN_FADE_GAIN : gain > MAX_FADE_GAIN ? MAX_FADE_GAIN : gain;
        const float y = static_cast<float>(gain * (wOld * out[i] + wNew * other[i]));
        out[i] = y > 1.0f ? 1.0f : y < -1.0f ? -1.0f : y;
    }
    for (; i < n; ++i) out[i] = other[i];
    if (warmLeft == 0 && fadePos == fadeLen) {
        retired.store(playing, std::memory_order_release);
        playing = incoming;
        incoming = nullptr;
    }
}

void LiveVoice::process(const float* in, float* out, std::int32_t n) noexcept {
    float blockPeak = 0.0f;
    while (n > 0) {
        const std::int32_t c = n < BLOCK ? n : BLOCK;
        for (std::int32_t i = 0; i < c; ++i) {
            float x = in[i];
            x = !(x == x) ? 0.0f : x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x;
            clean[i] = x;
            const float mag = x < 0.0f ? -x : x;
            if (mag > blockPeak) blockPeak = mag;
        }
        if (!playing) {
            for (std::int32_t i = 0; i < c; ++i) out[i] = 0.0f;
        } else {
            startSwitchIfPending();
            if (incoming)
                runSwitch(clean, out, c);
            else
                playing->process(clean, out, c);
        }
        in += c;
        out += c;
        n -= c;
    }
    float seen = peak.load(std::memory_order_relaxed);
    while (blockPeak > seen && !peak.compare_exchange_weak(seen, blockPeak, std::memory_order_relaxed)) {
    }
}
