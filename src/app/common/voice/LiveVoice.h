#pragma once
// LiveVoice: the voice effects of the effect list on a live stream, as the live audio session
// runs them (Osp::Core::LiveProcessor).
//
// Effects are numbered and made by the effect table (FxTable.h), whose rows also say which can
// run live: Backwards needs the future and Fast talker's output would outrun its input, so
// those two cannot. No effect hands the graph's samples through untouched; every other effect
// runs at the graph's rate and ends in a soft limiter (LiveChain.h). No effect is the effect at
// the start.
//
// Threads. prepare(), setEffect() and collect() may be called from different threads (the
// application's, and a session's own that prepares the voice again after a reconnection): they
// take one lock among themselves. process() belongs to the real-time thread, and allocates
// nothing, takes no lock and logs nothing; effect(), latencyMs() and takeInputPeak() may be
// called from any thread. prepare() must not run while process() may (the session calls it
// before it starts its streams), nor the destructor.
//
// Switching. setEffect() makes the new effect's chain on the control thread and hands it to the
// real-time thread through an atomic handle. There the new chain first runs unheard on the live
// input it will continue from, for its own latency and WARM_MS more (so that it gives its full
// sound, its grains and frames filled, not the first ramp out of silence), then the output
// cross-fades from the old chain to the new one over CROSS_FADE_MS: linear weights, the mix
// brought to the level the weights aim at (the two voices' powers, and their product, followed
// over the last LEVEL_MS; the gain kept within MIN_FADE_GAIN .. MAX_FADE_GAIN), so that neither
// two unlike voices nor two in opposite phase dip, and clamped to [-1, 1]; the old chain goes
// back through a second handle and is freed
// on the control thread by collect() or the next setEffect(). Until it has been freed, a further
// change waits (the current effect keeps playing), so call collect() now and then, for example
// on every update of whatever shows the live voice.
//
// Samples are mono floats; input beyond [-1, 1] is clamped and a NaN taken as silence.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "FxTable.h"
#include "FxVoice.h"
#include "core/LiveProcessor.h"

class LiveChain;
class LiveFx;

class LiveVoice final : public Osp::Core::LiveProcessor {
public:
    static constexpr double CROSS_FADE_MS = 20.0;
    static constexpr double WARM_MS = 60.0;
    static constexpr double LEVEL_MS = 4.0;
    static constexpr double MIN_FADE_GAIN = 0.5;
    static constexpr double MAX_FADE_GAIN = 4.0;

    LiveVoice();
    ~LiveVoice() override;
    LiveVoice(const LiveVoice&) = delete;
    LiveVoice& operator=(const LiveVoice&) = delete;

    // Control thread, while nothing runs process(). Makes the current effect's chain for the
    // graph's rate (8000..192000, e.g. 48000 or 44100); maxFrames (>= 1) is the largest block.
    // False when the rate is out of range or memory could not be had; process() then outputs
    // silence. May be called again once the session has stopped.
    bool prepare(std::int32_t rate, std::int32_t maxFrames) override;
    // Real-time thread: n frames (0 <= n <= maxFrames) from in to out, which do not overlap.
    void process(const float* in, float* out, std::int32_t n) noexcept override;

    // Control thread. Selects effect fx (FxTable's index); before prepare() it only takes note.
    // Switching cross-fades (see above). False for effects that cannot be live, numbers out of
    // range and when the new chain could not be made; the current effect then stays. Selecting the
    // current effect again changes nothing and is true.
    bool setEffect(std::int32_t fx);
    // Whether effect fx can run live (FxTable::availableLive).
    static bool availableLive(std::int32_t fx);
    // Control thread. Tunes effect fx (FxVoice: its amount in semitones, the Natural voice),
    // kept for it from then on, whether it is the current effect or not (FxVoice{} for every
    // effect at the start). Tuning the current effect once prepared makes its chain anew and
    // switches to it as setEffect() switches effects (warm-up and cross-fade). False for effects
    // that cannot be live or do not take voice (FxTable::takes), and when the new chain could not
    // be made; the effect then keeps the tuning it had. The same tuning again changes nothing;
    // keepFormants is kept only for an effect with a Natural voice (FxTable::hasNatural).
    bool setVoice(std::int32_t fx, const FxVoice& voice);
    // The tuning of effect fx (FxVoice{} outside the list).
    FxVoice voiceOf(std::int32_t fx);
    // The effect last selected (by setEffect), FxTable::NO_EFFECT at the start.
    std::int32_t effect() const { return current.load(std::memory_order_relaxed); }
    // The selected effect's added latency in milliseconds at the prepared rate (resampling and
    // algorithm); 0 for No effect and before prepare(). Any thread.
    double latencyMs() const override { return latency.load(std::memory_order_relaxed); }
    // Control thread: frees the chain a switch retired, once the real-time thread has let go of it.
    void collect();
    // The largest |input sample| since the last call (0 after it), for a level meter. Any thread.
    float takeInputPeak();

    // Muting: the output carries silence (the voice and a take alike) until the mute ends; the
    // effect and a take go on unheard. Control thread; muted() from any thread.
    void setMuted(bool on) { mute.store(on, std::memory_order_relaxed); }
    bool muted() const { return mute.load(std::memory_order_relaxed); }
    // A take into the output: samples (mono 16-bit at sampleRate, 8000..192000) are converted to
    // the prepared rate here, on a control thread (under the lock), and then mixed over the voice from the next
    // block on, the sum going through the soft limiter (so the mix never clips); a take already
    // playing gives way to the new one. False (nothing changes) before prepare(), for an empty
    // take or a rate out of range, or when memory could not be had.
    bool playTake(const std::int16_t* samples, std::int32_t count, std::int32_t sampleRate);
    // Ends the take playing, if any, from the next block on. Control thread. As with a switch of
    // effects, a take let go by the real-time thread (ended, stopped or replaced) must have been
    // freed by collect() before the next stop or new take is taken there.
    void stopTake();
    // Whether a take is being mixed in (from when the real-time thread took it to its last
    // sample). Any thread.
    bool takePlaying() const { return takeOn.load(std::memory_order_relaxed); }

    // The whole chain of effect fx at the graph's rate tuned by voice, owned by the caller; null
    // when fx cannot be live or does not take voice. Check ready() before use.
    static LiveChain* createChain(std::int32_t fx, std::int32_t rate, const FxVoice& voice);
    static LiveChain* createChain(std::int32_t fx, std::int32_t rate) { return createChain(fx, rate, FxVoice{}); }

private:
    static constexpr std::int32_t BLOCK = 256; // frames per pass of process()

    void releaseAll();
    // Under the lock, once prepared: makes the chain of effect fx tuned by voice and hands it to
    // the real-time thread; false (nothing handed over) when it could not be made.
    bool handOver(std::int32_t fx, const FxVoice& voice);
    void startSwitchIfPending() noexcept;
    void runSwitch(const float* in, float* out, std::int32_t n) noexcept;
    struct Take {
        float* samples; // at the prepared rate, owned
        std::int32_t count;
        std::int32_t pos; // real-time thread
    };
    static void freeTake(Take* t);
    // Real-time thread: takes a new take or a stop, and mixes the take into out.
    void takeTurn() noexcept;
    void mixTake(float* out, std::int32_t n) noexcept;

    // Control side, under the lock (current and latency also read by any thread).
    std::mutex control;
    std::atomic<std::int32_t> current;
    std::int32_t rate;
    bool prepared;
    std::atomic<double> latency;
    FxVoice tuning[FxTable::COUNT]; // setVoice's, per effect
    // Real-time thread once prepared.
    LiveChain* playing;  // the chain that is heard
    LiveChain* incoming; // the chain a switch fades in, or null
    std::int32_t warmLeft;
    std::int32_t fadePos;
    std::int32_t fadeLen;
    std::int32_t warmExtra; // WARM_MS in frames at the prepared rate
    double leak;            // the level sums' decay per sample (LEVEL_MS)
    double powOld, powNew, cross;
    float clean[BLOCK];
    float other[BLOCK];
    // Between the threads.
    std::atomic<LiveChain*> pending; // made by setEffect, not yet taken
    std::atomic<LiveChain*> retired; // let go by the real-time thread, not yet freed
    std::atomic<float> peak;
    std::atomic<bool> mute;
    // A take: made by playTake, taken by the real-time thread (take), and let go again through
    // retiredTake, which collect() frees.
    Take* take;
    std::atomic<Take*> pendingTake;
    std::atomic<Take*> retiredTake;
    std::atomic<bool> stopTakeAsked;
    std::atomic<bool> takeOn;
    static_assert(std::atomic<LiveChain*>::is_always_lock_free && std::atomic<float>::is_always_lock_free);
};
