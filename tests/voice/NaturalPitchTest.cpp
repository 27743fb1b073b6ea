// The Natural voice of High pitch and Low pitch keeps the formants: a synthetic vowel (a buzz
// through a fixed two-formant filter) comes out at the designed pitch with its formant peaks
// where they were, where the plain effect moves them with the pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/WavProc.h"
#include "voice/WpNaturalPitch.h"

namespace {

using voicetest::Samples;

constexpr double F0 = 140.0, F1 = 600.0, F2 = 1800.0;

// A buzz at F0 (every harmonic below 0.45 x rate and 8 kHz, all of one strength) through two resonators at F1
// and F2 (bandwidths 90 and 120 Hz), peaks at +-14000; 1.2 s.
std::vector<std::int32_t> vowel(std::int32_t rate) {
    const auto n = static_cast<std::int32_t>(1.2 * rate);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (std::int32_t h = 1; h * F0 < 0.45 * rate && h * F0 < 8000.0; ++h)
        for (std::int32_t i = 0; i < n; ++i) x[i] += std::sin(2.0 * M_PI * h * F0 * i / rate);
    for (auto [f, bw] : {std::pair{F1, 90.0}, std::pair{F2, 120.0}}) {
        const double r = std::exp(-M_PI * bw / rate), c = 2.0 * r * std::cos(2.0 * M_PI * f / rate);
        double y1 = 0.0, y2 = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            const double y = x[i] + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            x[i] = y;
        }
    }
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<std::int32_t> out(static_cast<size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<std::int32_t>(std::lround(x[i] / peak * 14000.0));
    return out;
}

// The amplitude of frequency f in x[from .. from + len) under a Hann window.
double amplitudeAt(const std::int32_t* x, std::int32_t from, std::int32_t len, double f, std::int32_t rate) {
    double re = 0.0, im = 0.0;
    for (std::int32_t i = 0; i < len; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / len);
        re += w * x[from + i] * std::cos(2.0 * M_PI * f * i / rate);
        im += w * x[from + i] * std::sin(2.0 * M_PI * f * i / rate);
    }
    return std::sqrt(re * re + im * im);
}

// The peak of the harmonic amplitudes of pitch f0 between lo and hi Hz: the strongest harmonic
// there, refined by a parabola through it and its neighbours in dB.
double formantPeak(const std::vector<double>& amps, double f0, double lo, double hi) {
    std::int32_t best = -1;
    for (std::int32_t k = 1; k + 1 < static_cast<std::int32_t>(amps.size()); ++k)
        if (k * f0 >= lo && k * f0 <= hi && (best < 0 || amps[k] > amps[best])) best = k;
    if (best < 1) return 0.0;
    const double a = 20 * std::log10(amps[best - 1] + 1e-9), b = 20 * std::log10(amps[best] + 1e-9),
                 c = 20 * std::log10(amps[best + 1] + 1e-9);
    const double d = a - 2 * b + c;
    return (best + (d < 0 ? 0.5 * (a - c) / d : 0.0)) * f0;
}

struct Measured {
    double f1, f2, harmonicToBetween; // the peaks, and harmonics against the gaps between them (dB)
};

Measured measure(const std::int32_t* x, std::int32_t len, double f0, std::int32_t rate) {
    const std::int32_t win = rate / 4, from = len / 2 - win / 2;
    std::vector<double> amps;
    for (std::int32_t k = 0; (k - 1) * f0 < 4000.0; ++k)
        amps.push_back(k == 0 ? 0.0 : amplitudeAt(x, from, win, k * f0, rate));
    double on = 0.0, off = 0.0;
    for (std::int32_t k = 1; k < static_cast<std::int32_t>(amps.size()); ++k) {
        on += amps[k] * amps[k];
        const double g = amplitudeAt(x, from, win, (k + 0.5) * f0, rate);
        off += g * g;
    }
    return {formantPeak(amps, f0, 300.0, 1300.0), formantPeak(amps, f0, 1300.0, 3900.0), 10 * std::log10(on / off)};
}

TEST(NaturalPitch, KeepsTheFormantsWhereThePlainEffectMovesThem) {
    struct Case {
        std::int32_t index;
        double factor;
    };
    for (std::int32_t rate : {16000, 48000}) {
        const std::vector<std::int32_t> in = vowel(rate);
        const auto n = static_cast<std::int32_t>(in.size());
        const Measured before = measure(in.data(), n, F0, rate);
        ASSERT_NEAR(before.f1, F1, 0.5 * F0); // read off the harmonics: within half of one
        ASSERT_NEAR(before.f2, F2, 0.5 * F0);
        for (const Case& c : {Case{FxTable::HIGH_PITCH, 1843.0 / 1024.0}, Case{FxTable::LOW_PITCH, 768.0 / 1024.0}}) {
            SCOPED_TRACE(testing::Message() << FxTable::key(c.index) << " at " << rate << " Hz");
            const double f0 = F0 * c.factor;
            std::unique_ptr<WavProc> plain(FxTable::createWavProc(c.index, false));
            std::unique_ptr<WavProc> natural(FxTable::createWavProc(c.index, true));
            Samples p(FxRun::run(*plain, in.data(), n, rate));
            Samples q(FxRun::run(*natural, in.data(), n, rate));
            ASSERT_TRUE(p && q);
            // The same length as the plain effect, no clipping.
            EXPECT_EQ(arrLen(q.get()), arrLen(p.get()));
            std::int32_t peak = 0;
            for (std::int32_t i = 0; i < arrLen(q.get()); ++i) peak = std::max(peak, std::abs(q.get()[i]));
            EXPECT_LE(peak, 32000);
            EXPECT_GT(peak, 4000);
            const Measured moved = measure(p.get(), arrLen(p.get()), f0, rate);
            const Measured kept = measure(q.get(), arrLen(q.get()), f0, rate);
            // Both at the designed pitch: the harmonics of f0 stand well above the gaps between.
            EXPECT_GT(moved.harmonicToBetween, 15.0);
            EXPECT_GT(kept.harmonicToBetween, 15.0);
            // The plain effect moves F1 and F2 with the pitch; the Natural voice keeps them within
            // a harmonic's reach (the peak is read off the harmonics).
            EXPECT_NEAR(moved.f1 / F1, c.factor, 0.12);
            EXPECT_NEAR(moved.f2 / F2, c.factor, 0.12);
            EXPECT_NEAR(kept.f1, F1, 0.5 * f0) << "F1 of the Natural voice";
            EXPECT_NEAR(kept.f2, F2, 0.5 * f0) << "F2 of the Natural voice";
        }
    }
}

TEST(NaturalPitch, OnlyThePitchEffectsHaveANaturalVoice) {
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(i, true));
        ASSERT_TRUE(fx);
        EXPECT_EQ(dynamic_cast<WpNaturalPitch*>(fx.get()) != nullptr, FxTable::hasNatural(i)) << FxTable::key(i);
    }
    EXPECT_TRUE(FxTable::hasNatural(FxTable::HIGH_PITCH) && FxTable::hasNatural(FxTable::LOW_PITCH));
}

} // namespace
