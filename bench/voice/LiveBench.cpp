// CPU of each live effect as the live session runs it: LiveVoice at 48000 Hz, blocks of 256
// frames (the default quantum) of speech.
//   build/bench/bench/voice/bench_live [benchmark options]
// core_pct is the share of one core the effect needs in real time (time per block over the
// block's 5.33 ms); max_us the longest block seen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

namespace {

constexpr std::int32_t RATE = 48000;
constexpr std::int32_t BLOCK = 256;

// The recorded test sentence at 48 kHz (linear interpolation from 16 kHz), looped.
std::vector<float> speech48k() {
    std::vector<float> s;
    std::FILE* f = std::fopen(BENCH_SPEECH16K, "rb");
    if (!f) return std::vector<float>(RATE, 0.0f);
    unsigned char b[2];
    while (std::fread(b, 1, 2, f) == 2)
        s.push_back(static_cast<float>(static_cast<std::int16_t>(b[0] | (b[1] << 8))) / 32768.0f);
    std::fclose(f);
    std::vector<float> y(s.size() * 3);
    for (size_t i = 0; i < y.size(); ++i) {
        size_t k = i / 3;
        float next = k + 1 < s.size() ? s[k + 1] : 0.0f;
        y[i] = s[k] + (next - s[k]) * static_cast<float>(i % 3) / 3.0f;
    }
    return y;
}

void BM_Live(benchmark::State& state) {
    static const std::vector<float> in = speech48k();
    const auto fx = static_cast<std::int32_t>(state.range(0));
    LiveVoice voice;
    voice.setEffect(fx);
    if (!voice.prepare(RATE, 8192)) {
        state.SkipWithError("prepare failed");
        return;
    }
    std::vector<float> out(BLOCK);
    size_t pos = 0;
    double longest = 0, total = 0;
    for (auto _ : state) {
        if (pos + BLOCK > in.size()) pos = 0;
        auto t0 = std::chrono::steady_clock::now();
        voice.process(in.data() + pos, out.data(), BLOCK);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        longest = std::max(longest, us);
        total += us;
        pos += BLOCK;
    }
    static const char* names[] = {"No effect", "Robot",       "Backwards", "High pitch",
                                  "Low pitch", "Fast talker", "Drunk",     "Intonation flip"};
    state.SetLabel(names[fx]);
    const double blockUs = 1e6 * BLOCK / RATE;
    state.counters["core_pct"] = 100.0 * total / (static_cast<double>(state.iterations()) * blockUs);
    state.counters["max_us"] = longest;
    state.counters["latency_ms"] = voice.latencyMs();
}

} // namespace

BENCHMARK(BM_Live)
    ->Arg(FxTable::NO_EFFECT)
    ->Arg(FxTable::ROBOT)
    ->Arg(FxTable::HIGH_PITCH)
    ->Arg(FxTable::LOW_PITCH)
    ->Arg(FxTable::DRUNK)
    ->Arg(FxTable::INTONATION_FLIP)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
