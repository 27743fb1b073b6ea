// Each effect's whole run (init, every step, getResult) on 20 s of 8 kHz speech, as the
// processing screen runs it, and the microphone post-processing on the same recording.
//   build/bench/bench/voice/bench_voice [--speech FILE.wav] [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AudioFiles.h"
#include "fmk/GnoArray.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/WavProc.h"
#include "voice/WpMicPostProc.h"

namespace {

std::string speechPath = BENCH_SPEECH;
// Benchmark functions receive only the State, so main hands them both arrays through these
// globals, set before the benchmarks run and freed after.
std::int32_t* raw = nullptr;     // the recording as loaded
std::int32_t* cleaned = nullptr; // after the post-processing: what the effects get

// One whole run (FxRun), counting its steps into steps.
std::int32_t* runOnce(WavProc& fx, std::int32_t* in, std::int64_t& steps) {
    // The lambda captures nothing so that it can pass as a plain callback; the counter travels
    // through ctx. It is never reset here, so steps adds up over repeated calls.
    return FxRun::run(
        fx, in, 8000, [](void* ctx, std::int32_t) { ++*static_cast<std::int64_t*>(ctx); }, &steps);
}

void BM_Effect(benchmark::State& state) {
    std::int32_t index = static_cast<std::int32_t>(state.range(0));
    std::unique_ptr<WavProc> fx(FxTable::createWavProc(index));
    fx->setSeed(1);
    std::int64_t steps = 0, runs = 0;
    for (auto _ : state) {
        std::int32_t* out = runOnce(*fx, cleaned, steps);
        benchmark::DoNotOptimize(out);
        // The caller owns the array a run returns. Freeing it inside the loop keeps memory level
        // over many iterations, and its cost is part of the measured time.
        deleteArrFunc(out);
        ++runs;
    }
    state.SetLabel(FxTable::key(index));
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(runs);
    // kIsRate divides by the elapsed time: 10 runs of 20 s done in 4 s give 200 / 4 = 50.
    state.counters["x_realtime"] = benchmark::Counter(20.0 * static_cast<double>(runs), benchmark::Counter::kIsRate);
}

void BM_PostProcessing(benchmark::State& state) {
    WpMicPostProc fx;
    std::int64_t steps = 0, runs = 0;
    for (auto _ : state) {
        std::int32_t* out = runOnce(fx, raw, steps);
        benchmark::DoNotOptimize(out);
        deleteArrFunc(out);
        ++runs;
    }
    state.counters["x_realtime"] = benchmark::Counter(20.0 * static_cast<double>(runs), benchmark::Counter::kIsRate);
}

} // namespace

// DenseRange includes both ends, hence COUNT - 1.
BENCHMARK(BM_Effect)->DenseRange(0, FxTable::COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessing)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A trailing --speech without a value is not matched and stays in argv for the
    // unrecognized-argument check below.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--speech") == 0) {
            speechPath = argv[i + 1];
            // Closes the gap of two and moves the terminating null along: with argc 4 and i 1,
            // argv[3] goes to 1 and the null at 4 to 2.
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    ArrPtr<std::int32_t> samples;
    std::string why;
    if (!AudioFiles::load(speechPath, samples, why)) {
        std::fprintf(stderr, "bench_voice: %s: %s\n", speechPath.c_str(), why.c_str());
        return 1;
    }
    raw = samples.release();
    WpMicPostProc post;
    std::int64_t steps = 0;
    // Made once, outside any timed loop, so BM_Effect measures the effect alone.
    cleaned = runOnce(post, raw, steps);
    if (!cleaned) {
        std::fprintf(stderr, "bench_voice: the post-processing failed\n");
        return 1;
    }
    benchmark::AddCustomContext("speech", speechPath + " (" + std::to_string(arrLen(raw)) + " samples)");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deleteArrFunc(raw);
    deleteArrFunc(cleaned);
    return 0;
}
