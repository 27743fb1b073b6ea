/*
 * Checks the plain copy, the reversal and the moving-average high-pass filter against values that
 * can be worked out by hand. The two effects go through runEffect(), which also records their
 * progress, while MeanFilter is called directly on sample arrays. The filter keeps its window, sum
 * and position between calls, so its tests look at chunked and in-place use as well as at single
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/MeanFilter.h"
#include "voice/WpNoEffect.h"
#include "voice/WpReverse.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

TEST(SimpleEffects, ProgressBySecondsAndOutput) {
    struct Case {
        std::int32_t length;
        std::vector<std::int32_t> progress;
    };
    // A step covers up to 8000 samples and reports done * 1024 / length, truncated. With 8001
    // samples the first step gives 8000 * 1024 / 8001 = 1023, and a second step for the one sample
    // left gives 1024.
    for (const Case& c : std::vector<Case>{{3, {1024}},
                                           {8000, {1024}},
                                           {8001, {1023, 1024}},
                                           {20000, {409, 819, 1024}},
                                           {160000, {51,  102, 153, 204, 256, 307, 358, 409, 460, 512,
                                                     563, 614, 665, 716, 768, 819, 870, 921, 972, 1024}}}) {
        std::vector<std::int32_t> in = voicetest::tone(c.length);
        Samples s = makeSamples(in);
        std::vector<std::int32_t> reversed(in.rbegin(), in.rend());

        WpNoEffect none;
        std::vector<std::int32_t> p1;
        Samples out1 = runEffect(none, s.get(), &p1);
        ASSERT_TRUE(out1);
        EXPECT_EQ(p1, c.progress) << c.length;
        EXPECT_EQ(toVector(out1.get()), in);

        WpReverse rev;
        std::vector<std::int32_t> p2;
        Samples out2 = runEffect(rev, s.get(), &p2);
        ASSERT_TRUE(out2);
        EXPECT_EQ(p2, c.progress) << c.length;
        EXPECT_EQ(toVector(out2.get()), reversed);
    }
}

TEST(SimpleEffects, ReverseOfThreeAndReuse) {
    WpReverse rev;
    const std::vector<std::int32_t> three = {1, 2, 3}, two = {4, 5};
    Samples a = makeSamples(three);
    Samples out = runEffect(rev, a.get());
    EXPECT_EQ(toVector(out.get()), (std::vector<std::int32_t>{3, 2, 1}));
    Samples b = makeSamples(two);
    // The second input is shorter, so a length or buffer kept from the first run would show up
    // here.
    Samples out2 = runEffect(rev, b.get());
    EXPECT_EQ(toVector(out2.get()), (std::vector<std::int32_t>{5, 4}));
}

TEST(MeanFilter, ConstantInputSettlesToZero) {
    const std::int32_t v = 1000;
    std::vector<std::int32_t> in(64, v);
    Samples buf = makeSamples(in);
    MeanFilter f(5);
    // Writing over the input works only if the filter keeps its own copy of the samples still in
    // its window.
    f.highpass(buf.get(), 0, buf.get(), 0, 64); // in place
    for (std::int32_t i = 0; i < 64; ++i) {
        // Bits 5 means a window of 32 samples and a delay of 16. While it fills, the missing
        // samples count as zero: at i = 16 the sum is 17000, its mean 531, and the output 1000 -
        // 531 = 469. From i = 31 the mean is 1000 and cancels the input.
        std::int32_t sum = (std::min(i, 31) + 1) * v;
        std::int32_t delayed = i >= 16 ? v : 0;
        EXPECT_EQ(buf.get()[i], delayed - (sum >> 5)) << i;
    }
    for (std::int32_t i = 31; i < 64; ++i) EXPECT_EQ(buf.get()[i], 0) << i;
    EXPECT_EQ(f.getPos(), 64);
    EXPECT_EQ(f.getSum(), 32 * v);
}

TEST(MeanFilter, ChunkedCallsMatchOneCallAndLagByHalfAWindow) {
    std::vector<std::int32_t> in = voicetest::tone(1000, 3);
    Samples src = makeSamples(in);
    Samples whole = makeSamples(std::vector<std::int32_t>(1000));
    MeanFilter f1(5);
    f1.highpass(src.get(), 0, whole.get(), 0, 1000);

    Samples parts = makeSamples(std::vector<std::int32_t>(1000));
    MeanFilter f2(5);
    std::int32_t at = 0;
    // The pieces add up to 1000. The first two fill the window of 32 exactly, and later ones are
    // both shorter and longer than it, so the state must carry over each boundary.
    for (std::int32_t n : {1, 31, 200, 7, 761}) {
        f2.highpass(src.get(), at, parts.get(), at, n);
        at += n;
    }
    EXPECT_EQ(toVector(parts.get()), toVector(whole.get()));

    // A window of one sample (bits 0) outputs x - x = 0; the mean of a window of 4 lags by 2.
    MeanFilter one(0);
    Samples o = makeSamples(std::vector<std::int32_t>(1000));
    one.highpass(src.get(), 0, o.get(), 0, 1000);
    EXPECT_EQ(*std::max_element(o.get(), o.get() + 1000), 0);
    Samples impulse = makeSamples({4096, 0, 0, 0, 0, 0});
    Samples r = makeSamples({0, 0, 0, 0, 0, 0});
    MeanFilter four(2);
    four.highpass(impulse.get(), 0, r.get(), 0, 6);
    // The impulse adds 4096 >> 2 = 1024 to the mean while it is in the window, at outputs 0 to 3,
    // and appears itself two samples late, at output 2.
    EXPECT_EQ(toVector(r.get()), (std::vector<std::int32_t>{-1024, -1024, 4096 - 1024, -1024, 0, 0}));
}

TEST(MeanFilter, ClampsTo16Bits) {
    Samples in2 = makeSamples({32767, -32768, 32767});
    Samples out2 = makeSamples(std::vector<std::int32_t>(3));
    MeanFilter g(1); // window 2, delay 1
    g.highpass(in2.get(), 0, out2.get(), 0, 3);
    // Sample 2: delayed -32768 minus (32767 - 32768) >> 1 = -1 -> -32767; sample 1: 32767 - (-1 >> 1) = 32768 -> 32767.
    EXPECT_EQ(out2.get()[1], 32767);
    EXPECT_EQ(out2.get()[2], -32767);
}

TEST(MeanFilter, UnsupportedWindowOutputsSilence) {
    Samples in = makeSamples({5, 6, 7});
    Samples out = makeSamples({1, 1, 1});
    // The output starts as ones, so zeros prove that it was written. Shifting a 32-bit value by a
    // negative count, or by 32 or more, is undefined in C++, so such counts must not reach a
    // shift.
    for (std::int32_t bits : {-1, 25, 32, 40}) {
        MeanFilter f(bits);
        f.highpass(in.get(), 0, out.get(), 0, 3);
        EXPECT_EQ(toVector(out.get()), (std::vector<std::int32_t>{0, 0, 0})) << bits;
    }
}
