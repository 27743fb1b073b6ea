// CPU and lag of the live Natural voice (LiveNaturalPitch) on its own, at the graph's rates:
// speech in blocks of 128 and 256 frames.
//   build/bench/bench/quality/bench_live_natural [benchmark options]
// core_pct is the share of one core the effect needs in real time (time per block over the
// block's duration); max_us the longest block seen; latency_ms what the effect reports;
// onset_ms the median lag of the output's onsets behind the input's on noise bursts (where a
// burst's envelope, in 0.25 ms steps, first reaches a quarter of its peak).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "voice/LiveNaturalPitch.h"

namespace {

// The recorded test sentence at rate (linear interpolation from 16 kHz).
std::vector<float> speech(std::int32_t rate) {
    std::vector<float> s;
    std::FILE* f = std::fopen(BENCH_SPEECH16K, "rb");
    if (!f) return std::vector<float>(static_cast<size_t>(rate), 0.0f);
    unsigned char b[2];
    while (std::fread(b, 1, 2, f) == 2)
        s.push_back(static_cast<float>(static_cast<std::int16_t>(b[0] | (b[1] << 8))) / 32768.0f);
    std::fclose(f);
    std::vector<float> y(s.size() * static_cast<size_t>(rate) / 16000);
    for (size_t i = 0; i < y.size(); ++i) {
        const double at = static_cast<double>(i) * 16000.0 / rate;
        const auto k = static_cast<size_t>(at);
        const float next = k + 1 < s.size() ? s[k + 1] : 0.0f;
        y[i] = s[k] + (next - s[k]) * static_cast<float>(at - k);
    }
    return y;
}

double onsetLagMs(std::int32_t rate, double factor) {
    std::vector<float> in(static_cast<size_t>(4 * rate), 0.0f);
    std::vector<size_t> starts;
    std::uint32_t seed = 5;
    for (size_t at = rate / 10; at + rate / 10 < in.size();) {
        seed = seed * 1664525u + 1013904223u;
        const auto len = static_cast<size_t>((30 + (seed >> 8) % 31) * rate / 1000);
        starts.push_back(at);
        for (size_t i = 0; i < len; ++i) {
            seed = seed * 1664525u + 1013904223u;
            in[at + i] = 0.4f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
        at += len + static_cast<size_t>((80 + (seed >> 12) % 121) * rate / 1000);
    }
    LiveNaturalPitch fx(rate, factor);
    std::vector<float> out(in.size());
    fx.process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    const auto step = static_cast<size_t>(rate / 4000);
    auto onset = [&](const std::vector<float>& x, size_t from) {
        const size_t blocks = static_cast<size_t>(rate) * 80 / 1000 / step;
        std::vector<double> e(blocks, 0.0);
        double peak = 0.0;
        for (size_t b = 0; b < blocks; ++b) {
            for (size_t k = 0; k < step && from + b * step + k < x.size(); ++k)
                e[b] += std::fabs(x[from + b * step + k]);
            peak = std::max(peak, e[b]);
        }
        size_t b = 0;
        while (b + 1 < blocks && e[b] < 0.25 * peak) ++b;
        return static_cast<double>(b * step);
    };
    std::vector<double> lags;
    for (size_t s : starts) {
        const size_t from = s + static_cast<size_t>(fx.latencySamples()) - static_cast<size_t>(rate / 100);
        lags.push_back((from + onset(out, from) - (s + onset(in, s))) * 1000.0 / rate);
    }
    std::sort(lags.begin(), lags.end());
    return lags[lags.size() / 2];
}

void BM_LiveNatural(benchmark::State& state) {
    const auto rate = static_cast<std::int32_t>(state.range(0));
    const double factor = state.range(1) / 1024.0;
    const auto block = static_cast<std::int32_t>(state.range(2));
    const std::vector<float> in = speech(rate);
    LiveNaturalPitch fx(rate, factor);
    if (!fx.ready() || in.size() < static_cast<size_t>(block)) {
        state.SkipWithError("not ready");
        return;
    }
    std::vector<float> out(static_cast<size_t>(block));
    size_t pos = 0;
    double longest = 0, total = 0;
    for (auto _ : state) {
        if (pos + block > in.size()) pos = 0;
        const auto t0 = std::chrono::steady_clock::now();
        fx.process(in.data() + pos, out.data(), block);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        longest = std::max(longest, us);
        total += us;
        pos += block;
    }
    const double blockUs = 1e6 * block / rate;
    state.counters["core_pct"] = 100.0 * total / (static_cast<double>(state.iterations()) * blockUs);
    state.counters["max_us"] = longest;
    state.counters["latency_ms"] = fx.latencySamples() * 1000.0 / rate;
    state.counters["onset_ms"] = onsetLagMs(rate, factor);
}

} // namespace

// rate, factor in 1/1024 (High pitch x 1843/1024, Low pitch x 768/1024), block.
BENCHMARK(BM_LiveNatural)
    ->Args({48000, 1843, 128})
    ->Args({48000, 768, 128})
    ->Args({48000, 1843, 256})
    ->Args({48000, 768, 256})
    ->Args({44100, 1843, 256})
    ->Args({44100, 768, 256})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
