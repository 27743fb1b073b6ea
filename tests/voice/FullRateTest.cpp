// Every effect at the rates a run can have (8000, 16000, 44100, 48000 Hz): the designed length,
// the designed pitch (measured by autocorrelation on a buzz) and no clipping. At 8000 Hz the
// effects are the classic ones, pinned to the bit by their own tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/Resampler.h"
#include "voice/WavProc.h"

namespace {

using voicetest::Samples;

constexpr double F0 = 150.0;

// A buzz at f0: every harmonic h below 0.45 x rate (and below 7 kHz) at strength 1 / h (a
// band-limited sawtooth), peaks at +-12000; 1.5 s.
std::vector<std::int32_t> buzz(std::int32_t rate, double f0 = F0, double seconds = 1.5) {
    const auto n = static_cast<std::int32_t>(seconds * rate);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    const double top = std::min(0.45 * rate, 7000.0);
    for (std::int32_t h = 1; h * f0 < top; ++h)
        for (std::int32_t i = 0; i < n; ++i) x[i] += std::sin(2.0 * M_PI * h * f0 * i / rate) / h;
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<std::int32_t> out(static_cast<size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<std::int32_t>(std::lround(x[i] / peak * 12000.0));
    return out;
}

// The fundamental of x[from .. to) by normalised autocorrelation over 50..600 Hz: the shortest
// lag whose peak comes within 20 % of the highest (a period that is no whole number of samples
// peaks lower than its multiples), refined by a parabola through its
// neighbours. 0 for silence.
double pitchOf(const std::int32_t* x, std::int32_t from, std::int32_t to, std::int32_t rate) {
    const std::int32_t lo = rate / 600, hi = rate / 50;
    const std::int32_t n = to - from - hi;
    if (n <= 0) return 0.0;
    std::vector<double> r(static_cast<size_t>(hi + 2), 0.0);
    double e0 = 0.0;
    for (std::int32_t i = 0; i < n; ++i) e0 += static_cast<double>(x[from + i]) * x[from + i];
    if (e0 <= 0.0) return 0.0;
    for (std::int32_t lag = lo - 1; lag <= hi + 1; ++lag) {
        double s = 0.0, e1 = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            s += static_cast<double>(x[from + i]) * x[from + i + lag];
            e1 += static_cast<double>(x[from + i + lag]) * x[from + i + lag];
        }
        r[lag] = e1 > 0.0 ? s / std::sqrt(e0 * e1) : 0.0;
    }
    double best = 0.0;
    for (std::int32_t lag = lo; lag <= hi; ++lag) best = std::max(best, r[lag]);
    for (std::int32_t lag = lo; lag <= hi; ++lag) {
        if (r[lag] >= 0.8 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double d = a - 2.0 * b + c;
            const double shift = d != 0.0 ? 0.5 * (a - c) / d : 0.0;
            return rate / (lag + shift);
        }
    }
    return 0.0;
}

struct Design {
    std::int32_t index;
    double pitch;    // output f0 / input f0 (0: a fixed output f0, robot)
    double minPitch; // a contour's range instead (Drunk), else 0
    double maxPitch;
    double timeFactor; // output length / input length
};

// The designed factors: High pitch 1843 / 1024, Low pitch 768 / 1024, Fast talker half the
// time, Drunk twice the time with a contour between 880 / 1024 and 1080 / 1024, Robot a
// monotone of 11.25 ms, Intonation flip a steady pitch mirrored onto itself.
const Design DESIGNS[] = {
    {FxTable::NO_EFFECT, 1.0, 0, 0, 1.0},
    {FxTable::ROBOT, 0.0, 0, 0, 1.0},
    {FxTable::BACKWARDS, 1.0, 0, 0, 1.0},
    {FxTable::HIGH_PITCH, 1843.0 / 1024.0, 0, 0, 1.0},
    {FxTable::LOW_PITCH, 768.0 / 1024.0, 0, 0, 1.0},
    {FxTable::FAST_TALKER, 1.0, 0, 0, 0.5},
    {FxTable::DRUNK, 0.0, 880.0 / 1024.0, 1080.0 / 1024.0, 2.0},
    {FxTable::INTONATION_FLIP, 1.0, 0, 0, 1.0},
};

const std::int32_t RATES[] = {8000, 16000, 44100, 48000};

Samples runAt(std::int32_t index, const std::vector<std::int32_t>& in, std::int32_t rate) {
    std::unique_ptr<WavProc> fx(FxTable::createWavProc(index));
    fx->setSeed(7);
    return Samples(FxRun::run(*fx, in.data(), static_cast<std::int32_t>(in.size()), rate));
}

TEST(FullRate, EveryEffectKeepsItsDesignAtEveryRate) {
    for (std::int32_t rate : RATES) {
        const std::vector<std::int32_t> in = buzz(rate);
        const auto n = static_cast<std::int32_t>(in.size());
        for (const Design& d : DESIGNS) {
            SCOPED_TRACE(testing::Message() << FxTable::key(d.index) << " at " << rate << " Hz");
            Samples out = runAt(d.index, in, rate);
            ASSERT_TRUE(out);
            const std::int32_t len = arrLen(out.get());
            // Length: the input's times the time factor, short of at most one grain spacing (the
            // last grain marks the end) and longer by at most a fade and a search: 35 ms at the
            // time factor.
            const double want = n * d.timeFactor;
            EXPECT_GE(len, want - 0.035 * rate * d.timeFactor);
            EXPECT_LE(len, want + 0.035 * rate * std::max(1.0, d.timeFactor));
            // No clipping, and sound.
            std::int32_t peak = 0, clipped = 0;
            for (std::int32_t i = 0; i < len; ++i) {
                const std::int32_t v = out.get()[i];
                peak = std::max(peak, v < 0 ? -v : v);
                if (v >= 32767 || v <= -32767) clipped += 1;
            }
            EXPECT_EQ(clipped, 0);
            EXPECT_GT(peak, 2000);
            // The pitch, away from the ends.
            if (d.minPitch > 0.0) {
                // A contour: measured over windows of 100 ms, every one within its range (2 %).
                std::int32_t lowest = INT32_MAX, highest = 0;
                for (std::int32_t a = len / 8; a + rate / 10 < len * 7 / 8; a += rate / 10) {
                    const double f = pitchOf(out.get(), a, a + rate / 10, rate);
                    EXPECT_GE(f, F0 * d.minPitch * 0.98) << "window at " << a;
                    EXPECT_LE(f, F0 * d.maxPitch * 1.02) << "window at " << a;
                    lowest = std::min(lowest, static_cast<std::int32_t>(f));
                    highest = std::max(highest, static_cast<std::int32_t>(f));
                }
                EXPECT_GT(highest - lowest, 3) << "the contour moves";
            } else {
                const double want = d.pitch > 0.0 ? F0 * d.pitch : 8000.0 / 90.0;
                const double f = pitchOf(out.get(), len / 4, len * 3 / 4, rate);
                // Intonation flip mirrors around the mean period, whose sum starts from 7.5 ms:
                // a steady pitch comes out a few per cent lower, at every rate alike.
                EXPECT_NEAR(f, want, want * (d.index == FxTable::INTONATION_FLIP ? 0.04 : 0.015));
            }
        }
    }
}

// No effect and Backwards are exactly their design at every rate: the input, and the input
// reversed.
TEST(FullRate, NoEffectAndBackwardsAreExactAtEveryRate) {
    for (std::int32_t rate : RATES) {
        const std::vector<std::int32_t> in = voicetest::pattern(rate / 2 + 3);
        Samples same = runAt(FxTable::NO_EFFECT, in, rate);
        Samples back = runAt(FxTable::BACKWARDS, in, rate);
        ASSERT_TRUE(same && back);
        EXPECT_EQ(voicetest::toVector(same.get()), in) << rate;
        EXPECT_EQ(voicetest::toVector(back.get()), std::vector<std::int32_t>(in.rbegin(), in.rend())) << rate;
    }
}

// A recording longer than 32-bit grain positions reach at 48000 Hz (2^21 samples, 43.7 s; the
// command-line tool takes two minutes): every grain is pasted, to the end.
TEST(FullRate, LongRecordingsAtHighRates) {
    const std::int32_t rate = 48000;
    std::vector<std::int32_t> in = buzz(rate, F0, 1.0);
    std::vector<std::int32_t> longIn;
    longIn.reserve(static_cast<size_t>(rate) * 46);
    while (longIn.size() < static_cast<size_t>(rate) * 46) longIn.insert(longIn.end(), in.begin(), in.end());
    for (std::int32_t index : {FxTable::HIGH_PITCH, FxTable::DRUNK}) {
        Samples out = runAt(index, longIn, rate);
        ASSERT_TRUE(out) << index;
        const std::int32_t len = arrLen(out.get());
        // The last second has sound at the designed pitch.
        const double f = pitchOf(out.get(), len - 2 * rate, len - rate, rate);
        if (index == FxTable::HIGH_PITCH)
            EXPECT_NEAR(f, F0 * 1843.0 / 1024.0, 3.0);
        else
            EXPECT_GT(f, 120.0);
    }
}

// The resampler lines a buffer up with itself: down and up again, a tone well inside the lower
// band comes back sample for sample (within a small error), and its length is the input's.
TEST(FullRate, ResamplerIsTimeAligned) {
    for (std::int32_t rate : {44100, 48000}) {
        const std::int32_t n = rate / 2;
        std::vector<float> x(static_cast<size_t>(n));
        for (std::int32_t i = 0; i < n; ++i)
            x[i] = static_cast<float>(10000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        const std::int32_t m = Resampler::lengthAt(n, rate, 16000);
        EXPECT_EQ(m, (n * 16000 + rate - 1) / rate);
        std::vector<float> down(static_cast<size_t>(m)), back(static_cast<size_t>(n));
        ASSERT_TRUE(Resampler::run(x.data(), n, rate, down.data(), m, 16000));
        ASSERT_TRUE(Resampler::run(down.data(), m, 16000, back.data(), n, rate));
        double worst = 0.0;
        for (std::int32_t i = rate / 20; i < n - rate / 20; ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(back[i] - x[i])));
        EXPECT_LT(worst, 50.0) << rate;
    }
    float one = 1.0f, out = 0.0f;
    EXPECT_FALSE(Resampler::run(&one, 1, 0, &out, 1, 16000));
}

} // namespace
