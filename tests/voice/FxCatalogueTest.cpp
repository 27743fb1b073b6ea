/*
 * Checks the catalogue that turns an index from 0 to 7 into a name, a key and a new effect object.
 * The tests go from the lookups to the class and mode behind an entry, then to the grain settings
 * of the pitch and tempo entries, and at last to whole runs over generated tones. Those runs show
 * that an effect object can be used again and which entries react to a seed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VoiceTestUtil.h"
#include "screens/FxCatalogue.h"
#include "voice/WpNoEffect.h"
#include "voice/WpPitchAndTimeStretch.h"
#include "voice/WpReverse.h"
#include "voice/WpRobot.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

TEST(FxCatalogue, EightEntriesInOrder) {
    const std::vector<std::string> names = {"No effect", "Robot",       "Backwards", "High pitch",
                                            "Low pitch", "Fast talker", "Drunk",     "Intonation flip"};
    // The loop indexes names with the same range, so a different count ends the test first.
    ASSERT_EQ(FxCatalogue::COUNT, 8);
    for (std::int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(FxCatalogue::englishName(i), names[i]);
        // Going from index to key and back also proves the keys distinct: two entries sharing a
        // key would both lead to one index, and one of them would fail.
        EXPECT_EQ(FxCatalogue::indexOfKey(FxCatalogue::key(i)), i);
        // The caller owns the object that createWavProc returns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<WavProc> fx(FxCatalogue::createWavProc(i));
        ASSERT_NE(fx, nullptr) << i;
        EXPECT_EQ(fx->getLastProgress(), -1);
    }
    // -1 and 8 lie just outside the valid range on either side, and 100 lies well beyond it.
    for (std::int32_t bad : {-1, 8, 100}) {
        EXPECT_EQ(FxCatalogue::createWavProc(bad), nullptr);
        EXPECT_EQ(FxCatalogue::englishName(bad), nullptr);
        EXPECT_EQ(FxCatalogue::key(bad), nullptr);
    }
    EXPECT_EQ(FxCatalogue::indexOfKey("rapper"), -1);
    EXPECT_EQ(FxCatalogue::indexOfKey(nullptr), -1);
}

TEST(FxCatalogue, EffectTypesAndModes) {
    auto make = [](std::int32_t i) { return std::unique_ptr<WavProc>(FxCatalogue::createWavProc(i)); };
    // The temporary unique_ptr lives until the end of the whole statement, so the pointer from
    // get() is still valid for the cast. The robot and flip objects below are kept in variables
    // because several statements use them.
    EXPECT_NE(dynamic_cast<WpNoEffect*>(make(FxCatalogue::NO_EFFECT).get()), nullptr);
    EXPECT_NE(dynamic_cast<WpReverse*>(make(FxCatalogue::BACKWARDS).get()), nullptr);
    auto robot = make(FxCatalogue::ROBOT);
    auto flip = make(FxCatalogue::INTONATION_FLIP);
    ASSERT_NE(dynamic_cast<WpRobot*>(robot.get()), nullptr);
    ASSERT_NE(dynamic_cast<WpRobot*>(flip.get()), nullptr);
    // Both entries share one class, so only the mode tells them apart.
    EXPECT_EQ(dynamic_cast<WpRobot*>(robot.get())->getMode(), 1);
    EXPECT_EQ(dynamic_cast<WpRobot*>(flip.get())->getMode(), 2);
}

TEST(FxCatalogue, PitchAndTempoParameters) {
    // Grain spacing (from the grain count), factor, output positions and length per entry.
    struct Case {
        std::int32_t index, grains, stretch, secondDst, dstLength;
    };
    Samples in = makeSamples(voicetest::tone(10000));
    // The length is the start of the last grain plus a tail: 49 * 200 + 200 = 10000 for the two
    // pitch entries, 49 * 100 + 200 = 5100 for the fast talker and 39 * 500 + 300 = 19800 for the
    // drunk one.
    for (const Case& c : std::vector<Case>{{FxCatalogue::HIGH_PITCH, 50, 1843, 200, 49 * 200 + 200},
                                           {FxCatalogue::LOW_PITCH, 50, 768, 200, 49 * 200 + 200},
                                           {FxCatalogue::FAST_TALKER, 50, 1024, 100, 49 * 100 + 200},
                                           {FxCatalogue::DRUNK, 40, 1024, 500, 39 * 500 + 300}}) {
        std::unique_ptr<WavProc> fx(FxCatalogue::createWavProc(c.index));
        auto* pts = dynamic_cast<WpPitchAndTimeStretch*>(fx.get());
        ASSERT_NE(pts, nullptr) << c.index;
        // Only init is run, not the whole effect, so that the synth's settings can be read before
        // cleanUp.
        pts->init(in.get(), 8000);
        GranularSynth* gs = pts->getSynth();
        EXPECT_EQ(gs->getNumGrains(), c.grains) << c.index;
        EXPECT_EQ(gs->getStretch()[1], c.stretch) << c.index;
        // Output positions are held in 1024ths of a sample, so a spacing of 200 is stored as
        // 204800.
        EXPECT_EQ(gs->getDstPos()[1], c.secondDst * 1024) << c.index;
        EXPECT_EQ(gs->getDstLength(), c.dstLength) << c.index;
        pts->cleanUp();
    }
}

TEST(FxCatalogue, ReusedObjectsDoNotRememberEarlierRuns) {
    Samples a = makeSamples(voicetest::tone(12000, 1));
    Samples b = makeSamples(voicetest::tone(9000, 2));
    for (std::int32_t i : {FxCatalogue::NO_EFFECT, FxCatalogue::BACKWARDS, FxCatalogue::HIGH_PITCH,
                           FxCatalogue::LOW_PITCH, FxCatalogue::FAST_TALKER, FxCatalogue::DRUNK}) {
        std::unique_ptr<WavProc> fx(FxCatalogue::createWavProc(i));
        // The middle run uses another tone of another length, so anything kept from it would show
        // when the first input comes round again.
        Samples first = runEffect(*fx, a.get());
        Samples other = runEffect(*fx, b.get());
        Samples again = runEffect(*fx, a.get());
        ASSERT_TRUE(first && other && again) << i;
        EXPECT_EQ(toVector(again.get()), toVector(first.get())) << i;
    }
}

TEST(FxCatalogue, SeedReachesOnlyTheEffectsWithNoise) {
    // Through the base class: the vocoder's noise follows the seed, every other effect ignores it.
    Samples in = makeSamples(voicetest::tone(3200, 3));
    // Each call makes a new effect, so runs share no state; a null seed means setSeed is not
    // called at all.
    auto output = [&](std::int32_t index, const std::int32_t* seed) {
        std::unique_ptr<WavProc> fx(FxCatalogue::createWavProc(index));
        if (seed) fx->setSeed(*seed);
        Samples out = runEffect(*fx, in.get());
        // EXPECT and not ASSERT, because a fatal check can only be used in a function returning
        // void. The empty vector stands in for the failed run.
        EXPECT_TRUE(out) << index;
        return out ? toVector(out.get()) : std::vector<std::int32_t>{};
    };
    const std::int32_t five = 5, six = 6;
    for (std::int32_t i = 0; i < FxCatalogue::COUNT; ++i) {
        std::vector<std::int32_t> seeded = output(i, &five);
        EXPECT_EQ(output(i, &five), seeded) << i;
        if (i == FxCatalogue::ROBOT || i == FxCatalogue::INTONATION_FLIP) {
            // An effect built directly with the same mode and seed must give the same samples,
            // which shows that the seed set through the base class arrives unchanged.
            WpRobot direct(i == FxCatalogue::ROBOT ? WpRobot::MODE_ROBOT : WpRobot::MODE_INTONATION_FLIP);
            direct.setSeed(five);
            Samples out = runEffect(direct, in.get());
            ASSERT_TRUE(out) << i;
            EXPECT_EQ(toVector(out.get()), seeded) << i;
            EXPECT_NE(output(i, &six), seeded) << i;
        } else {
            // An unseeded run equal to the seeded one shows that setSeed has no effect on this
            // entry's output.
            EXPECT_EQ(output(i, nullptr), seeded) << i;
        }
    }
}
