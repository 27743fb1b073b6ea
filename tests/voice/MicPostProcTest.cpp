#include <gtest/gtest.h>

#include <vector>

#include "VoiceTestUtil.h"
#include "voice/MeanFilter.h"
#include "voice/WpMicPostProc.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

namespace {

// Gives the tests the working copy between the steps.
class ProbePostProc : public WpMicPostProc {
public:
    std::int32_t* source() { return src; }
};

std::vector<std::int32_t> highpassed(std::vector<std::int32_t> v) {
    Samples s = makeSamples(v);
    MeanFilter f(5);
    f.highpass(s.get(), 0, s.get(), 0, static_cast<std::int32_t>(v.size()));
    return toVector(s.get());
}

std::vector<std::int32_t> curveFor(std::int32_t level) {
    Samples c = makeSamples(std::vector<std::int32_t>(513));
    WpMicPostProc::buildCurve(c.get(), level);
    return toVector(c.get());
}

} // namespace

TEST(MicPostProc, ThreeStepsKeepTheLength) {
    Samples in = makeSamples(voicetest::tone(20000));
    WpMicPostProc fx;
    std::vector<std::int32_t> progress;
    Samples out = runEffect(fx, in.get(), &progress);
    ASSERT_TRUE(out);
    EXPECT_EQ(progress, (std::vector<std::int32_t>{200, 300, 1024}));
    EXPECT_EQ(arrLen(out.get()), 20000);
    EXPECT_EQ(in.get()[100], voicetest::tone(20000)[100]); // the caller's buffer is not touched
}

TEST(MicPostProc, FadesOnlyRecordingsAbove4096Samples) {
    for (std::int32_t n : {4096, 4097, 10000}) {
        std::vector<std::int32_t> in = voicetest::tone(n, 7);
        std::vector<std::int32_t> faded = in;
        if (n > 4096) {
            faded[0] = 0;
            for (std::int32_t k = 1; k <= 2047; ++k) {
                faded[k] = (faded[k] * k) >> 12;
                faded[n - k] = (faded[n - k] * k) >> 12;
            }
        }
        Samples s = makeSamples(in);
        ProbePostProc fx;
        fx.init(s.get(), 8000);
        ASSERT_EQ(fx.process(), 200);
        EXPECT_EQ(toVector(fx.source()), highpassed(faded)) << n;
        fx.cleanUp();
    }
    // At 4097 samples the two ramps leave exactly samples 2048 and 2049 at full gain.
    std::vector<std::int32_t> ones(4097, 4096);
    Samples s = makeSamples(ones);
    ProbePostProc fx;
    fx.init(s.get(), 8000);
    fx.process();
    // Delayed by 16 and minus the running mean: the input at i - 16 shows at output i.
    std::vector<std::int32_t> ramp(4097);
    ramp[0] = 0;
    for (std::int32_t k = 1; k <= 2047; ++k) ramp[k] = ramp[4097 - k] = k;
    ramp[2048] = ramp[2049] = 4096;
    EXPECT_EQ(toVector(fx.source()), highpassed(ramp));
    fx.cleanUp();
}

TEST(MicPostProc, GainCurvePoints) {
    // Values at chosen indexes, from the single/double precision rules; the round figures
    // (30000 at the level, 32767 at full scale) hold only approximately at some levels.
    struct Point {
        std::int32_t level, index, value;
    };
    for (const Point& p : std::vector<Point>{
             {41, 41, 29999}, {41, 42, 30005},  {41, 0, 0},       {9, 512, 32766},   {9, 9, 30000},
             {100, 1, 250},   {100, 2, 500},    {100, 51, 15250}, {300, 3, 250},     {300, 400, 31305},
             {0, 0, 0},       {0, 1, 30005},    {0, 512, 32767},  {512, 512, 30000}, {512, 511, 29941},
             {512, 10, 500},  {137, 70, 15359}, {100, 99, 29698}, {100, 101, 30006},
         }) {
        EXPECT_EQ(curveFor(p.level)[p.index], p.value) << "level " << p.level << " index " << p.index;
    }
    // The curve rises monotonically from 0 to the top for any level.
    for (std::int32_t level : {0, 1, 2, 49, 50, 255, 511, 512}) {
        std::vector<std::int32_t> c = curveFor(level);
        EXPECT_EQ(c[0], 0) << level;
        for (int j = 1; j <= 512; ++j) ASSERT_GE(c[j], c[j - 1]) << level << " at " << j;
    }
}

TEST(MicPostProc, LevelIsThe99Point2Percentile) {
    // 1000 samples: the threshold is trunc(992.0) = 992 and the count must exceed it.
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> bins; // index, count
        std::int32_t level;
    };
    for (const Case& c : std::vector<Case>{
             {{{0, 992}, {7, 8}}, 7},
             {{{0, 993}, {7, 7}}, 0},
             {{{3, 500}, {200, 493}, {300, 6}, {512, 1}}, 200},
             {{{511, 992}, {512, 8}}, 512},
         }) {
        std::vector<std::int32_t> hist(513);
        for (auto [idx, count] : c.bins) hist[idx] = count;
        EXPECT_EQ(WpMicPostProc::findLevel(hist.data(), 1000), c.level);
    }
}

TEST(MicPostProc, GainLookupInterpolatesAndMirrorsNegativeSamples) {
    Samples in = makeSamples(std::vector<std::int32_t>(1000));
    ProbePostProc fx;
    fx.init(in.get(), 8000);
    ASSERT_EQ(fx.process(), 200);
    // Replace the filtered copy by chosen values: 998 magnitudes at index 100 put the level there.
    std::int32_t* s = fx.source();
    for (int i = 0; i < 1000; ++i) s[i] = 6400;
    s[1] = -6400; // looked up as magnitude 6399: between index 99 and 100
    s[2] = -6401; // magnitude 6400: exactly index 100
    s[3] = 0;
    s[4] = 6463; // index 100, fraction 63/64
    ASSERT_EQ(fx.process(), 300);
    ASSERT_EQ(fx.process(), 1024);
    Samples out(fx.getResult());
    EXPECT_EQ(out.get()[0], 30000);
    EXPECT_EQ(out.get()[1], -29995);
    EXPECT_EQ(out.get()[2], -30000);
    EXPECT_EQ(out.get()[3], 0);
    EXPECT_EQ(out.get()[4], 30005);
}

TEST(MicPostProc, SilenceStaysSilent) {
    for (std::int32_t n : {1, 100, 5000}) {
        Samples in = makeSamples(std::vector<std::int32_t>(n));
        WpMicPostProc fx;
        Samples out = runEffect(fx, in.get());
        ASSERT_TRUE(out);
        EXPECT_EQ(toVector(out.get()), std::vector<std::int32_t>(n)) << n;
    }
}

TEST(MicPostProc, LiftsSpeechToTheFixedLevel) {
    // Whatever the input level, the 99.2 % level of the output lands near 30000.
    for (double gain : {0.05, 0.3, 1.0}) {
        std::vector<std::int32_t> v = voicetest::tone(40000, 11);
        for (auto& x : v) x = static_cast<std::int32_t>(x * gain);
        Samples in = makeSamples(v);
        WpMicPostProc fx;
        Samples out = runEffect(fx, in.get());
        ASSERT_TRUE(out);
        std::vector<std::int32_t> mags;
        for (std::int32_t i = 4096; i < 40000 - 4096; ++i) mags.push_back(std::abs(out.get()[i]));
        std::sort(mags.begin(), mags.end());
        std::int32_t p992 = mags[mags.size() * 992 / 1000];
        EXPECT_GT(p992, 27000) << gain;
        EXPECT_LE(mags.back(), 32767) << gain;
    }
}
