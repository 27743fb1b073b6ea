#pragma once
// LivePitchShift: the live High pitch, Low pitch and Drunk, a streaming granular pitch shifter.
//
// Algorithm (the offline GranularSynth's, on a stream): every STEP_MS a grain is made from the
// most recent input, resampled by the pitch factor with linear interpolation, so that it spans
// STEP_MS + FADE_MS + SEARCH_MS of output. It is aligned against the output already made by the
// offset (0 .. SEARCH_MS) with the smallest sum of absolute differences over the fade (the
// first one on ties), which keeps the pitch periods of consecutive grains in step; then it
// cross-fades linearly over FADE_MS into that output and is copied on up to where the next
// grain's fade starts. The grain's source span ends just before the newest input sample, so a
// raised pitch (which reads more input than it gives) lags more than a lowered one. The latency
// reported is that of an onset after silence (where the grain that meets it is aligned at offset
// 0): srcLen - (factor - 1) x (STEP_MS + FADE_MS - STEP_MS / (2 factor)), srcLen being the
// grain's source span (Drunk at the middle of its wander). A burst's end comes out earlier than
// that (the last grain aligns on the silence after it), so its envelope is shortened.
//
// Fixed factors are in 1/1024, rounded from the effect table's pitch factors as the offline
// effect rounds them (stretchOf: x 1.8 is 1843 for High pitch, x 0.75 is 768 for Low pitch).
// Drunk keeps the offline pitch contour without the tempo change: every 31.25 ms (a grain of
// the offline effect) the target factor is, with one chance in eleven, drawn anew from
// 880 .. 1080, the grains take the contour's value and the contour moves 100/256 of the way
// to the target; the generator is Rnd() with its
// fixed seed, so every stream wanders the same way. Each grain takes the factor of its time.
//
// The stream starts from silence. process() allocates nothing and takes no lock; in and out may
// be the same buffer.

#include <cstdint>

#include "LiveFx.h"

class Rnd;

class LivePitchShift final : public LiveFx {
public:
    static constexpr double STEP_MS = 10.0;
    static constexpr double FADE_MS = 5.0;
    static constexpr double SEARCH_MS = 12.5;
    // A pitch factor in 1/1024, rounded as the offline pitch effect rounds it.
    static constexpr std::int32_t stretchOf(float pitch) {
        return static_cast<std::int32_t>(static_cast<double>(1024.0f * pitch) + 0.5);
    }
    // Drunk's contour.
    static constexpr double WANDER_MS = 31.25;
    static constexpr std::int32_t WANDER_LO = 880;
    static constexpr std::int32_t WANDER_HI = 1080;

    // A shifter at rate (samples per second) by the fixed factor stretch / 1024 (512..2048).
    LivePitchShift(std::int32_t rate, std::int32_t stretch);
    // Drunk's wandering shifter at rate.
    static LivePitchShift* wandering(std::int32_t rate);
    ~LivePitchShift() override;
    LivePitchShift(const LivePitchShift&) = delete;
    LivePitchShift& operator=(const LivePitchShift&) = delete;

    bool ready() const override { return ok; }
    void process(const float* in, float* out, std::int32_t n) noexcept override;
    double latencySamples() const override;

private:
    LivePitchShift(std::int32_t rate, std::int32_t stretch, bool wander);
    void pasteGrain() noexcept;
    std::int32_t srcSpan(std::int32_t factor) const { return ((len * factor) >> 10) + 2; }

    std::int32_t step, fade, search, len; // in samples
    std::int32_t stretch;                 // the factor of the next grain, 1/1024
    float* hist;                          // the last input samples, circular
    std::uint32_t histMask;
    float* acc; // the output from now on, circular
    std::uint32_t accMask;
    float* grain;       // the grain being pasted, len samples
    std::uint32_t now;  // samples taken in so far (wrapping)
    std::int32_t phase; // samples since the last grain
    bool first;         // no grain pasted yet: no alignment
    // Drunk.
    Rnd* rnd;
    std::int32_t target;
    std::int32_t contour; // the factor the next move of the contour starts from
    double wanderClock;   // ms since the contour last moved
    double grainMs;
    bool ok;
};
