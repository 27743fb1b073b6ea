// The tuning of the live voice's effects (LiveVoice::setVoice): what it refuses, that it stays
// with its effect, and that tuning the running effect switches exactly as a change of effect does.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LiveTestUtil.h"
#include "voice/FxTable.h"
#include "voice/FxVoice.h"
#include "voice/LiveVoice.h"

namespace {

constexpr std::int32_t RATE = 48000;

FxVoice tuned(std::int32_t semitones, bool natural = false) {
    FxVoice v;
    v.semitones = semitones;
    v.keepFormants = natural;
    return v;
}

std::vector<float> buzz(double f0, double seconds) { return livetest::buzz(f0, seconds, RATE); }

std::vector<float> run(LiveVoice& v, const std::vector<float>& in, std::size_t from, std::size_t to) {
    std::vector<float> out(to - from);
    for (std::size_t at = from; at < to; at += 256) {
        const std::size_t n = std::min<std::size_t>(256, to - at);
        v.process(in.data() + at, out.data() + (at - from), static_cast<std::int32_t>(n));
    }
    return out;
}

} // namespace

TEST(LiveVoiceTuning, RefusesWhatTheEffectDoesNotTakeAndKeepsWhatItHad) {
    LiveVoice voice;
    struct Case {
        std::int32_t fx;
        FxVoice v;
        bool taken;
    };
    const Case cases[] = {{FxTable::HIGH_PITCH, tuned(5), true},   {FxTable::HIGH_PITCH, tuned(-5), false},
                          {FxTable::HIGH_PITCH, tuned(13), false}, {FxTable::LOW_PITCH, tuned(-12), true},
                          {FxTable::LOW_PITCH, tuned(1), false},   {FxTable::ROBOT, tuned(2), false},
                          {FxTable::ROBOT, tuned(0, true), true},  {FxTable::BACKWARDS, tuned(0), false},
                          {FxTable::COUNT, tuned(0), false},       {-1, tuned(0), false}};
    for (bool prepared : {false, true}) {
        if (prepared) {
            ASSERT_TRUE(voice.prepare(RATE, 1024));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.v.semitones) + (prepared ? " prepared" : ""));
            const FxVoice before = voice.voiceOf(c.fx);
            EXPECT_EQ(voice.setVoice(c.fx, c.v), c.taken);
            const FxVoice after = voice.voiceOf(c.fx);
            EXPECT_EQ(after.semitones, c.taken ? c.v.semitones : before.semitones);
            voice.collect();
        }
    }
    // Robot has no Natural voice to keep; High pitch and Low pitch keep theirs.
    EXPECT_FALSE(voice.voiceOf(FxTable::ROBOT).keepFormants);
    EXPECT_TRUE(voice.setVoice(FxTable::HIGH_PITCH, tuned(5, true)));
    EXPECT_TRUE(voice.voiceOf(FxTable::HIGH_PITCH).keepFormants);
    EXPECT_EQ(voice.voiceOf(FxTable::LOW_PITCH).semitones, -12);
    EXPECT_EQ(voice.effect(), FxTable::NO_EFFECT) << "tuning never changes the effect";
}

TEST(LiveVoiceTuning, TuningTheRunningEffectSwitchesAsAChangeOfEffectDoes) {
    // Three voices on the same buzz. "designed" stays on High pitch as designed; "tuned" gets +7
    // semitones at the switch; "switched" comes from Robot to High pitch (already tuned +7) at the
    // same sample. Until the switch's warm-up is over the tuned voice is the designed one to the
    // bit, and once the cross-fade is over it is the switched one to the bit: the same warm-up and
    // fade, onto the same new chain.
    const std::vector<float> in = buzz(150, 1.5);
    LiveVoice designed, tunedVoice, switched;
    for (LiveVoice* v : {&designed, &tunedVoice}) ASSERT_TRUE(v->setEffect(FxTable::HIGH_PITCH));
    ASSERT_TRUE(switched.setEffect(FxTable::ROBOT));
    ASSERT_TRUE(switched.setVoice(FxTable::HIGH_PITCH, tuned(7)));
    for (LiveVoice* v : {&designed, &tunedVoice, &switched}) ASSERT_TRUE(v->prepare(RATE, 256));
    const std::size_t at = RATE / 2;
    const std::vector<float> a0 = run(designed, in, 0, at), b0 = run(tunedVoice, in, 0, at);
    run(switched, in, 0, at);
    EXPECT_TRUE(livetest::sameBits(a0, b0));
    const double latencyBefore = tunedVoice.latencyMs();
    ASSERT_TRUE(tunedVoice.setVoice(FxTable::HIGH_PITCH, tuned(7)));
    ASSERT_TRUE(switched.setEffect(FxTable::HIGH_PITCH));
    EXPECT_NE(tunedVoice.latencyMs(), latencyBefore);
    EXPECT_EQ(tunedVoice.latencyMs(), switched.latencyMs());
    const std::vector<float> a = run(designed, in, at, in.size()), b = run(tunedVoice, in, at, in.size()),
                             c = run(switched, in, at, in.size());
    const std::size_t warm = static_cast<std::size_t>(LiveVoice::WARM_MS * RATE / 1000);
    const std::size_t fadeEnd =
        static_cast<std::size_t>((LiveVoice::WARM_MS + LiveVoice::ALIKE_WAIT_MS + LiveVoice::CROSS_FADE_MS) * RATE /
                                     1000 +
                                 tunedVoice.latencyMs() * RATE / 1000) +
        512;
    ASSERT_LT(fadeEnd, b.size());
    EXPECT_TRUE(livetest::sameBits(std::vector<float>(a.begin(), a.begin() + warm),
                                   std::vector<float>(b.begin(), b.begin() + warm)));
    EXPECT_TRUE(livetest::sameBits(std::vector<float>(b.begin() + fadeEnd, b.end()),
                                   std::vector<float>(c.begin() + fadeEnd, c.end())));
    // And the tuned voice is at its new pitch.
    const double f =
        livetest::median(livetest::pitchTrack(std::vector<float>(b.begin() + fadeEnd, b.end()), RATE, 60.0, 500.0));
    EXPECT_NEAR(f / 150.0, std::pow(2.0, 7 / 12.0), 0.01);
    // The same tuning again changes nothing.
    tunedVoice.collect();
    EXPECT_TRUE(tunedVoice.setVoice(FxTable::HIGH_PITCH, tuned(7)));
    const std::vector<float> more = buzz(150, 0.2);
    LiveVoice* pair[] = {&tunedVoice, &switched};
    std::vector<float> outs[2];
    for (int i = 0; i < 2; i++) outs[i] = run(*pair[i], more, 0, more.size());
    EXPECT_TRUE(livetest::sameBits(outs[0], outs[1]));
}
