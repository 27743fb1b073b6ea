/*
 * Checks that the effect table agrees with everything built from it: name lookups, offline
 * processors, live effects and chains, and the manual pages and descriptions in the source tree.
 * Most tests walk the indexes from 0 to COUNT - 1 and compare what the factories return with the
 * row, or run a table of cases with hand-worked results. No test hands state to another: inputs
 * and effects are made locally, and what a factory returns is owned by a unique_ptr. Where a pitch
 * and tempo effect is inspected, init comes first, then the reads through getSynth, then cleanUp.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/FxTable.h"
#include "voice/LiveChain.h"
#include "voice/LiveFx.h"
#include "voice/LivePitchShift.h"
#include "voice/LiveVoice.h"
#include "voice/WpNaturalPitch.h"
#include "voice/WpNoEffect.h"
#include "voice/WpPitchAndTimeStretch.h"
#include "voice/WpReverse.h"
#include "voice/WpRobot.h"

using voicetest::makeSamples;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

TEST(FxTable, EveryRowAtItsIndexWithAKeyAndANameOfItsOwn) {
    std::set<std::string> keys, names;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        const FxTable::Row* r = FxTable::row(i);
        // An assertion that ends the test, since the lines below dereference r.
        ASSERT_NE(r, nullptr) << i;
        SCOPED_TRACE(r->key);
        EXPECT_EQ(r->index, i);
        // The second member of insert's result is false for a value already in the set, so a
        // duplicate key or name is reported at the later of its two rows.
        EXPECT_TRUE(keys.insert(r->key).second);
        EXPECT_TRUE(names.insert(r->englishName).second);
        EXPECT_STREQ(FxTable::key(i), r->key);
        EXPECT_STREQ(FxTable::englishName(i), r->englishName);
        // Every way a command line names it.
        std::string upper = r->englishName;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values other than EOF.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(FxTable::indexOfKey(r->key), i);
        // indexOfName accepts three spellings of a row: its key, its English name whatever the
        // case, and its index in decimal. indexOfKey is only asked for the key.
        EXPECT_EQ(FxTable::indexOfName(r->key), i);
        EXPECT_EQ(FxTable::indexOfName(upper.c_str()), i);
        EXPECT_EQ(FxTable::indexOfName(std::to_string(i).c_str()), i);
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(i));
        ASSERT_NE(fx, nullptr);
        // A processor that has not run yet reports -1, which sets it apart from one that stands at
        // 0.
        EXPECT_EQ(fx->getLastProgress(), -1);
    }
    // -1 and COUNT are the nearest indexes outside the table. The factories and text lookups
    // answer them with null rather than with a default effect.
    for (std::int32_t bad : {-1, FxTable::COUNT, 100}) {
        EXPECT_EQ(FxTable::row(bad), nullptr);
        EXPECT_EQ(FxTable::createWavProc(bad), nullptr);
        EXPECT_EQ(FxTable::englishName(bad), nullptr);
        EXPECT_EQ(FxTable::key(bad), nullptr);
        EXPECT_FALSE(FxTable::availableLive(bad));
        EXPECT_EQ(FxTable::createLiveFx(bad, 48000), nullptr);
    }
    // These are near misses for the number form: "-1" is a number outside the table, "08x" has
    // digits followed by a letter, and "99999999999" does not fit in 32 bits.
    for (const char* bad : {"rapper", "", "-1", "08x", "99999999999"}) EXPECT_EQ(FxTable::indexOfName(bad), -1) << bad;
    EXPECT_EQ(FxTable::indexOfKey(nullptr), -1);
    EXPECT_EQ(FxTable::indexOfName(nullptr), -1);
}

TEST(FxTable, WhatRunsLiveIsWhatTheRowSays) {
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        const FxTable::Row* r = FxTable::row(i);
        SCOPED_TRACE(r->key);
        EXPECT_EQ(FxTable::availableLive(i), r->live != FxTable::Live::No);
        EXPECT_EQ(LiveVoice::availableLive(i), r->live != FxTable::Live::No);
        for (std::int32_t rate : {8000, 16000, 44100, 48000, 192000}) {
            std::unique_ptr<LiveFx> fx(FxTable::createLiveFx(i, rate));
            // Only Live::Effect yields an effect object, and it does so at each of these rates.
            // Live::Through can run live as well, but has no object here.
            EXPECT_EQ(fx != nullptr, r->live == FxTable::Live::Effect) << rate;
            if (fx) {
                EXPECT_TRUE(fx->ready()) << rate;
            }
        }
        std::unique_ptr<LiveChain> chain(LiveVoice::createChain(i, 48000));
        // Unlike createLiveFx, createChain returns an object for a Through row too, so null here
        // means only that the effect cannot run live.
        EXPECT_EQ(chain != nullptr, r->live != FxTable::Live::No);
        if (chain) {
            EXPECT_TRUE(chain->ready());
        }
        // A live voice takes it exactly when it can run live.
        LiveVoice voice;
        EXPECT_EQ(voice.setEffect(i), r->live != FxTable::Live::No);
    }
    EXPECT_EQ(FxTable::row(FxTable::NO_EFFECT)->live, FxTable::Live::Through);
}

TEST(FxTable, ThePitchFactorsOfflineAndLiveAreTheSame) {
    // The offline effect rounds the row's factor to 1/1024 as the live shifter does.
    Samples in = makeSamples(voicetest::tone(10000));
    // Counts the rows really compared. Without it the test would also pass if the cast or the
    // factor check skipped the whole table.
    std::int32_t pitched = 0;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        const FxTable::Row* r = FxTable::row(i);
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(i));
        auto* pts = dynamic_cast<WpPitchAndTimeStretch*>(fx.get());
        // Rows of another processor class, and those that leave the pitch alone, have no factor to
        // compare.
        if (pts == nullptr || r->pitch == 1.0f) continue;
        SCOPED_TRACE(r->key);
        pitched++;
        pts->init(in.get(), 8000);
        // getStretch holds one factor per grain in 1/1024; the second grain stands for the effect
        // here.
        EXPECT_EQ(pts->getSynth()->getStretch()[1], LivePitchShift::stretchOf(r->pitch));
        pts->cleanUp();
    }
    EXPECT_GE(pitched, 2); // High pitch and Low pitch at least
    // 1.8 * 1024 = 1843.2 rounds to 1843, while 0.75 * 1024 is exactly 768.
    EXPECT_EQ(LivePitchShift::stretchOf(1.8f), 1843);
    EXPECT_EQ(LivePitchShift::stretchOf(0.75f), 768);
}

TEST(FxTable, TheAmountInSemitonesTunesOnlyThePitchEffects) {
    // The engine's factor (1/1024) for each amount, worked out by hand from 2^(n / 12); 0 for a
    // voice the effect refuses. Semitones 0 is the designed factor, not 2^0.
    struct Case {
        std::int32_t index, semitones, stretch;
    };
    Samples in = makeSamples(voicetest::tone(10000));
    // For example, 7 semitones give 2^(7 / 12) * 1024 = 1534.3, so 1534, and -1 gives 966.5, so
    // 967. Low pitch at -5 gives 767 against 768 for the designed factor: close, but still told
    // apart. High pitch takes only upward amounts and Low pitch only downward ones, up to an
    // octave; the other effects listed take nothing but 0.
    for (const Case& c : std::vector<Case>{{FxTable::HIGH_PITCH, 0, 1843},
                                           {FxTable::HIGH_PITCH, 1, 1085},
                                           {FxTable::HIGH_PITCH, 7, 1534},
                                           {FxTable::HIGH_PITCH, 12, 2048},
                                           {FxTable::HIGH_PITCH, 13, 0},
                                           {FxTable::HIGH_PITCH, -1, 0},
                                           {FxTable::LOW_PITCH, 0, 768},
                                           {FxTable::LOW_PITCH, -1, 967},
                                           {FxTable::LOW_PITCH, -5, 767},
                                           {FxTable::LOW_PITCH, -12, 512},
                                           {FxTable::LOW_PITCH, -13, 0},
                                           {FxTable::LOW_PITCH, 1, 0},
                                           {FxTable::ROBOT, 0, 1024},
                                           {FxTable::ROBOT, 1, 0},
                                           {FxTable::DRUNK, -1, 0},
                                           {FxTable::FAST_TALKER, 0, 1024},
                                           {FxTable::FAST_TALKER, 2, 0}}) {
        SCOPED_TRACE(std::string(FxTable::key(c.index)) + " " + std::to_string(c.semitones));
        FxVoice voice;
        voice.semitones = c.semitones;
        // takes must give the same answer as the factories, so that a caller can ask before
        // creating.
        EXPECT_EQ(FxTable::takes(c.index, voice), c.stretch != 0);
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(c.index, voice));
        std::unique_ptr<LiveFx> live(FxTable::createLiveFx(c.index, 48000, voice));
        if (c.stretch == 0) {
            EXPECT_EQ(fx, nullptr);
            EXPECT_EQ(live, nullptr);
            // 0 marks a refused voice; it cannot be mistaken for a factor, as the accepted ones
            // here run from 0.5 to 2.
            EXPECT_EQ(FxTable::pitchOf(c.index, voice), 0.0f);
            voice.keepFormants = true;
            // Asking for the natural voice does not make a refused amount acceptable. The
            // unique_ptr frees the object if one is returned after all.
            EXPECT_EQ(std::unique_ptr<WavProc>(FxTable::createWavProc(c.index, voice)), nullptr);
            continue;
        }
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(LivePitchShift::stretchOf(FxTable::pitchOf(c.index, voice)), c.stretch);
        // Robot is accepted at 0 but is of another class, so for it only pitchOf is compared.
        if (auto* pts = dynamic_cast<WpPitchAndTimeStretch*>(fx.get())) {
            pts->init(in.get(), 8000);
            EXPECT_EQ(pts->getSynth()->getStretch()[1], c.stretch);
            pts->cleanUp();
        }
        // Robot and Fast talker at 0 end here: without an amount they need not have a live effect,
        // and the shifter below would not be their counterpart.
        if (!FxTable::hasAmount(c.index)) continue;
        // The streaming effect runs at the same factor: sample for sample the shifter made by hand.
        ASSERT_NE(live, nullptr);
        LivePitchShift direct(48000, c.stretch);
        std::vector<float> a(4000), b(4000);
        // Both buffers get the same sine, about 535 Hz at 48000 samples a second (0.07 * 48000 / 2
        // pi). Each is then processed in place.
        for (std::size_t k = 0; k < a.size(); ++k) a[k] = b[k] = 0.5f * std::sin(0.07 * static_cast<double>(k));
        live->process(a.data(), a.data(), static_cast<std::int32_t>(a.size()));
        direct.process(b.data(), b.data(), static_cast<std::int32_t>(b.size()));
        // Exact equality of floats is intended: two fresh shifters with the same rate, factor and
        // input must do the same arithmetic. A factor off by 1/1024 would show here.
        EXPECT_EQ(a, b);
    }
    // The designed voice is the row's factor to the bit; the ranges are those of the contract.
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) EXPECT_EQ(FxTable::pitchOf(i, FxVoice{}), FxTable::row(i)->pitch);
    EXPECT_EQ(FxTable::pitchOf(-1, FxVoice{}), 0.0f);
    EXPECT_EQ(FxTable::minSemitones(FxTable::HIGH_PITCH), 1);
    EXPECT_EQ(FxTable::maxSemitones(FxTable::HIGH_PITCH), 12);
    EXPECT_EQ(FxTable::minSemitones(FxTable::LOW_PITCH), -12);
    EXPECT_EQ(FxTable::maxSemitones(FxTable::LOW_PITCH), -1);
    for (std::int32_t i : {-1, 0, 1, 2, 5, 6, 7, 8}) EXPECT_FALSE(FxTable::hasAmount(i)) << i;
}

TEST(FxTable, TheAmountStepsOverTheDesignedFactorInItsPlace) {
    // x 1.8 is +10.18 semitones, x 0.75 is -4.98: a step reaches it between its neighbours.
    struct Case {
        std::int32_t index, from, dir, to;
    };
    // The order of the steps is 1 to 10, 0, 11, 12 for High pitch and -12 to -5, 0, -4 to -1 for
    // Low pitch. A step past either end, a dir of 0, an amount the effect refuses and an unknown
    // index all return the starting amount.
    for (const Case& c : std::vector<Case>{{FxTable::HIGH_PITCH, 0, 1, 11},
                                           {FxTable::HIGH_PITCH, 0, -1, 10},
                                           {FxTable::HIGH_PITCH, 10, 1, 0},
                                           {FxTable::HIGH_PITCH, 11, -1, 0},
                                           {FxTable::HIGH_PITCH, 12, 1, 12},
                                           {FxTable::HIGH_PITCH, 1, -1, 1},
                                           {FxTable::HIGH_PITCH, 3, 5, 4}, // one step, however large dir
                                           {FxTable::LOW_PITCH, 0, -1, -5},
                                           {FxTable::LOW_PITCH, 0, 1, -4},
                                           {FxTable::LOW_PITCH, -5, 1, 0},
                                           {FxTable::LOW_PITCH, -1, 1, -1},
                                           {FxTable::LOW_PITCH, -12, -1, -12},
                                           {FxTable::LOW_PITCH, -7, 0, -7},
                                           {FxTable::HIGH_PITCH, -3, 1, -3}, // not an amount it takes
                                           {FxTable::ROBOT, 0, 1, 0},
                                           {-1, 0, 1, 0}}) {
        EXPECT_EQ(FxTable::stepSemitones(c.index, c.from, c.dir), c.to) << c.index << " " << c.from << " " << c.dir;
    }
    // Up from the lowest to the highest visits every amount once, the designed one included.
    for (std::int32_t fx : {FxTable::HIGH_PITCH, FxTable::LOW_PITCH}) {
        std::set<std::int32_t> seen;
        std::int32_t n = FxTable::minSemitones(fx);
        for (;;) {
            EXPECT_TRUE(seen.insert(n).second) << n;
            const std::int32_t next = FxTable::stepSemitones(fx, n, 1);
            // At the top a step returns its own argument, which is how the walk knows it has
            // ended.
            if (next == n) break;
            // A step down must undo the step up, also on both sides of the designed factor: 10 to
            // 0 and back to 10, then 0 to 11 and back to 0.
            EXPECT_EQ(FxTable::stepSemitones(fx, next, -1), n);
            n = next;
        }
        EXPECT_EQ(n, FxTable::maxSemitones(fx));
        // Twelve semitone amounts and the designed one.
        EXPECT_EQ(seen.size(), 13u);
        EXPECT_EQ(seen.count(0), 1u);
    }
}

TEST(FxTable, TheNaturalVoiceOnlyWhereTheEffectHasOne) {
    for (std::int32_t semitones : {0, 3, -3}) {
        for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
            FxVoice voice;
            voice.keepFormants = true;
            // An amount the effect refuses would make the factory return null, so it falls back to
            // 0. Thus 3 reaches High pitch and -3 reaches Low pitch, while the others are made at
            // 0.
            voice.semitones = FxTable::takes(i, FxVoice{semitones, false}) ? semitones : 0;
            std::unique_ptr<WavProc> fx(FxTable::createWavProc(i, voice));
            ASSERT_NE(fx, nullptr) << i;
            // An effect without a natural voice is still created when keepFormants is set; it just
            // isn't a WpNaturalPitch.
            EXPECT_EQ(dynamic_cast<WpNaturalPitch*>(fx.get()) != nullptr, FxTable::hasNatural(i)) << i;
        }
    }
    EXPECT_TRUE(FxTable::hasNatural(FxTable::HIGH_PITCH));
    EXPECT_TRUE(FxTable::hasNatural(FxTable::LOW_PITCH));
}

TEST(FxTable, ListingsFollowTheTable) {
    for (bool liveOnly : {false, true}) {
        SCOPED_TRACE(liveOnly ? "live" : "all");
        std::istringstream lines(FxTable::listing(liveOnly));
        std::string line, keys;
        // Counts the rows listed so far, not the index, so the first key gets no comma before it
        // even if earlier rows were left out of the live list.
        std::int32_t next = 0;
        for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
            if (liveOnly && !FxTable::availableLive(i)) continue;
            ASSERT_TRUE(std::getline(lines, line)) << i;
            char expected[96];
            // The key is padded on the right to 16 columns so that the names line up; a longer key
            // would not be cut.
            std::snprintf(expected, sizeof expected, "%d  %-16s %s", static_cast<int>(i), FxTable::key(i),
                          FxTable::englishName(i));
            EXPECT_EQ(line, expected);
            keys += (next++ ? ", " : "") + std::string(FxTable::key(i));
        }
        // Nothing may follow the last expected row.
        EXPECT_FALSE(std::getline(lines, line)) << line;
        EXPECT_EQ(FxTable::keys(liveOnly), keys);
    }
}

TEST(FxTable, EffectTypesAndModes) {
    // The temporary pointer lives to the end of its full expression, long enough for a single
    // cast. The two effects needed over several statements are therefore kept in variables.
    auto make = [](std::int32_t i) { return std::unique_ptr<WavProc>(FxTable::createWavProc(i)); };
    EXPECT_NE(dynamic_cast<WpNoEffect*>(make(FxTable::NO_EFFECT).get()), nullptr);
    EXPECT_NE(dynamic_cast<WpReverse*>(make(FxTable::BACKWARDS).get()), nullptr);
    auto robot = make(FxTable::ROBOT);
    auto flip = make(FxTable::INTONATION_FLIP);
    ASSERT_NE(dynamic_cast<WpRobot*>(robot.get()), nullptr);
    ASSERT_NE(dynamic_cast<WpRobot*>(flip.get()), nullptr);
    // Both effects share one class, so only the mode shows that the table did not swap them.
    EXPECT_EQ(dynamic_cast<WpRobot*>(robot.get())->getMode(), 1);
    EXPECT_EQ(dynamic_cast<WpRobot*>(flip.get())->getMode(), 2);
}

TEST(FxTable, PitchAndTempoParameters) {
    // Grain spacing (from the grain count), factor, output positions and length per entry.
    struct Case {
        std::int32_t index, grains, stretch, secondDst, dstLength;
    };
    Samples in = makeSamples(voicetest::tone(10000));
    // 50 grains of 10000 samples lie 200 apart, and 40 lie 250 apart. The output ends at the last
    // grain's position plus its fade and search lengths: Fast talker gives 49 * 100 + 200 = 5100
    // samples, about half the input, and Drunk 39 * 500 + 300 = 19800, about twice.
    for (const Case& c : std::vector<Case>{{FxTable::HIGH_PITCH, 50, 1843, 200, 49 * 200 + 200},
                                           {FxTable::LOW_PITCH, 50, 768, 200, 49 * 200 + 200},
                                           {FxTable::FAST_TALKER, 50, 1024, 100, 49 * 100 + 200},
                                           {FxTable::DRUNK, 40, 1024, 500, 39 * 500 + 300}}) {
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(c.index));
        auto* pts = dynamic_cast<WpPitchAndTimeStretch*>(fx.get());
        ASSERT_NE(pts, nullptr) << c.index;
        pts->init(in.get(), 8000);
        GranularSynth* gs = pts->getSynth();
        EXPECT_EQ(gs->getNumGrains(), c.grains) << c.index;
        EXPECT_EQ(gs->getStretch()[1], c.stretch) << c.index;
        // Grain positions are in 1/1024 of a sample.
        EXPECT_EQ(gs->getDstPos()[1], c.secondDst * 1024) << c.index;
        EXPECT_EQ(gs->getDstLength(), c.dstLength) << c.index;
        pts->cleanUp();
    }
}

TEST(FxTable, ReusedObjectsDoNotRememberEarlierRuns) {
    Samples a = makeSamples(voicetest::tone(12000, 1));
    Samples b = makeSamples(voicetest::tone(9000, 2));
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        // The noise of the effects that have some starts again from the seed at each run.
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(i));
        fx->setSeed(7);
        Samples first = runEffect(*fx, a.get());
        fx->setSeed(7);
        // The run in between has another length and other content, so a buffer or a position kept
        // from it would change the third result.
        Samples other = runEffect(*fx, b.get());
        fx->setSeed(7);
        Samples again = runEffect(*fx, a.get());
        ASSERT_TRUE(first && other && again) << i;
        EXPECT_EQ(toVector(again.get()), toVector(first.get())) << i;
    }
}

TEST(FxTable, SeedReachesOnlyTheEffectsWithNoise) {
    // Through the base class: the vocoder's noise follows the seed, every other effect ignores it.
    Samples in = makeSamples(voicetest::tone(3200, 3));
    // Makes a fresh effect for each call, so equal results cannot come from kept state. A null
    // seed means setSeed is not called at all.
    auto output = [&](std::int32_t index, const std::int32_t* seed) {
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(index));
        if (seed) fx->setSeed(*seed);
        Samples out = runEffect(*fx, in.get());
        EXPECT_TRUE(out) << index;
        // The ASSERT macros cannot be used in a function that returns a value, so a failed run is
        // reported by EXPECT and gives an empty vector.
        return out ? toVector(out.get()) : std::vector<std::int32_t>{};
    };
    const std::int32_t five = 5, six = 6;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        std::vector<std::int32_t> seeded = output(i, &five);
        EXPECT_EQ(output(i, &five), seeded) << i;
        if (i == FxTable::ROBOT || i == FxTable::INTONATION_FLIP) {
            // A processor made directly, with the mode spelled out, must match the one from the
            // table: the seed set through the base class reaches the same noise.
            WpRobot direct(i == FxTable::ROBOT ? WpRobot::MODE_ROBOT : WpRobot::MODE_INTONATION_FLIP);
            direct.setSeed(five);
            Samples out = runEffect(direct, in.get());
            ASSERT_TRUE(out) << i;
            EXPECT_EQ(toVector(out.get()), seeded) << i;
            EXPECT_NE(output(i, &six), seeded) << i;
        } else {
            // Leaving the seed unset gives the same output as seed 5, so the effect takes no
            // notice of it.
            EXPECT_EQ(output(i, nullptr), seeded) << i;
        }
    }
}

namespace {

// Reads a file of the source tree, rel being relative to its root. If it cannot be opened, a
// failure is recorded and the text is empty, so the caller's own checks fail too.
std::string readSource(const std::string& rel) {
    std::ifstream in(std::string(PARLOMAT_SOURCE_DIR) + "/" + rel);
    EXPECT_TRUE(in.good()) << rel;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line breaks and runs of spaces as one space.
std::string oneLine(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// Words go up to twelve and larger numbers become digits, 13 giving "13". The pattern in
// TheTextsSayHowManyEffectsThereAre knows the same words, so the two must be extended together.
std::string numberWord(std::int32_t n) {
    static const char* const words[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                        "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return n >= 0 && n <= 12 ? words[n] : std::to_string(n);
}

// The English names joined by ", ", the last by `last`.
std::string nameList(const char* last) {
    std::string s;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        // The separator goes before each name but the first. With " and " as `last`, three names
        // read "A, B and C".
        if (i > 0) s += i + 1 == FxTable::COUNT ? last : ", ";
        s += FxTable::englishName(i);
    }
    return s;
}

} // namespace

TEST(FxTable, TheManPagesListTheEffectsOfTheTable) {
    // Each tool's page has a table of INDEX KEY NAME: every effect, or those that can run live.
    struct Page {
        const char* path;
        bool liveOnly;
    };
    for (const Page& p :
         {Page{"tools/parlomat-fx/parlomat-fx.1", false}, Page{"tools/parlomat-live/parlomat-live.1", true}}) {
        SCOPED_TRACE(p.path);
        const std::string page = readSource(p.path);
        const std::string mark = "\n.TS\nl l l.\n";
        // If the mark is not found, begin is npos and this second search also returns npos, so
        // both can be checked afterwards.
        std::size_t begin = page.find(mark), end = page.find("\n.TE", begin);
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        // The match for the end starts at the line break that closes the last row; end + 1 keeps
        // that break, as each expected row ends with one.
        std::string rows = page.substr(begin + mark.size(), end + 1 - (begin + mark.size())), expected;
        for (std::int32_t i = 0; i < FxTable::COUNT; ++i)
            if (!p.liveOnly || FxTable::availableLive(i))
                expected += std::to_string(i) + "\t" + FxTable::key(i) + "\t" + FxTable::englishName(i) + "\n";
        // Compares the whole block, so a row too many, a changed order or spaces in place of tabs
        // fail as well.
        EXPECT_EQ(rows, expected);
    }
}

TEST(FxTable, TheDescriptionsNameEveryEffect) {
    // Where the application is described, the number of effects and their English names.
    const std::string n = numberWord(FxTable::COUNT);
    struct Text {
        const char* path;
        std::string expected;
    };
    // The wording differs by file: the first two put the names in brackets with commas throughout,
    // the third has "and" before the last name and a full stop.
    for (const Text& t :
         {Text{"README.md", "through " + n + " effects (" + nameList(", ") + ")"},
          Text{"data/parlomat.1", "one of " + n + " effects (" + nameList(", ") + ")"},
          Text{"data/org.parlomat.Parlomat.metainfo.xml", "one of " + n + " effects: " + nameList(" and ") + "."}}) {
        SCOPED_TRACE(t.path);
        // The texts wrap their lines freely, so they are reduced to single spaces before the
        // search.
        EXPECT_NE(oneLine(readSource(t.path)).find(t.expected), std::string::npos) << t.expected;
    }
}

TEST(FxTable, TheTextsSayHowManyEffectsThereAre) {
    // "eight effects", "the eight voice effects", "the same eight voices": the table's number.
    const std::regex counted("\\b(zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve) "
                             "(voice )?(effects|voices)\\b",
                             std::regex::icase);
    const std::string n = numberWord(FxTable::COUNT);
    std::int32_t seen = 0;
    for (const char* path : {"README.md", "data/parlomat.1", "data/org.parlomat.Parlomat.metainfo.xml",
                             "tools/parlomat-fx/parlomat-fx.1", "tools/parlomat-live/parlomat-live.1"}) {
        SCOPED_TRACE(path);
        // Must stay a named variable: the regex iterators below point into this string.
        const std::string text = oneLine(readSource(path));
        for (auto m = std::sregex_iterator(text.begin(), text.end(), counted); m != std::sregex_iterator(); ++m) {
            std::string word = (*m)[1].str();
            // The pattern ignores case, so a word that opens a sentence, as in "Eight effects", is
            // lowered before it is compared.
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(word, n) << m->str();
            seen++;
        }
    }
    // Guards against passing because the pattern matched nothing.
    EXPECT_GE(seen, 5); // the texts do say it
}
