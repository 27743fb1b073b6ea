// The robot and intonation-flip vocoder: frame geometry and progress, short and silent
// recordings, repeatable noise with a fixed seed, and the pitch of the rebuilt voice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "VoiceTestUtil.h"
#include "fmk/Rnd.h"
#include "voice/Lpc.h"
#include "voice/WpRobot.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

namespace {

class WpRobotTest : public ::testing::Test {
protected:
};

// Runs the effect with a fixed seed; fails the test when a step is refused.
std::vector<std::int32_t> run(std::int32_t mode, const std::vector<std::int32_t>& in, std::int32_t seed = 7,
                              std::vector<std::int32_t>* progress = nullptr) {
    WpRobot fx(mode);
    fx.setSeed(seed);
    Samples s = makeSamples(in);
    Samples out = runEffect(fx, s.get(), progress);
    EXPECT_TRUE(out) << "mode " << mode << " length " << in.size();
    return out ? toVector(out.get()) : std::vector<std::int32_t>{};
}

// A strongly voiced train of short smooth pulses (a raised cosine of 9 samples, peak 30000)
// with the given period in samples.
std::vector<std::int32_t> pulseTrain(std::int32_t n, std::int32_t period) {
    std::vector<std::int32_t> v(n, 0);
    for (std::int32_t i = 0; i < n; i += period)
        for (std::int32_t j = 0; j < 9 && i + j < n; ++j)
            v[i + j] = static_cast<std::int32_t>(15000.0 * (1.0 - std::cos(2 * M_PI * (j + 1) / 10.0)));
    return v;
}

// Quiet white noise (no pitch strong enough to count as voiced).
std::vector<std::int32_t> hiss(std::int32_t n, std::int32_t amp = 1000) {
    std::vector<std::int32_t> v(n);
    std::uint32_t r = 99;
    for (std::int32_t i = 0; i < n; ++i) {
        r = r * 1664525u + 1013904223u;
        v[i] = static_cast<std::int32_t>((r >> 8) % (2 * amp + 1)) - amp;
    }
    return v;
}

// The lag in [lo, hi] with the largest normalised autocorrelation of v[from, to).
std::int32_t dominantLag(const std::vector<std::int32_t>& v, std::int32_t from, std::int32_t to, std::int32_t lo,
                         std::int32_t hi) {
    std::int32_t best = lo;
    double bestC = -2.0;
    for (std::int32_t lag = lo; lag <= hi; ++lag) {
        double s = 0, ea = 0, eb = 0;
        for (std::int32_t i = from; i + lag < to; ++i) {
            s += double(v[i]) * v[i + lag];
            ea += double(v[i]) * v[i];
            eb += double(v[i + lag]) * v[i + lag];
        }
        double c = ea > 0 && eb > 0 ? s / std::sqrt(ea * eb) : 0.0;
        if (c > bestC) {
            bestC = c;
            best = lag;
        }
    }
    return best;
}

TEST_F(WpRobotTest, ProgressAndFrameGeometry) {
    struct Case {
        std::int32_t length;
        std::vector<std::int32_t> progress;
    };
    const std::vector<Case> cases = {
        {1000, {85, 170, 256, 341, 426, 512, 597, 682, 768, 853, 938, 1024}},
        {160, {512, 1024}},
        {320, {256, 512, 768, 1024}},
        {479, {256, 512, 768, 1024}},
        // Shorter than one frame: no frame to analyse or rebuild, silence of the same length.
        {159, {512, 1024}},
        {1, {512, 1024}},
    };
    for (std::int32_t mode : {1, 2, 3}) {
        for (const Case& c : cases) {
            std::vector<std::int32_t> in = voicetest::tone(c.length);
            std::vector<std::int32_t> progress;
            std::vector<std::int32_t> out = run(mode, in, 7, &progress);
            EXPECT_EQ(progress, c.progress) << "mode " << mode << " length " << c.length;
            ASSERT_EQ(out.size(), in.size());
            std::int32_t whole = c.length / 160 * 160;
            for (std::int32_t i = whole; i < c.length; ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
            if (whole > 0) {
                EXPECT_TRUE(std::any_of(out.begin(), out.begin() + whole, [](std::int32_t x) { return x != 0; }));
            }
        }
    }
}

TEST_F(WpRobotTest, OutputStaysInSixteenBits) {
    // Loud, clipped input drives the synthesis filter hard; the output is clamped.
    std::vector<std::int32_t> in = voicetest::tone(8000);
    for (std::int32_t& x : in) x = std::clamp(x * 4, -32768, 32767);
    for (std::int32_t mode : {1, 2}) {
        std::vector<std::int32_t> out = run(mode, in);
        ASSERT_EQ(out.size(), in.size());
        for (std::int32_t x : out) ASSERT_TRUE(x >= -32768 && x <= 32767) << x;
    }
}

TEST_F(WpRobotTest, SilenceStaysSilent) {
    std::vector<std::int32_t> in(4000, 0);
    for (std::int32_t mode : {1, 2}) EXPECT_EQ(run(mode, in), in) << "mode " << mode;
}

TEST_F(WpRobotTest, SameSeedSameOutputDifferentSeedDifferentNoise) {
    std::vector<std::int32_t> in = voicetest::tone(4800);
    for (std::int32_t mode : {1, 2}) {
        std::vector<std::int32_t> a = run(mode, in, 1);
        EXPECT_EQ(run(mode, in, 1), a) << "mode " << mode;
        EXPECT_NE(run(mode, in, 2), a) << "mode " << mode;
    }
}

TEST_F(WpRobotTest, ReusedInstanceStartsEveryRunAfresh) {
    // One instance, runs on different recordings in between: the same input and seed give
    // the same output again (Lpc's stream state and the per-run state are reset).
    std::vector<std::int32_t> a = voicetest::tone(3200, 1);
    std::vector<std::int32_t> b = pulseTrain(2000, 57);
    WpRobot fx(2);
    fx.setSeed(42);
    Samples sa = makeSamples(a), sb = makeSamples(b);
    Samples first = runEffect(fx, sa.get());
    Samples other = runEffect(fx, sb.get());
    Samples again = runEffect(fx, sa.get());
    ASSERT_TRUE(first && other && again);
    EXPECT_EQ(toVector(again.get()), toVector(first.get()));
    EXPECT_EQ(toVector(first.get()), run(2, a, 42));

    // A step after the end is refused: the effect is idle, without output, and runs again.
    fx.init(sa.get(), 8000);
    std::int32_t p = 0;
    while (p >= 0 && p < 1024) p = fx.process();
    ASSERT_EQ(p, 1024);
    EXPECT_EQ(fx.process(), -1);
    EXPECT_EQ(fx.getLastProgress(), -1);
    Samples none(fx.getResult());
    EXPECT_FALSE(none);

    // Cleaning up halfway through a run and starting again gives the same output as well.
    fx.init(sa.get(), 8000);
    for (int i = 0; i < 25; ++i) ASSERT_GT(fx.process(), 0);
    fx.cleanUp();
    Samples third = runEffect(fx, sa.get());
    ASSERT_TRUE(third);
    EXPECT_EQ(toVector(third.get()), toVector(first.get()));
}

TEST_F(WpRobotTest, UnvoicedRecordingIsRebuiltFromNoiseInEveryMode) {
    // With every frame unvoiced the pulse train has weight 0, so the mode makes no difference.
    std::vector<std::int32_t> in = hiss(3200);
    std::vector<std::int32_t> robot = run(1, in, 5);
    EXPECT_TRUE(std::any_of(robot.begin(), robot.end(), [](std::int32_t x) { return x != 0; }));
    EXPECT_EQ(run(2, in, 5), robot);
    EXPECT_EQ(run(3, in, 5), robot);
}

TEST_F(WpRobotTest, RobotIsAMonotoneOfNinetySamples) {
    // Whatever the input pitch, the voiced output repeats every 90 samples.
    for (std::int32_t period : {40, 64, 75}) {
        std::vector<std::int32_t> in = pulseTrain(8000, period);
        std::vector<std::int32_t> out = run(1, in);
        EXPECT_EQ(dominantLag(out, 800, 8000, 60, 120), 90) << "input period " << period;
        // The analysed pitch is resynthesised in another mode.
        EXPECT_EQ(dominantLag(run(3, in), 800, 8000, 30, 85), period) << "input period " << period;
    }
}

TEST_F(WpRobotTest, IntonationFlipMirrorsThePitchAroundTheMean) {
    // Half a second at period 80 then half a second at period 40 (25 frames each): the mean
    // is m = (60 + 25 x 80 + 25 x 40) / 50 = 61.2, so the low half comes out at m^2 / 80 = 47
    // and the high half at m^2 / 40 = 94: high and low change places.
    std::vector<std::int32_t> in = pulseTrain(4000, 80);
    std::vector<std::int32_t> high = pulseTrain(4000, 40);
    in.insert(in.end(), high.begin(), high.end());
    std::vector<std::int32_t> out = run(2, in);
    EXPECT_EQ(dominantLag(out, 480, 4000, 30, 70), WpRobot::flippedPeriod(61.2f, 80));
    EXPECT_EQ(dominantLag(out, 4480, 8000, 70, 120), WpRobot::flippedPeriod(61.2f, 40));
}

TEST(WpRobotNoise, IsTheGeneratorsDrawFromMinus20000To20000) {
    // The synthesis folds the range of rnd->nextInt(-20000, 20000) into a constant; both
    // must give the same numbers.
    Rnd a(99), b(99);
    for (int i = 0; i < 100000; ++i) {
        std::int32_t want = a.nextInt(-20000, 20000);
        ASSERT_EQ(static_cast<std::int32_t>((static_cast<std::uint32_t>(b.nextInt()) & 0x7FFFFFFFu) % 40001u) - 20000,
                  want);
    }
}

TEST(WpRobotPeriod, FlippedPeriod) {
    struct Case {
        float m;
        std::int32_t ip;
        std::int32_t want;
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {50.0f, 50, 50},       // the mean itself
        {61.2f, 61, 61},       // m^2 / ip = 61.40 -> 61
        {50.0f, 25, 100},      // half the mean: twice the mean
        {50.0f, 100, 25},      // twice the mean: half
        {61.2f, 80, 47},       // 46.82 -> 47
        {61.2f, 40, 94},       // 93.64 -> 94
        {50.0f, 0, INT32_MAX}, // no interpolated period (the glide from the first frame)
        {inf, 50, INT32_MAX},  // no voiced frame, no mean
        {60.0f, 1, 3600},      // m^2
        {1e30f, 1, INT32_MAX}, // far beyond 32 bits: saturates
    };
    for (const Case& c : cases) EXPECT_EQ(WpRobot::flippedPeriod(c.m, c.ip), c.want) << c.m << " " << c.ip;
}

TEST_F(WpRobotTest, OutputIsFixedForAFixedSeed) {
    // The output is specified to the sample; these sums pin it so that a change of
    // arithmetic or evaluation order (or of the compiler's treatment of it) shows up.
    // The same values come out of the optimised and the sanitizer (unoptimised) builds.
    struct Case {
        std::int32_t mode;
        std::uint64_t hash;
    };
    std::vector<std::int32_t> in = voicetest::tone(16000, 3);
    for (const Case& c : {Case{1, 10085434346970751417ull}, Case{2, 4768610232537661512ull}}) {
        std::vector<std::int32_t> out = run(c.mode, in, 1234);
        std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the 32-bit samples
        for (std::int32_t x : out) hash = (hash ^ static_cast<std::uint32_t>(x)) * 1099511628211ull;
        EXPECT_EQ(hash, c.hash) << "mode " << c.mode;
    }
}

} // namespace
