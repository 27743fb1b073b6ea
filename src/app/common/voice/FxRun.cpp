/*
 * Drives an effect through a bounded loop of process() calls; the public variants differ only in
 * how they hand over the input before finish() takes over.
 */
#include "FxRun.h"

#include "WavProc.h"
#include "fmk/GnoArray.h"

// For 1600 samples this is 100 + 1024 + 1 = 1125 steps; zero or negative n leaves 1025.
std::int64_t FxRun::maxSteps(std::int32_t n) { return (n > 0 ? n / 16 : 0) + WavProc::PROGRESS_DONE + 1; }

std::int32_t* FxRun::run(WavProc& fx, std::int32_t* input, std::int32_t srate, Progress progress, void* ctx) {
    return run(fx, input, arrLen(input), srate, progress, ctx);
}

namespace {

// The steps of a run over n input samples that init has started, and its result.
std::int32_t* finish(WavProc& fx, std::int32_t n, FxRun::Progress progress, void* ctx) {
    const std::int64_t bound = FxRun::maxSteps(n);
    for (std::int64_t step = 0; step < bound; ++step) {
        std::int32_t p = fx.process();
        if (progress) progress(ctx, p);
        if (p < 0) return nullptr;
        if (p == WavProc::PROGRESS_DONE) return fx.getResult();
    }
    fx.cleanUp(); // stalled
    return nullptr;
}

} // namespace

std::int32_t* FxRun::run(WavProc& fx, const std::int32_t* input, std::int32_t n, std::int32_t srate, Progress progress,
                         void* ctx) {
    fx.init(input, n, srate);
    return finish(fx, n, progress, ctx);
}

std::int32_t* FxRun::runOwned(WavProc& fx, std::int32_t* input, std::int32_t srate, Progress progress, void* ctx) {
    // Read first, because the effect owns the array after initOwned() and may release it.
    const std::int32_t n = arrLen(input);
    fx.initOwned(input, srate);
    return finish(fx, n, progress, ctx);
}
