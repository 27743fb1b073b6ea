/*
 * Runs the selected voice effect on a live stream and changes effects or mixes in recorded takes
 * while audio flows. Control methods build chains and takes under a mutex, then pass them to
 * process() through atomic pending slots. process() sanitizes the input in blocks, runs one chain,
 * or two during a switch, then adds the take and applies mute. What it has finished with goes into
 * a retired slot, to be deleted on the control side. A full retired slot holds back the next
 * change of that kind, so collect() has to be called between changes.
 */
#include "LiveVoice.h"

#include <cmath>
#include <new>

#include "FxTable.h"
#include "LiveChain.h"
#include "LiveFx.h"
#include "SoftLimiter.h"

LiveVoice::LiveVoice()
    : current(FxTable::NO_EFFECT), rate(0), prepared(false), latency(0.0), playing(nullptr), incoming(nullptr),
      warmLeft(0), fadePos(0), fadeLen(0), warmExtra(0), leak(0.0), powOld(0.0), powNew(0.0), cross(0.0), clean(),
      other(), pending(nullptr), retired(nullptr), peak(0.0f), mute(false), take(nullptr), pendingTake(nullptr),
      retiredTake(nullptr), stopTakeAsked(false), takeOn(false) {}

LiveVoice::~LiveVoice() {
    std::lock_guard<std::mutex> g(control);
    releaseAll();
}

// The caller must already hold the lock, which is not recursive, and process() must not be
// running, because the chains and take it uses are deleted here.
void LiveVoice::releaseAll() {
    delete playing;
    delete incoming;
    delete pending.exchange(nullptr);
    delete retired.exchange(nullptr);
    freeTake(take);
    freeTake(pendingTake.exchange(nullptr));
    freeTake(retiredTake.exchange(nullptr));
    take = nullptr;
    takeOn.store(false);
    stopTakeAsked.store(false);
    playing = nullptr;
    incoming = nullptr;
    prepared = false;
    latency = 0.0;
}

bool LiveVoice::availableLive(std::int32_t fx) { return FxTable::availableLive(fx); }

// The chain takes over the effect, so the effect is deleted here only if the chain could not be
// allocated. A row that is not Live::Effect gives a chain with a null effect.
LiveChain* LiveVoice::createChain(std::int32_t fx, std::int32_t graphRate, const FxVoice& voice) {
    if (!availableLive(fx) || !FxTable::takes(fx, voice)) return nullptr;
    LiveFx* effect = nullptr;
    if (FxTable::row(fx)->live == FxTable::Live::Effect) {
        effect = FxTable::createLiveFx(fx, graphRate, voice);
        if (!effect) return nullptr;
    }
    LiveChain* chain = new (std::nothrow) LiveChain(effect, graphRate);
    if (!chain) delete effect;
    return chain;
}

bool LiveVoice::prepare(std::int32_t graphRate, std::int32_t maxFrames) {
    std::lock_guard<std::mutex> g(control);
    // Everything old goes first, so a failure below leaves playing null and process() silent. The
    // selected effect and its tunings survive for another attempt.
    releaseAll();
    if (graphRate < LiveChain::MIN_RATE || graphRate > LiveChain::MAX_RATE || maxFrames < 1) return false;
    LiveChain* chain = createChain(current, graphRate, tuning[current]);
    if (!chain || !chain->ready()) {
        delete chain;
        return false;
    }
    rate = graphRate;
    playing = chain;
    // At 48000 Hz this gives a fade of 960 frames, 2880 extra warm-up frames and a leak of
    // exp(-1/192), about 0.995 per sample.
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
    // current changes only after the hand-over succeeded, so a failure leaves the reported effect
    // as it was.
    if (!handOver(fx, tuning[fx])) return false;
    current = fx;
    return true;
}

bool LiveVoice::handOver(std::int32_t fx, const FxVoice& voice) {
    // Emptying this slot lets the real-time thread start the next switch. The acquire pairs with
    // its release store, so its last use of the chain happened before the delete.
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    LiveChain* chain = createChain(fx, rate, voice);
    if (!chain || !chain->ready()) {
        delete chain;
        return false;
    }
    // Read before the exchange, because the real-time thread may be using the chain as soon as it
    // is published.
    const double chainLatency = chain->latencyMs();
    // A chain handed over earlier and not taken yet was never seen by the real-time thread.
    delete pending.exchange(chain, std::memory_order_acq_rel);
    latency = chainLatency;
    return true;
}

bool LiveVoice::setVoice(std::int32_t fx, const FxVoice& voice) {
    if (!availableLive(fx) || !FxTable::takes(fx, voice)) return false;
    std::lock_guard<std::mutex> g(control);
    FxVoice want = voice;
    // Normalized before the comparison below, so asking for formants on an effect without a
    // Natural voice does not cause a needless switch.
    want.keepFormants = voice.keepFormants && FxTable::hasNatural(fx); // the others have none to keep
    FxVoice& kept = tuning[fx];
    if (kept.semitones == want.semitones && kept.keepFormants == want.keepFormants) return true;
    if (prepared && fx == current && !handOver(fx, want)) return false;
    kept = want;
    return true;
}

FxVoice LiveVoice::voiceOf(std::int32_t fx) {
    std::lock_guard<std::mutex> g(control);
    return fx >= 0 && fx < FxTable::COUNT ? tuning[fx] : FxVoice{};
}

void LiveVoice::collect() {
    std::lock_guard<std::mutex> g(control);
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    freeTake(retiredTake.exchange(nullptr, std::memory_order_acq_rel));
}

void LiveVoice::freeTake(Take* t) {
    if (t == nullptr) return;
    delete[] t->samples;
    delete t;
}

bool LiveVoice::playTake(const std::int16_t* samples, std::int32_t count, std::int32_t sampleRate) {
    std::lock_guard<std::mutex> g(control);
    if (!prepared || samples == nullptr || count <= 0 || sampleRate < LiveChain::MIN_RATE ||
        sampleRate > LiveChain::MAX_RATE)
        return false;
    // Linear interpolation to the graph's rate: the take's own band is kept, nothing above it
    // is made (from 8 or 16 kHz upwards, which is what takes are).
    const double step = static_cast<double>(sampleRate) / rate;
    // The last output sample falls on or before the last input sample. Three samples at 24000 Hz
    // played at 48000 Hz have step 0.5 and give 2 / 0.5 + 1 = 5 outputs, at 0, 0.5, 1, 1.5 and 2.
    const double outCount = static_cast<double>(count - 1) / step + 1.0;
    // Checked while still a double, since converting a value beyond the 32-bit range is undefined.
    if (outCount > 2147483647.0) return false;
    const std::int32_t n = static_cast<std::int32_t>(outCount);
    // If the outer allocation fails, the initializer is not evaluated, so no sample array is left
    // without an owner.
    auto* t = new (std::nothrow) Take{new (std::nothrow) float[static_cast<std::size_t>(n)], n, 0};
    if (t == nullptr || t->samples == nullptr) {
        if (t != nullptr) delete t;
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const double at = i * step;
        const std::int32_t k = static_cast<std::int32_t>(at);
        const double f = at - k;
        const double a = samples[k];
        const double b = k + 1 < count ? samples[k + 1] : a;
        t->samples[i] = static_cast<float>((a + (b - a) * f) / 32768.0);
    }
    // Cancels an earlier stop not yet acted on, which could otherwise end the new take. It comes
    // before the exchange, whose release makes it visible along with the take.
    stopTakeAsked.store(false, std::memory_order_relaxed);
    // A take the real-time thread has not taken yet was never seen there: it can go at once.
    freeTake(pendingTake.exchange(t, std::memory_order_acq_rel));
    return true;
}

void LiveVoice::stopTake() {
    std::lock_guard<std::mutex> g(control);
    // The waiting take is withdrawn first, so that it cannot start after the stop has been carried
    // out.
    freeTake(pendingTake.exchange(nullptr, std::memory_order_acq_rel));
    stopTakeAsked.store(true, std::memory_order_release);
}

// Makes at most one change per call, since there is a single slot for what is let go. A stop is
// handled before a waiting take, which then starts on a later call once collect() has emptied the
// slot.
void LiveVoice::takeTurn() noexcept {
    // Only this thread puts a take into retiredTake, so an empty slot stays empty until it does.
    if (retiredTake.load(std::memory_order_acquire) != nullptr) return;
    if (stopTakeAsked.exchange(false, std::memory_order_acq_rel) && take != nullptr) {
        retiredTake.store(take, std::memory_order_release);
        take = nullptr;
        takeOn.store(false, std::memory_order_relaxed);
        return;
    }
    // A plain load keeps the usual case, with nothing waiting, free of an atomic exchange.
    if (pendingTake.load(std::memory_order_relaxed) == nullptr) return;
    Take* next = pendingTake.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr) return;
    if (take != nullptr) retiredTake.store(take, std::memory_order_release);
    take = next;
    takeOn.store(true, std::memory_order_relaxed);
}

void LiveVoice::mixTake(float* out, std::int32_t n) noexcept {
    if (take == nullptr) return;
    const std::int32_t left = take->count - take->pos;
    const std::int32_t c = n < left ? n : left;
    const float* from = take->samples + take->pos;
    for (std::int32_t i = 0; i < c; ++i) out[i] += from[i];
    // The limiter covers the whole block, including what follows the take's last sample, and does
    // not run here at all without a take.
    SoftLimiter::run(out, n);
    take->pos += c;
    // If the slot is still occupied, the finished take stays with nothing left to add and this is
    // tried again on the next block. takePlaying() remains true until then.
    if (take->pos >= take->count && retiredTake.load(std::memory_order_acquire) == nullptr) {
        retiredTake.store(take, std::memory_order_release);
        take = nullptr;
        takeOn.store(false, std::memory_order_relaxed);
    }
}

float LiveVoice::takeInputPeak() { return peak.exchange(0.0f, std::memory_order_relaxed); }

void LiveVoice::startSwitchIfPending() noexcept {
    // A new switch starts only once the chain the last one retired has been freed.
    if (incoming || retired.load(std::memory_order_acquire)) return;
    if (!pending.load(std::memory_order_relaxed)) return;
    incoming = pending.exchange(nullptr, std::memory_order_acq_rel);
    if (!incoming) return;
    // The warm-up covers the new chain's own latency plus a margin, so its delayed output has
    // arrived before it is heard.
    warmLeft = incoming->latencyFrames() + warmExtra;
    fadePos = 0;
    powOld = powNew = cross = 0.0;
}

// Both chains process the full block, and the loops below share i, so one block can contain the
// end of the warm-up, the fade and the new chain alone. in must not alias out, because playing
// writes out before incoming reads in.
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
        // During warm-up out keeps the old voice untouched; only the power sums are fed, so they
        // are already settled when the fade begins.
        --warmLeft;
        track(out[i], other[i]);
    }
    for (; i < n && fadePos < fadeLen; ++i) {
        track(out[i], other[i]);
        ++fadePos;
        // fadePos was advanced first, so the last fade sample has wNew exactly 1 and joins the new
        // chain without a step.
        const double wNew = static_cast<double>(fadePos) / static_cast<double>(fadeLen), wOld = 1.0 - wNew;
        // The level the weights aim at (the powers in between) over the level the mix has: two
        // unlike voices would dip by 3 dB half-way, voices in opposite phase cancel.
        const double want = wOld * powOld + wNew * powNew;
        const double has = wOld * wOld * powOld + wNew * wNew * powNew + 2.0 * wOld * wNew * cross;
        // Half-way between unrelated voices of equal power P, want is P and has is P/2, so the
        // gain is about 1.41. For identical voices cross is P, has is P and the gain stays 1. The
        // threshold avoids dividing by nearly nothing when both are silent or cancel.
        double gain = has > 1e-12 ? std::sqrt(want / has) : 1.0;
        gain = gain < MIN_FADE_GAIN ? MIN_FADE_GAIN : gain > MAX_FADE_GAIN ? MAX_FADE_GAIN : gain;
        const float y = static_cast<float>(gain * (wOld * out[i] + wNew * other[i]));
        out[i] = y > 1.0f ? 1.0f : y < -1.0f ? -1.0f : y;
    }
    for (; i < n; ++i) out[i] = other[i];
    if (warmLeft == 0 && fadePos == fadeLen) {
        // The slot is known to be empty: startSwitchIfPending() required it, and this thread is
        // the one that fills it.
        retired.store(playing, std::memory_order_release);
        playing = incoming;
        incoming = nullptr;
    }
}

void LiveVoice::process(const float* in, float* out, std::int32_t n) noexcept {
    float blockPeak = 0.0f;
    takeTurn();
    const bool silent = mute.load(std::memory_order_relaxed);
    while (n > 0) {
        // clean and other hold BLOCK samples, so longer requests are cut up: 600 frames run as
        // 256, 256 and 88.
        const std::int32_t c = n < BLOCK ? n : BLOCK;
        for (std::int32_t i = 0; i < c; ++i) {
            float x = in[i];
            // A NaN is unequal to itself and would pass both range checks, so it is tested first.
            // The peak is measured after clamping and therefore stays within 1.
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
        mixTake(out, c);
        // Silencing comes last, so chains, switches and the take keep advancing under mute and
        // resume in place.
        if (silent)
            for (std::int32_t i = 0; i < c; ++i) out[i] = 0.0f;
        in += c;
        out += c;
        n -= c;
    }
    float seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a higher peak is kept, and a reset by takeInputPeak() in
    // between is followed by storing this block's peak.
    while (blockPeak > seen && !peak.compare_exchange_weak(seen, blockPeak, std::memory_order_relaxed)) {
    }
}
