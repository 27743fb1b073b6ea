/*
 * Drives an effect from init through repeated process calls to its result, with a bound on the
 * steps so that a stalled effect cannot loop forever.
 */
#include "FxRun.h"

#include "WavProc.h"
#include "fmk/GnoArray.h"

// Grows with the input: 160000 samples allow 10000 steps plus PROGRESS_DONE + 1.
std::int64_t FxRun::maxSteps(std::int32_t n) { return (n > 0 ? n / 16 : 0) + WavProc::PROGRESS_DONE + 1; }

std::int32_t* FxRun::run(WavProc& fx, std::int32_t* input, std::int32_t srate, Progress progress, void* ctx) {
    return run(fx, input, arrLen(input), srate, progress, ctx);
}

std::int32_t* FxRun::run(WavProc& fx, const std::int32_t* input, std::int32_t n, std::int32_t srate, Progress progress,
                         void* ctx) {
    fx.init(input, n, srate);
    const std::int64_t bound = maxSteps(n);
    for (std::int64_t step = 0; step < bound; ++step) {
        std::int32_t p = fx.process();
        // Reported before the checks, so the callback also sees the failing or final value.
        if (progress) progress(ctx, p);
        if (p < 0) return nullptr;
        if (p == WavProc::PROGRESS_DONE) return fx.getResult();
    }
    fx.cleanUp(); // stalled
    return nullptr;
}
