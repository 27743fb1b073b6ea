// The live effects on their own, at the live chain's 16000 Hz: what they do to the pitch, the
// level and the timing of speech, measured on the recorded sentence and on synthetic voices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "LiveTestUtil.h"
#include "VoiceTestUtil.h"
#include "voice/FxTable.h"
#include "voice/LivePitchShift.h"
#include "voice/LiveRobot.h"
#include "voice/WpRobot.h"

namespace {

using livetest::median;
using livetest::pitchTrack;

constexpr std::int32_t RATE = 16000;
// The fixed factors of High pitch and Low pitch in 1/1024, from the effect table (x 1.8, x 0.75).
const std::int32_t HIGH = LivePitchShift::stretchOf(FxTable::row(FxTable::HIGH_PITCH)->pitch);
const std::int32_t LOW = LivePitchShift::stretchOf(FxTable::row(FxTable::LOW_PITCH)->pitch);

std::vector<float> run(LiveFx& fx, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    fx.process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    return out;
}

double rms(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += static_cast<double>(v) * v;
    return std::sqrt(e / x.size());
}

// The sentence at 8000 Hz for the offline effects, as 16-bit values (pairs averaged).
std::vector<std::int32_t> speech8k() {
    std::vector<float> s = livetest::speech16k();
    std::vector<std::int32_t> v(s.size() / 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int32_t>((s[2 * i] + s[2 * i + 1]) * 16384.0f);
    return v;
}

// A voiced synthetic voice: 20 harmonics of a fundamental that glides from f0 to f1 Hz.
std::vector<float> glide(double f0, double f1, double seconds) {
    const size_t n = static_cast<size_t>(seconds * RATE);
    std::vector<float> x(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double f = f0 + (f1 - f0) * i / n;
        phase += 2 * M_PI * f / RATE;
        double v = 0;
        for (int k = 1; k <= 20; ++k) v += std::sin(k * phase) / k;
        x[i] = static_cast<float>(0.25 * v);
    }
    return x;
}

// Spread of a pitch track: the 90th minus the 10th percentile of its voiced frames, in Hz.
double spread(std::vector<double> f) {
    f.erase(std::remove(f.begin(), f.end(), 0.0), f.end());
    std::sort(f.begin(), f.end());
    return f.empty() ? 0.0 : f[f.size() * 9 / 10] - f[f.size() / 10];
}

// The offline effect on the sentence at 8000 Hz, as floats.
std::vector<float> offline(std::int32_t mode) {
    WpRobot fx(mode);
    fx.setSeed(3);
    voicetest::Samples in = voicetest::makeSamples(speech8k());
    voicetest::Samples res = voicetest::runEffect(fx, in.get());
    std::vector<float> out(res ? arrLen(res.get()) : 0);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(res.get()[i]) / 32768.0f;
    return out;
}

TEST(LivePitchShift, ShiftsSpeechByItsFactor) {
    const std::vector<float> speech = livetest::speech16k();
    ASSERT_GT(speech.size(), 30000u);
    const double in = median(pitchTrack(speech, RATE, 60, 450));
    ASSERT_GT(in, 70.0);
    for (std::int32_t stretch : {HIGH, LOW}) {
        const double factor = stretch / 1024.0;
        LivePitchShift fx(RATE, stretch);
        ASSERT_TRUE(fx.ready());
        std::vector<float> out = run(fx, speech);
        EXPECT_NEAR(median(pitchTrack(out, RATE, 60 * factor, 450 * factor)) / in, factor, 0.03 * factor) << stretch;
        // Nothing lost or gained on the way.
        EXPECT_NEAR(rms(out) / rms(speech), 1.0, 0.15) << stretch;
    }
}

TEST(LivePitchShift, OnsetsLagByTheLatencyItReports) {
    // Noise bursts of 30 ms every 150 ms (the first after 150 ms): where each first comes out.
    std::vector<float> in = livetest::noise(RATE * 3, 0.5f);
    for (size_t i = 0; i < in.size(); ++i)
        if (i < 2400 || i % 2400 >= 480) in[i] = 0.0f;
    for (std::int32_t stretch : {HIGH, LOW, 0}) {
        std::unique_ptr<LivePitchShift> fx(stretch ? new LivePitchShift(RATE, stretch)
                                                   : LivePitchShift::wandering(RATE));
        const double lag = livetest::onsetLagMs(in, run(*fx, in), RATE) * RATE / 1000.0;
        // High pitch's onsets come 1.1 ms after the model here, and as much before it through the
        // live chain's resamplers (LiveVoiceTest).
        EXPECT_NEAR(lag, fx->latencySamples(), 0.0015 * RATE) << stretch;
    }
    // Within what a call allows once the 5 ms of resampling are added.
    EXPECT_LT(LivePitchShift(RATE, HIGH).latencySamples(), 0.045 * RATE);
    EXPECT_LT(LivePitchShift(RATE, LOW).latencySamples(), 0.025 * RATE);
}

TEST(LivePitchShift, DrunkWandersAroundTheVoiceAndDoesTheSameEveryTime) {
    const std::vector<float> tone = glide(160, 160, 4.0);
    std::unique_ptr<LivePitchShift> fx(LivePitchShift::wandering(RATE));
    ASSERT_TRUE(fx && fx->ready());
    std::vector<float> out = run(*fx, tone);
    std::vector<double> f = pitchTrack(out, RATE, 80, 300);
    f.erase(f.begin(), f.begin() + 10);
    double lo = 1e9, hi = 0;
    for (double v : f)
        if (v > 0) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_GT(lo, 160 * 0.84);
    EXPECT_LT(hi, 160 * 1.07);
    EXPECT_GT(hi - lo, 160 * 0.05); // it does wander
    std::unique_ptr<LivePitchShift> again(LivePitchShift::wandering(RATE));
    EXPECT_TRUE(livetest::sameBits(run(*again, tone), out));
}

TEST(LiveRobot, RobotIsTheOfflineMonotone) {
    // The same pitch and as little spread as the offline Robot, at about its level.
    const std::vector<float> speech = livetest::speech16k();
    LiveRobot fx(RATE, LiveRobot::MODE_ROBOT);
    ASSERT_TRUE(fx.ready());
    std::vector<float> live = run(fx, speech);
    std::vector<float> off = offline(WpRobot::MODE_ROBOT);
    std::vector<double> liveTrack = pitchTrack(live, RATE, 50, 400), offTrack = pitchTrack(off, 8000, 50, 400);
    EXPECT_NEAR(median(liveTrack), 8000.0 / WpRobot::ROBOT_PERIOD, 1.0);
    EXPECT_NEAR(median(liveTrack), median(offTrack), 1.0);
    EXPECT_LE(spread(liveTrack), spread(offTrack) + 2.0);
    EXPECT_NEAR(rms(live) / rms(off), 1.0, 0.25);
    // While the speech itself wanders far more.
    EXPECT_GT(spread(pitchTrack(speech, RATE, 50, 400)), 10 + spread(liveTrack));
}

TEST(LiveRobot, IntonationFlipInvertsAGlide) {
    // Two seconds at 140 Hz settle the running mean; then a voice rising from 100 to 180 Hz
    // comes out falling around it.
    LiveRobot fx(RATE, LiveRobot::MODE_INTONATION_FLIP);
    ASSERT_TRUE(fx.ready());
    std::vector<float> voice = glide(140, 140, 2.0);
    const std::vector<float> rising = glide(100, 180, 1.0);
    voice.insert(voice.end(), rising.begin(), rising.end());
    std::vector<double> in = pitchTrack(voice, RATE, 50, 400), out = pitchTrack(run(fx, voice), RATE, 50, 400);
    auto meanOf = [](const std::vector<double>& f, size_t from, size_t to) {
        double s = 0;
        int n = 0;
        for (size_t i = from; i < to && i < f.size(); ++i)
            if (f[i] > 0) s += f[i], ++n;
        return n ? s / n : 0.0;
    };
    // Frames are 10 ms apart; the output lags by one 20 ms frame.
    const double inEarly = meanOf(in, 200, 230), inLate = meanOf(in, 265, 295);
    const double outEarly = meanOf(out, 202, 232), outLate = meanOf(out, 267, 297);
    ASSERT_GT(inLate, inEarly + 40);
    EXPECT_GT(outEarly, outLate + 40) << outEarly << " -> " << outLate;
    // Mirrored around the mean: f_out x f_in stays about the mean frequency squared.
    const double meanHz = RATE / fx.meanPeriod();
    EXPECT_NEAR(meanHz, 140, 10);
    EXPECT_NEAR(outEarly * inEarly / (meanHz * meanHz), 1.0, 0.15);
    EXPECT_NEAR(outLate * inLate / (meanHz * meanHz), 1.0, 0.15);
}

} // namespace
