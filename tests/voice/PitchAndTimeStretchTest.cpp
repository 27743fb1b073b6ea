/*
 * Runs WpPitchAndTimeStretch on generated signals and checks its grain layout, progress values,
 * output length and samples. The tests drive it in two ways: step by step through init(),
 * process() until 1024 and getResult(), with a look at the GranularSynth in between, or in one go
 * through runEffect(). Expected values are worked out from step, pitch and time, measured on a
 * sine, or pinned as hashes. Several tests use one effect object twice to show that a finished or
 * abandoned run leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/WpMicPostProc.h"
#include "voice/WpPitchAndTimeStretch.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

namespace {

std::vector<std::int32_t> sine(std::int32_t n, double period) {
    std::vector<std::int32_t> v(n);
    for (std::int32_t i = 0; i < n; ++i) v[i] = static_cast<std::int32_t>(12000 * std::sin(2 * M_PI * i / period));
    return v;
}

// Upward zero crossings per sample over [from, to).
double crossingRate(const std::int32_t* a, std::int32_t from, std::int32_t to) {
    int c = 0;
    for (std::int32_t i = from + 1; i < to; ++i)
        if (a[i - 1] < 0 && a[i] >= 0) ++c;
    // A share per sample, so results of different lengths compare directly: a sine with period 80
    // gives about 1/80. The range must not be empty.
    return static_cast<double>(c) / (to - from);
}

} // namespace

TEST(PitchAndTimeStretch, FixedFactorRuns) {
    // The figures follow from the step of 200: grains are length / 200, so 8000 gives 40. Stretch
    // is the pitch in 1/1024, truncated: 1.8 * 1024 = 1843.2 becomes 1843. The second grain lands
    // at 200 * time, so 100 for "fast". The output ends 200 samples after the last grain's start:
    // 39 * 100 + 200 = 4100, or 4 * 400 + 200 = 1800 for "slow".
    struct Case {
        const char* name;
        float pitch, time;
        std::int32_t length, grains, stretch, outLength, secondDst;
    };
    for (const Case& c : std::vector<Case>{{"high", 1.8f, 1.0f, 1000, 5, 1843, 1000, 200},
                                           {"low", 0.75f, 1.0f, 1000, 5, 768, 1000, 200},
                                           {"fast", 1.0f, 0.5f, 8000, 40, 1024, 4100, 100},
                                           {"slow", 1.0f, 2.0f, 1000, 5, 1024, 1800, 400}}) {
        Samples in = makeSamples(voicetest::tone(c.length));
        WpPitchAndTimeStretch fx(200, 100, 100, c.pitch, c.time, 0);
        fx.init(in.get(), 8000);
        GranularSynth* gs = fx.getSynth();
        ASSERT_NE(gs, nullptr);
        ASSERT_EQ(gs->getNumGrains(), c.grains) << c.name;
        EXPECT_EQ(gs->getStretch()[c.grains - 1], c.stretch) << c.name;
        // Destination positions are in 1/1024 of a sample, hence the factor.
        EXPECT_EQ(gs->getDstPos()[1], c.secondDst * 1024) << c.name;
        std::vector<std::int32_t> progress;
        // One process() call handles one grain, and 1024 marks the end. The loop relies on that
        // exact value being reached.
        for (std::int32_t p = 0; p < 1024;) progress.push_back(p = fx.process());
        ASSERT_EQ(static_cast<std::int32_t>(progress.size()), c.grains) << c.name;
        for (std::int32_t i = 0; i < c.grains; ++i) EXPECT_EQ(progress[i], (i + 1) * 1024 / c.grains) << c.name;
        // The result now belongs to out, and the effect has let go of its synth, as the null check
        // below shows.
        Samples out(fx.getResult());
        EXPECT_EQ(arrLen(out.get()), c.outLength) << c.name;
        EXPECT_EQ(fx.getSynth(), nullptr);
    }
}

TEST(PitchAndTimeStretch, HighPitchProgressSequence) {
    Samples in = makeSamples(voicetest::tone(1000));
    WpPitchAndTimeStretch fx(200, 100, 100, 1.8f, 1.0f, 0);
    std::vector<std::int32_t> progress;
    Samples out = runEffect(fx, in.get(), &progress);
    EXPECT_EQ(progress, (std::vector<std::int32_t>{204, 409, 614, 819, 1024}));
}

TEST(PitchAndTimeStretch, DrunkRunsTwoPhasesAndRepeats) {
    Samples in = makeSamples(voicetest::tone(10000, 9));
    WpPitchAndTimeStretch fx(250, 200, 100, 1.0f, 2.0f, 1);
    std::vector<std::int32_t> progress;
    fx.init(in.get(), 8000);
    ASSERT_EQ(fx.getSynth()->getNumGrains(), 40);
    // Mode 1 spends the first half of the progress scale on a pass that leaves the stretch at
    // 1024, the unchanged pitch. Its 40 grains climb to 512, so call 1 returns 12 and call 39
    // returns 499.
    for (int i = 1; i <= 39; ++i) {
        EXPECT_EQ(fx.process(), i * 512 / 40);
        EXPECT_EQ(fx.getSynth()->getStretch()[0], 1024); // no contour yet
    }
    // The call that ends the first pass also fills in the contour, so the stretch values can be
    // read before the second pass starts.
    EXPECT_EQ(fx.process(), 512);
    const std::int32_t* stretch = fx.getSynth()->getStretch();
    EXPECT_EQ(stretch[0], 1024);
    bool varies = false;
    for (int g = 0; g < 40; ++g) {
        EXPECT_GE(stretch[g], 880);
        EXPECT_LE(stretch[g], 1080);
        varies |= stretch[g] != 1024;
    }
    EXPECT_TRUE(varies);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(fx.process(), 512 + i * 512 / 40);
    Samples first(fx.getResult());
    // Grains start 250 * 2.0 = 500 samples apart, and 300 samples follow the start of the last
    // one: 19800 in total.
    EXPECT_EQ(arrLen(first.get()), 39 * 500 + 300);

    // A second run on the same object has to work out the same contour again, so nothing of the
    // first run may carry over.
    Samples second = runEffect(fx, in.get());
    EXPECT_EQ(toVector(second.get()), toVector(first.get()));
}

TEST(PitchAndTimeStretch, PitchAndTempoOfASine) {
    Samples in = makeSamples(sine(16000, 80.0));
    const double inRate = 1.0 / 80.0;
    struct Case {
        float pitch, time;
        double rateFactor, lengthFactor;
    };
    for (const Case& c :
         std::vector<Case>{{1.8f, 1.0f, 1843.0 / 1024, 1.0}, {0.75f, 1.0f, 0.75, 1.0}, {1.0f, 0.5f, 1.0, 0.5}}) {
        WpPitchAndTimeStretch fx(200, 100, 100, c.pitch, c.time, 0);
        Samples out = runEffect(fx, in.get());
        ASSERT_TRUE(out);
        std::int32_t n = arrLen(out.get());
        // Whole grains make the length inexact: at time 0.5 there are 80 grains, giving 79 * 100 +
        // 200 = 8100 samples where 8000 is the ideal.
        EXPECT_NEAR(n, 16000 * c.lengthFactor, 300);
        // Leaves out a tenth at either end, so that the edges of the output do not distort the
        // rate.
        double rate = crossingRate(out.get(), n / 10, n * 9 / 10);
        EXPECT_NEAR(rate / inRate, c.rateFactor, 0.06) << c.pitch << " " << c.time;
    }
}

TEST(PitchAndTimeStretch, InputShorterThanOneGrainGivesSilence) {
    Samples in = makeSamples(voicetest::tone(100));
    for (std::int32_t mode : {0, 1}) {
        WpPitchAndTimeStretch fx(200, 100, 100, 1.8f, 1.0f, mode);
        std::vector<std::int32_t> progress;
        Samples out = runEffect(fx, in.get(), &progress);
        ASSERT_TRUE(out);
        // 100 / 200 gives no grain at all, so a single step completes the run, in mode 1 as well,
        // and the result is 200 zeros.
        EXPECT_EQ(progress, (std::vector<std::int32_t>{1024}));
        EXPECT_EQ(toVector(out.get()), std::vector<std::int32_t>(200));
    }
}

TEST(PitchAndTimeStretch, PauseInTheMiddleThenRunAgain) {
    Samples in = makeSamples(voicetest::tone(8000));
    WpPitchAndTimeStretch fx(200, 100, 100, 1.0f, 0.5f, 0);
    Samples reference = runEffect(fx, in.get());
    fx.init(in.get(), 8000);
    fx.process();
    fx.process();
    // Gives up the run after 2 of its 40 steps. The synth is dropped at once, and the next run
    // must match one that was never interrupted.
    fx.cleanUp();
    EXPECT_EQ(fx.getSynth(), nullptr);
    Samples again = runEffect(fx, in.get());
    EXPECT_EQ(toVector(again.get()), toVector(reference.get()));
}

TEST(PitchAndTimeStretch, PostProcessedRecordingMatchesReferenceFigures) {
    // The application's chain on a fixed integer signal: post-processing, then each pitch and
    // tempo effect. The figures come from a separate model of the arithmetic; they pin every
    // output sample (grain geometry, resampling, alignment, cross-fades, Drunk's contour).
    Samples in = makeSamples(voicetest::pattern(6000));
    // Checked first and fatally: if the input differs, none of the figures below mean anything.
    ASSERT_EQ(voicetest::hash64(in.get()), 15154078155144334269ull);
    WpMicPostProc post;
    Samples rec = runEffect(post, in.get());
    ASSERT_TRUE(rec);
    EXPECT_EQ(voicetest::hash64(rec.get()), 11952136156023713288ull);
    struct Case {
        const char* name;
        std::int32_t step, fade, search;
        float pitch, time;
        std::int32_t mode, length;
        std::uint64_t hash;
        std::int32_t at1000, at2500;
    };
    for (const Case& c :
         std::vector<Case>{{"high", 200, 100, 100, 1.8f, 1.0f, 0, 6000, 16236084684277013884ull, 1428, 7801},
                           {"low", 200, 100, 100, 0.75f, 1.0f, 0, 6000, 11144454143658865677ull, -1124, -7452},
                           {"fast", 200, 100, 100, 1.0f, 0.5f, 0, 3100, 3009724859306155634ull, -5575, 1422},
                           {"drunk", 250, 200, 100, 1.0f, 2.0f, 1, 11800, 16798964136330403303ull, -727, 3389}}) {
        WpPitchAndTimeStretch fx(c.step, c.fade, c.search, c.pitch, c.time, c.mode);
        Samples out = runEffect(fx, rec.get());
        ASSERT_TRUE(out) << c.name;
        // Has to be fatal, since the next lines index samples 1000 and 2500. The lengths follow
        // the grain rule: "drunk" has 6000 / 250 = 24 grains, so 23 * 500 + 300 = 11800.
        ASSERT_EQ(arrLen(out.get()), c.length) << c.name;
        EXPECT_EQ(out.get()[1000], c.at1000) << c.name;
        EXPECT_EQ(out.get()[2500], c.at2500) << c.name;
        EXPECT_EQ(voicetest::hash64(out.get()), c.hash) << c.name;
    }
}
