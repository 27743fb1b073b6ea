#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/GranularSynth.h"

using voicetest::makeSamples;
using voicetest::Samples;
using voicetest::toVector;

TEST(GranularSynth, GrainGeometry) {
    Samples in = makeSamples(std::vector<std::int32_t>(1000));
    GranularSynth gs(in.get(), 200, 100, 100);
    ASSERT_EQ(gs.getNumGrains(), 5);
    EXPECT_EQ(gs.getSrcStepSize(), 200);
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(gs.getSrcPos()[g], g * 200 * 1024);
        EXPECT_EQ(gs.getDstPos()[g], g * 200 * 1024);
        EXPECT_EQ(gs.getStretch()[g], 1024);
    }
    EXPECT_EQ(gs.getDstLength(), 1000);
    // A tail shorter than one step is not a grain; the output length follows the last grain.
    Samples in2 = makeSamples(std::vector<std::int32_t>(1199));
    GranularSynth gs2(in2.get(), 200, 50, 30);
    EXPECT_EQ(gs2.getNumGrains(), 5);
    gs2.getDstPos()[4] = 1234 * 1024 + 1023;
    EXPECT_EQ(gs2.getDstLength(), 1234 + 80);
}

TEST(GranularSynth, UnchangedGrainsRebuildTheInput) {
    std::vector<std::int32_t> x = voicetest::tone(1000, 5);
    Samples in = makeSamples(x);
    GranularSynth gs(in.get(), 200, 100, 100);
    Samples out = makeSamples(std::vector<std::int32_t>(gs.getDstLength()));
    for (int g = 0; g < 3; ++g) {
        gs.pasteGrain(g, out.get());
        EXPECT_EQ(gs.getLastOffset(), 0) << g;
    }
    const std::int32_t* o = out.get();
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(o[i], (327 * i * x[i]) >> 15) << i; // fade-in of grain 0
    for (int start : {200, 400}) {
        // The fade gain 32768 / 100 truncates to 327: both halves sum to 32700 / 32768.
        for (int i = start; i <= start + 100; ++i) EXPECT_EQ(o[i], (32700 * x[i]) >> 15) << i;
    }
    for (int i : {101, 150, 199, 301, 399, 501, 599, 650, 699}) EXPECT_EQ(o[i], x[i]) << i;
    EXPECT_EQ(o[700], 0); // grain 2 ends at d1 + fadeLen - 1 = 699
}

TEST(GranularSynth, LastAndOutOfRangeGrainsPasteNothing) {
    Samples in = makeSamples(voicetest::tone(1000));
    GranularSynth gs(in.get(), 200, 100, 100);
    Samples out = makeSamples(std::vector<std::int32_t>(gs.getDstLength(), 77));
    for (int g : {4, 5, -1, 1000}) gs.pasteGrain(g, out.get());
    EXPECT_EQ(toVector(out.get()), std::vector<std::int32_t>(1000, 77));
}

TEST(GranularSynth, DoubleStretchPlaysAnOctaveUp) {
    std::vector<std::int32_t> ramp(2000);
    for (int i = 0; i < 2000; ++i) ramp[i] = 10 * i;
    Samples in = makeSamples(ramp);
    GranularSynth gs(in.get(), 200, 100, 100);
    gs.getStretch()[0] = 2048;
    Samples out = makeSamples(std::vector<std::int32_t>(gs.getDstLength()));
    gs.pasteGrain(0, out.get());
    // len 400 reads 800 source samples: source 0..799 onto 0..399, step (799 << 10) / 399 = 2050.
    for (int i = 101; i < 300; ++i) EXPECT_EQ(out.get()[i], (10 * i * 2050 + 512) >> 10) << i;
    EXPECT_EQ(out.get()[300], 0);
}

namespace {

// The first offset of the smallest sum of |grain[o + k] - out[k]|, summed plainly.
std::int32_t plainBest(const std::vector<std::int32_t>& g, const std::vector<std::int32_t>& out, int fade, int search) {
    std::int32_t best = 0;
    long long bestSum = -1;
    for (int o = 0; o < search; ++o) {
        long long sum = 0;
        for (int k = 0; k < fade; ++k) sum += std::llabs(static_cast<long long>(g[o + k]) - out[k]);
        if (bestSum < 0 || sum < bestSum) bestSum = sum, best = o;
    }
    return best;
}

} // namespace

TEST(GranularSynth, AlignmentFindsTheSmallestSumAndTheFirstTie) {
    std::mt19937 gen(42);
    std::uniform_int_distribution<std::int32_t> dist(-32768, 32767);
    std::vector<std::int32_t> target(200);
    for (auto& v : target) v = dist(gen);

    // The target pattern planted at offset 37 of a noisy grain.
    std::vector<std::int32_t> grain(400);
    for (auto& v : grain) v = dist(gen);
    std::copy(target.begin(), target.end(), grain.begin() + 37);
    EXPECT_EQ(GranularSynth::findBestOffset(grain.data(), target.data(), 200, 100), 37);
    // Planted twice: the first one wins.
    std::copy(target.begin(), target.end(), grain.begin() + 12);
    EXPECT_EQ(GranularSynth::findBestOffset(grain.data(), target.data(), 100, 100), 12);
    // A periodic grain matches every 10 offsets from 3 on, within and across the vector groups.
    std::vector<std::int32_t> periodic(400), shifted(200);
    for (int i = 0; i < 400; ++i) periodic[i] = (i % 10) * 1000 - 4000;
    for (int k = 0; k < 200; ++k) shifted[k] = periodic[k + 3];
    EXPECT_EQ(GranularSynth::findBestOffset(periodic.data(), shifted.data(), 100, 100), 3);
    EXPECT_EQ(GranularSynth::findBestOffset(periodic.data() + 4, shifted.data(), 100, 100), 9);
    // All offsets equal: offset 0.
    std::vector<std::int32_t> flat(400, 5), flatOut(200, 5);
    EXPECT_EQ(GranularSynth::findBestOffset(flat.data(), flatOut.data(), 200, 100), 0);

    // Against a plain search over random data, for odd lengths too and past the sizes the
    // 16-bit search takes, on quarter-range and full-range 16-bit values and on wider ones
    // (which every processor sums in 32 bits).
    for (auto [fade, search] : std::vector<std::pair<int, int>>{{100, 100},
                                                                {200, 100},
                                                                {7, 13},
                                                                {1, 1},
                                                                {33, 0},
                                                                {50, 45},
                                                                {16, 64},
                                                                {3, 40},
                                                                {9, 8},
                                                                {100, 31},
                                                                {0, 5},
                                                                {40, 300},
                                                                {1100, 20}}) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<std::int32_t> g(fade + search + 1), out(fade);
            auto value = [&]() {
                std::int32_t v = dist(gen);
                return trial < 2 ? v / 4 : trial < 4 ? (v < 0 ? -32768 : 32767) - v / 64 : v * 3;
            };
            for (auto& v : g) v = value();
            for (auto& v : out) v = value();
            EXPECT_EQ(GranularSynth::findBestOffset(g.data(), out.data(), fade, search),
                      plainBest(g, out, fade, search))
                << fade << "/" << search << " trial " << trial;
        }
    }
    // Smooth signals, as speech is, where the bounds leave few offsets to sum exactly; fades
    // and searches that end inside a vector, and the output a shifted, slightly changed copy.
    for (auto [fade, search] :
         std::vector<std::pair<int, int>>{{100, 100}, {97, 100}, {36, 57}, {255, 256}, {13, 9}, {203, 33}, {8, 17}}) {
        for (int trial = 0; trial < 4; ++trial) {
            const double amp = trial % 2 ? 30000.0 : 900.0;
            std::vector<std::int32_t> g(fade + search + 1), out(fade);
            for (int i = 0; i < static_cast<int>(g.size()); ++i)
                g[i] = static_cast<std::int32_t>(amp * (0.6 * std::sin(0.07 * i + trial) + 0.3 * std::sin(0.23 * i)));
            const int shift = (7 * trial + 5) % std::max(search, 1);
            const int noise = trial < 2 ? 9 : static_cast<int>(amp / 10);
            for (int k = 0; k < fade; ++k) out[k] = g[shift + k] + dist(gen) % noise;
            EXPECT_EQ(GranularSynth::findBestOffset(g.data(), out.data(), fade, search),
                      plainBest(g, out, fade, search))
                << fade << "/" << search << " smooth trial " << trial;
        }
    }
}

TEST(GranularSynth, GrainOnTheNextGrainsPositionStillFadesOverFadeLenPlusOne) {
    // Grain 1 starts where grain 2 does (reported, and pasted all the same): len = fadeLen +
    // searchLen, so nothing is copied after the fade, but the fade covers out[d0 .. d0 + fadeLen].
    std::vector<std::int32_t> x = voicetest::tone(600, 4);
    Samples in = makeSamples(x);
    GranularSynth gs(in.get(), 200, 100, 100);
    ASSERT_EQ(gs.getNumGrains(), 3);
    gs.getDstPos()[2] = gs.getDstPos()[1];
    Samples out = makeSamples(std::vector<std::int32_t>(gs.getDstLength()));
    ASSERT_EQ(arrLen(out.get()), 400);
    gs.pasteGrain(0, out.get());
    const std::vector<std::int32_t> before = toVector(out.get());
    gs.pasteGrain(1, out.get());
    const std::int32_t o = gs.getLastOffset();
    std::vector<std::int32_t> expected = before;
    for (int i = 0; i <= 100; ++i) expected[200 + i] = (327 * (x[200 + o + i] * i + before[200 + i] * (100 - i))) >> 15;
    EXPECT_EQ(toVector(out.get()), expected);
}

TEST(GranularSynth, DegenerateGeometryStaysInsideTheBuffers) {
    // Overlapping, reversed and far-apart destinations and huge factors: nothing may be read
    // or written outside temp, the input or the output (checked by the sanitizer build).
    Samples in = makeSamples(voicetest::tone(3000));
    struct Case {
        std::vector<std::int32_t> dstSamples;
        std::int32_t stretch;
    };
    for (const Case& c : std::vector<Case>{
             {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1024},
             {{0, 200, 100, 50, 400, 300, 0, 9000, 9001, 9002, 9500, 15000, 15001, 16000, 16001}, 1024},
             {{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400, 2600, 2800}, 100000},
             {{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400, 2600, 2800}, 1}}) {
        GranularSynth gs(in.get(), 200, 100, 100);
        ASSERT_EQ(gs.getNumGrains(), 15);
        for (int g = 0; g < 15; ++g) {
            gs.getDstPos()[g] = c.dstSamples[g] * 1024;
            gs.getStretch()[g] = c.stretch;
        }
        Samples out = makeSamples(std::vector<std::int32_t>(gs.getDstLength()));
        for (int g = 0; g < 15; ++g) gs.pasteGrain(g, out.get());
    }
}

TEST(GranularSynth, InputShorterThanOneStepHasNoGrains) {
    Samples in = makeSamples(voicetest::tone(150));
    GranularSynth gs(in.get(), 200, 100, 100);
    EXPECT_EQ(gs.getNumGrains(), 0);
    EXPECT_EQ(gs.getDstLength(), 200);
    Samples out = makeSamples(std::vector<std::int32_t>(200));
    gs.pasteGrain(0, out.get());
    EXPECT_EQ(toVector(out.get()), std::vector<std::int32_t>(200));
}
