#pragma once
// FxRun: runs an effect from start to end as the processing screen does (init, process()
// until 1024, getResult()), in one call. Used by parlomat-fx, the tests and the benchmarks.
//
// A run fails, and hands out nothing, when init refuses it (a buffer could not be
// allocated), when a step is refused, or when the effect stalls: a run over n input samples
// may take at most maxSteps(n) steps, after which the effect is cleaned up (idle again).

#include <cstdint>

class WavProc;

class FxRun {
public:
    // Receives every value process() returns, in order (-1 for a refused step).
    using Progress = void (*)(void* ctx, std::int32_t value);

    // The step bound of a run over n input samples. The longest runs take one step per 80
    // input samples (the vocoder: one per frame of 160 samples in each of its two halves);
    // the bound allows one per 16 samples, plus one per progress value.
    static std::int64_t maxSteps(std::int32_t n);

    // The result of a whole run over input (a length-prefixed array, left unchanged) at
    // srate: a new array the caller owns, or null when the run failed. The effect is idle
    // afterwards either way.
    static std::int32_t* run(WavProc& fx, std::int32_t* input, std::int32_t srate, Progress progress = nullptr,
                             void* ctx = nullptr);
    // The same over the n plain values at input.
    static std::int32_t* run(WavProc& fx, const std::int32_t* input, std::int32_t n, std::int32_t srate,
                             Progress progress = nullptr, void* ctx = nullptr);
    // The same over input itself, which the run takes over (WavProc::initOwned): released by
    // the effect whatever the outcome, so the caller must not use it afterwards.
    static std::int32_t* runOwned(WavProc& fx, std::int32_t* input, std::int32_t srate, Progress progress = nullptr,
                                  void* ctx = nullptr);
};
