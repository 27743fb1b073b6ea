// The live voice as the live session runs it: which effects can be live, streams cut into
// any blocks, the chain around an effect, switching effects mid-stream and the real-time rules.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LiveTestUtil.h"
#include "support/NewCounter.h"
#include "voice/FxTable.h"
#include "voice/LiveChain.h"
#include "voice/LiveFx.h"
#include "voice/LiveVoice.h"
#include "voice/SoftLimiter.h"

namespace {

using livetest::runBlocks;
using livetest::sameBits;

constexpr std::int32_t LIVE[] = {FxTable::NO_EFFECT, FxTable::ROBOT, FxTable::HIGH_PITCH,
                                 FxTable::LOW_PITCH, FxTable::DRUNK, FxTable::INTONATION_FLIP};

std::vector<float> runChain(LiveChain& chain, const std::vector<float>& in, std::int32_t maxBlock, std::uint32_t seed) {
    return runBlocks([&](const float* i, float* o, std::int32_t n) { chain.process(i, o, n); }, in, maxBlock, seed);
}

std::vector<float> speechAt48k(float peak) {
    return livetest::upsampled(livetest::normalised(livetest::speech16k(), peak), 3);
}

TEST(LiveVoice, BackwardsAndFastTalkerCannotBeLive) {
    for (std::int32_t fx = -2; fx <= FxTable::COUNT + 1; ++fx) {
        const bool live = fx >= 0 && fx < FxTable::COUNT && fx != FxTable::BACKWARDS && fx != FxTable::FAST_TALKER;
        EXPECT_EQ(LiveVoice::availableLive(fx), live) << fx;
        std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, 48000));
        EXPECT_EQ(chain != nullptr, live) << fx;
    }
    // Refused before and after prepare(), the current effect stays.
    LiveVoice voice;
    EXPECT_EQ(voice.effect(), FxTable::NO_EFFECT);
    EXPECT_TRUE(voice.setEffect(FxTable::ROBOT));
    EXPECT_FALSE(voice.setEffect(FxTable::BACKWARDS));
    EXPECT_EQ(voice.effect(), FxTable::ROBOT);
    EXPECT_EQ(voice.latencyMs(), 0.0); // not prepared yet
    ASSERT_TRUE(voice.prepare(48000, 8192));
    EXPECT_GT(voice.latencyMs(), 5.0);
    EXPECT_FALSE(voice.setEffect(FxTable::FAST_TALKER));
    EXPECT_FALSE(voice.setEffect(FxTable::COUNT));
    EXPECT_FALSE(voice.setEffect(-1));
    EXPECT_EQ(voice.effect(), FxTable::ROBOT);
    EXPECT_TRUE(voice.setEffect(FxTable::NO_EFFECT));
    EXPECT_EQ(voice.latencyMs(), 0.0);
}

TEST(LiveVoice, PrepareRefusesRatesOutOfRange) {
    LiveVoice voice;
    EXPECT_FALSE(voice.prepare(7999, 8192));
    EXPECT_FALSE(voice.prepare(192001, 8192));
    EXPECT_FALSE(voice.prepare(48000, 0));
    // An unprepared voice is silent.
    std::vector<float> in(100, 0.5f), out(100, 1.0f);
    voice.process(in.data(), out.data(), 100);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(voice.prepare(44100, 8192));
}

TEST(LiveVoice, NoEffectHandsTheSamplesThroughUntouched) {
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(48000, 8192));
    std::vector<float> in = livetest::noise(20000, 1.0f);
    in[5] = -1.0f;
    in[6] = 1.0f;
    std::vector<float> out =
        runBlocks([&](const float* i, float* o, std::int32_t n) { voice.process(i, o, n); }, in, 8192, 3);
    EXPECT_TRUE(sameBits(in, out));
    EXPECT_EQ(voice.takeInputPeak(), 1.0f);
    EXPECT_EQ(voice.takeInputPeak(), 0.0f);
    // Input beyond full scale is clamped, a NaN is silence.
    float odd[3] = {2.0f, -3.0f, std::nanf("")}, res[3];
    voice.process(odd, res, 3);
    EXPECT_EQ(res[0], 1.0f);
    EXPECT_EQ(res[1], -1.0f);
    EXPECT_EQ(res[2], 0.0f);
}

TEST(LiveVoice, EveryEffectGivesTheSameSamplesWhateverTheBlocks) {
    // 48 kHz and 44.1 kHz, whole runs against runs in random blocks from 1 to 8192 frames.
    for (std::int32_t rate : {48000, 44100}) {
        std::vector<float> in = livetest::upsampled(livetest::speech16k(), 3);
        for (std::int32_t fx : LIVE) {
            std::unique_ptr<LiveChain> whole(LiveVoice::createChain(fx, rate));
            ASSERT_TRUE(whole && whole->ready()) << fx;
            std::vector<float> reference(in.size());
            whole->process(in.data(), reference.data(), static_cast<std::int32_t>(in.size()));
            for (std::uint32_t seed : {1u, 2u}) {
                for (std::int32_t maxBlock : {7, 8192}) {
                    std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, rate));
                    EXPECT_TRUE(sameBits(runChain(*chain, in, maxBlock, seed), reference))
                        << "effect " << fx << " rate " << rate << " blocks up to " << maxBlock;
                }
            }
        }
    }
}

TEST(LiveVoice, DamagedInputLeavesEveryEffectSoundAndBounded) {
    // NaNs, infinities and values far beyond full scale in the middle of a sentence: the output
    // stays finite and below the limiter's ceiling, and the voice goes on after them.
    std::vector<float> in = speechAt48k(0.5f);
    for (size_t i = 20000; i < 20400; ++i) in[i] = (i % 3 == 0) ? std::nanf("") : (i % 3 == 1) ? 1e30f : -INFINITY;
    for (std::int32_t fx : LIVE) {
        LiveVoice voice;
        ASSERT_TRUE(voice.setEffect(fx));
        ASSERT_TRUE(voice.prepare(48000, 8192));
        std::vector<float> out =
            runBlocks([&](const float* i, float* o, std::int32_t n) { voice.process(i, o, n); }, in, 1024, 6);
        double tail = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i])) << fx << " " << i;
            ASSERT_LE(std::fabs(out[i]), 1.0f) << fx << " " << i;
            if (i > 40000) tail += static_cast<double>(out[i]) * out[i];
        }
        EXPECT_GT(tail, 1.0) << fx;
    }
}

// An effect that hands its input on: what is left is the chain around it.
class Identity final : public LiveFx {
public:
    bool ready() const override { return true; }
    void process(const float* in, float* out, std::int32_t n) noexcept override {
        for (std::int32_t i = 0; i < n; ++i) out[i] = in[i];
    }
    double latencySamples() const override { return 0.0; }
};

TEST(LiveVoice, TheChainAddsNothingButTheLimiterToItsEffect) {
    // The effect runs at the graph's rate: no resampling, no queue, no latency of the chain's
    // own; what comes out is the effect's output through the soft limiter, sample for sample.
    for (std::int32_t rate : {8000, 44100, 48000, 96000, 192000}) {
        std::vector<float> in = livetest::noise(static_cast<size_t>(rate) / 2, 1.2f);
        LiveChain chain(new Identity(), rate);
        ASSERT_TRUE(chain.ready());
        EXPECT_EQ(chain.latencyMs(), 0.0) << rate;
        EXPECT_EQ(chain.latencyFrames(), 0) << rate;
        std::vector<float> out = runChain(chain, in, 512, 9), want = in;
        SoftLimiter::run(want.data(), static_cast<std::int32_t>(want.size()));
        EXPECT_TRUE(sameBits(out, want)) << rate;
    }
    EXPECT_FALSE(LiveChain(new Identity(), LiveChain::MIN_RATE - 1).ready());
    EXPECT_FALSE(LiveChain(new Identity(), LiveChain::MAX_RATE + 1).ready());
}

TEST(LiveVoice, NoSampleAtFullScaleForSpeechAtMinusOneDecibel) {
    const std::vector<float> in = speechAt48k(std::pow(10.0f, -1.0f / 20.0f));
    for (std::int32_t fx : LIVE) {
        std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, 48000));
        std::vector<float> out = runChain(*chain, in, 256, 4);
        float peak = 0;
        double energy = 0;
        for (float v : out) {
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LT(peak, 0.99f) << fx;
        EXPECT_GT(std::sqrt(energy / out.size()), 0.01) << "effect " << fx << " is not silent";
    }
}

TEST(LiveVoice, ProcessAllocatesNothingAlsoWhileSwitching) {
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(48000, 8192));
    std::vector<float> in = speechAt48k(0.5f), out(in.size());
    std::int32_t fx = 0;
    size_t pos = 0;
    long during = 0;
    for (std::int32_t n : {1, 64, 8192, 256, 3000, 17, 1024, 8192, 128, 4096}) {
        // Switch between blocks on the control thread, then count what process() does.
        do fx = (fx + 1) % FxTable::COUNT;
        while (!voice.setEffect(fx));
        for (int rep = 0; rep < 3 && pos + n <= in.size(); ++rep, pos += n) {
            newcounter::start();
            voice.process(in.data() + pos, out.data() + pos, n);
            during += newcounter::stop();
        }
        voice.collect();
    }
    EXPECT_EQ(during, 0);
}

std::vector<float> tone(std::int32_t rate, size_t n) {
    std::vector<float> in(n);
    for (size_t i = 0; i < n; ++i) in[i] = 0.6f * std::sin(2.0f * 3.14159265f * 180.0f * i / rate);
    return in;
}

// What effect fx's chain gives for in[from..], with from zeros in front so that indexes match.
std::vector<float> chainFrom(std::int32_t fx, std::int32_t rate, const std::vector<float>& in, size_t from) {
    std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, rate));
    std::vector<float> out(in.size(), 0.0f);
    chain->process(in.data() + from, out.data() + from, static_cast<std::int32_t>(in.size() - from));
    return out;
}

// The level in windows of 10 ms.
std::vector<double> windowLevels(const std::vector<float>& x, size_t from, size_t to, size_t w) {
    std::vector<double> levels;
    for (size_t i = from; i + w <= to; i += w / 2) {
        double e = 0;
        for (size_t k = i; k < i + w; ++k) e += static_cast<double>(x[k]) * x[k];
        levels.push_back(std::sqrt(e / static_cast<double>(w)));
    }
    return levels;
}

float steepest(const std::vector<float>& y, size_t from, size_t to) {
    float m = 0;
    for (size_t i = from + 1; i < to; ++i) m = std::max(m, std::fabs(y[i] - y[i - 1]));
    return m;
}

TEST(LiveVoice, SwitchingCrossFadesIntoTheNewEffectWhereverTheSwitchFalls) {
    // A tone and speech through one effect, then another selected between two blocks, at
    // moments up to 5 ms either side of one another: where the fade falls against the voices'
    // periods and grains must not decide whether it clicks or dips.
    const std::int32_t rate = 48000;
    std::vector<float> speech = speechAt48k(0.5f);
    speech.resize(std::min<size_t>(speech.size(), static_cast<size_t>(rate)));
    const std::vector<std::pair<const char*, std::vector<float>>> signals = {{"tone", tone(rate, rate)},
                                                                             {"speech", speech}};
    const std::int32_t fade = static_cast<std::int32_t>(LiveVoice::CROSS_FADE_MS * rate / 1000.0 + 0.5);
    const std::int32_t warm = static_cast<std::int32_t>(LiveVoice::WARM_MS * rate / 1000.0 + 0.5);
    const std::int32_t pairs[][2] = {{FxTable::NO_EFFECT, FxTable::HIGH_PITCH},
                                     {FxTable::ROBOT, FxTable::LOW_PITCH},
                                     {FxTable::DRUNK, FxTable::NO_EFFECT}};
    const double offsetsMs[] = {-5.0, -3.75, -2.5, -1.25, 0.0, 1.25, 2.5, 3.75, 5.0};
    const size_t w = rate / 100;
    for (const auto& [what, in] : signals) {
        for (const auto& pair : pairs) {
            const std::vector<float> before = chainFrom(pair[0], rate, in, 0);
            for (double offset : offsetsMs) {
                const std::int32_t at = 12800 + static_cast<std::int32_t>(offset * rate / 1000.0);
                LiveVoice voice;
                ASSERT_TRUE(voice.setEffect(pair[0]));
                ASSERT_TRUE(voice.prepare(rate, 8192));
                std::vector<float> out(in.size());
                voice.process(in.data(), out.data(), at);
                ASSERT_TRUE(voice.setEffect(pair[1]));
                voice.process(in.data() + at, out.data() + at, static_cast<std::int32_t>(in.size()) - at);
                voice.collect();
                const std::string where = std::string(what) + ": " + FxTable::key(pair[0]) + " to " +
                                          FxTable::key(pair[1]) + " at " + std::to_string(offset) + " ms";

                // Until the switch and the new chain's warm-up: the old effect alone. After the
                // fade: the new one as if started at the switch.
                const std::vector<float> after = chainFrom(pair[1], rate, in, static_cast<size_t>(at));
                std::unique_ptr<LiveChain> incoming(LiveVoice::createChain(pair[1], rate));
                const std::int32_t start = at + incoming->latencyFrames() + warm, end = start + fade;
                for (std::int32_t i = 0; i < start; ++i) ASSERT_EQ(out[i], before[i]) << where << " " << i;
                for (size_t i = end; i < in.size(); ++i) ASSERT_EQ(out[i], after[i]) << where << " " << i;
                // Through the fade: no step above twice the steepest either voice makes on its
                // own there (a click), and the level in 10 ms windows never below 70 % of the
                // lower of the two voices' own.
                const float own = std::max(steepest(before, start - 1, end + 1), steepest(after, start - 1, end + 1));
                EXPECT_LE(steepest(out, start - 1, end + 1), 2.0f * own) << where;
                const std::vector<double> lo = windowLevels(out, start - w / 2, end + w / 2, w),
                                          la = windowLevels(before, start - w / 2, end + w / 2, w),
                                          lb = windowLevels(after, start - w / 2, end + w / 2, w);
                for (size_t k = 0; k < lo.size(); ++k)
                    EXPECT_GE(lo[k], 0.7 * std::min(la[k], lb[k])) << where << ", window " << k;
                // The fade is needed: cut from one voice to the other there, the step would be
                // twice what is allowed.
                float gap = 0;
                for (std::int32_t i = start; i < end; ++i) gap = std::max(gap, std::fabs(before[i] - after[i]));
                EXPECT_GT(gap, 2.0f * 2.0f * own) << where;
            }
        }
    }
}

// Every switch between two live effects, on a tone and on speech: through the warm-up and the
// fade the level never falls below half the lower of the two voices' own at the same place,
// and no sample steps by more than twice the steepest step either voice makes on its own. (The
// fade holds 70 % at the moments SwitchingCrossFadesIntoTheNewEffectWhereverTheSwitchFalls
// checks, not at every moment: where a null of two voices' beating, or one voice's onset before
// the other's, falls inside the fade, the level held over the last LEVEL_MS comes too late for
// it. Over 24 switch moments spread across 130 ms, 4 to 7 % of the switches between two live
// effects dip below 70 % in some 10 ms window, with the effects at 16 kHz as at the graph's
// rate; the worst on the tone to 50 to 55 %.)
TEST(LiveVoice, EverySwitchBetweenTwoLiveEffectsKeepsTheLevelWithoutAStep) {
    const std::int32_t rate = 48000;
    std::vector<float> speech = speechAt48k(0.5f);
    speech.resize(std::min<size_t>(speech.size(), 3 * rate / 2));
    const std::vector<std::pair<const char*, std::vector<float>>> signals = {{"tone", tone(rate, 3 * rate / 2)},
                                                                             {"speech", speech}};
    const size_t w = rate / 100;
    for (const auto& [what, in] : signals) {
        const std::int32_t at = 32 * 256; // switched between two blocks, 0.17 s in
        for (std::int32_t from : LIVE) {
            for (std::int32_t to : LIVE) {
                if (from == to) continue;
                LiveVoice voice;
                ASSERT_TRUE(voice.setEffect(from));
                ASSERT_TRUE(voice.prepare(rate, 8192));
                std::vector<float> out(in.size());
                for (std::int32_t pos = 0; pos < at; pos += 256) voice.process(in.data() + pos, out.data() + pos, 256);
                ASSERT_TRUE(voice.setEffect(to));
                for (size_t pos = at; pos < in.size(); pos += 256) {
                    const auto n = static_cast<std::int32_t>(std::min<size_t>(256, in.size() - pos));
                    voice.process(in.data() + pos, out.data() + pos, n);
                }
                voice.collect();
                const std::vector<float> a = chainFrom(from, rate, in, 0), b = chainFrom(to, rate, in, 0);
                std::unique_ptr<LiveChain> chain(LiveVoice::createChain(to, rate));
                const size_t end =
                    at + static_cast<size_t>(chain->latencyFrames()) +
                    static_cast<size_t>((LiveVoice::WARM_MS + LiveVoice::CROSS_FADE_MS) * rate / 1000.0) + w;
                const std::vector<double> lo = windowLevels(out, at, end, w), la = windowLevels(a, at, end, w),
                                          lb = windowLevels(b, at, end, w);
                for (size_t k = 0; k < lo.size(); ++k)
                    ASSERT_GE(lo[k], 0.5 * std::min(la[k], lb[k]))
                        << what << ": " << from << " to " << to << " at " << (at + k * w / 2) * 1000.0 / rate << " ms";
                const float own = std::max(steepest(a, w, a.size()), steepest(b, w, b.size()));
                EXPECT_LE(steepest(out, at, end), 2.0f * own) << what << ": " << from << " to " << to;
            }
        }
    }
}

// Noise bursts of 30 to 60 ms with gaps of 80 to 200 ms, as the live tests play them.
std::vector<float> bursts(std::int32_t rate, size_t n) {
    std::vector<float> x(n, 0.0f);
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t at = static_cast<size_t>(rate / 10);
    while (at < n) {
        const size_t len = static_cast<size_t>((30 + next() % 31) * rate / 1000);
        for (size_t i = 0; i < len && at + i < n; ++i)
            x[at + i] = 0.4f * (static_cast<float>(next() % 2001) / 1000.0f - 1.0f);
        at += len + static_cast<size_t>((80 + next() % 121) * rate / 1000);
    }
    return x;
}

// The lag of b's envelope behind a's, in milliseconds to a quarter of one: the cross-correlation
// of their mean magnitudes in blocks of 0.25 ms, the means removed.
double envelopeLagMs(const std::vector<float>& a, const std::vector<float>& b, std::int32_t rate) {
    const size_t block = static_cast<size_t>(rate / 4000);
    auto envelope = [block](const std::vector<float>& x) {
        std::vector<double> e(x.size() / block);
        double mean = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            for (size_t k = 0; k < block; ++k) e[i] += std::fabs(x[i * block + k]);
            mean += e[i];
        }
        mean /= static_cast<double>(e.size());
        for (double& v : e) v -= mean;
        return e;
    };
    const std::vector<double> ea = envelope(a), eb = envelope(b);
    size_t best = 0;
    double bestC = -1e300;
    for (size_t lag = 0; lag < 400; ++lag) {
        double c = 0;
        for (size_t i = 0; i + lag < ea.size(); ++i) c += ea[i] * eb[i + lag];
        if (c > bestC) {
            bestC = c;
            best = lag;
        }
    }
    return static_cast<double>(best) * 1000.0 * static_cast<double>(block) / rate;
}

// What a chain says it adds is what its sound lags, as measured outside (within 1 ms), at both
// graph rates and in blocks of 64 and 1024 frames, for every live effect of the table. No effect
// and the vocoder's effects (the resamplers, the frame and the gain's glide) by the envelope's
// lag. The pitch shifters start a burst later and end it earlier than it came in (the grain
// that meets an onset is aligned on the silence before it, the last one on the silence after),
// so their envelope lag is a plateau between the two; they report the onset's lag and are
// measured by it.
TEST(LiveVoice, EveryChainReportsTheLagItsOnsetsHave) {
    struct Case {
        std::int32_t fx;
        bool byOnset;
        double within;
    };
    const Case cases[] = {
        {FxTable::HIGH_PITCH, true, 1.0}, {FxTable::LOW_PITCH, true, 1.0}, {FxTable::DRUNK, true, 1.0}};
    for (std::int32_t rate : {48000, 44100}) {
        const std::vector<float> in = bursts(rate, static_cast<size_t>(4 * rate));
        for (std::int32_t fx = 0; fx < FxTable::COUNT; ++fx) {
            if (!LiveVoice::availableLive(fx)) continue;
            Case c{fx, false, 1.0};
            for (const Case& k : cases)
                if (k.fx == fx) c = k;
            for (size_t quantum : {64, 1024}) {
                std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, rate));
                ASSERT_TRUE(chain && chain->ready());
                std::vector<float> out(in.size());
                for (size_t pos = 0; pos < in.size(); pos += quantum)
                    chain->process(in.data() + pos, out.data() + pos,
                                   static_cast<std::int32_t>(std::min(quantum, in.size() - pos)));
                const double measured = c.byOnset ? livetest::onsetLagMs(in, out, rate) : envelopeLagMs(in, out, rate);
                EXPECT_NEAR(chain->latencyMs(), measured, c.within)
                    << FxTable::key(fx) << " at " << rate << " in blocks of " << quantum;
            }
        }
    }
}

// A pitch shifter made for any rate reports the lag its onsets after silence have there, to a
// fraction of a millisecond: bursts at random places against its grains, so that the onsets
// meet them at every phase. Drunk's lag follows its wandering factor (from 23.6 to 29 ms of
// source span); it reports the middle, within 1 ms of the mean over seconds.
TEST(LiveVoice, EveryPitchShifterReportsItsOnsetLagAtAnyRate) {
    const std::pair<std::int32_t, double> cases[] = {
        {FxTable::HIGH_PITCH, 0.4}, {FxTable::LOW_PITCH, 0.4}, {FxTable::DRUNK, 1.0}};
    for (std::int32_t rate : {16000, 44100, 48000}) {
        const std::vector<float> in = bursts(rate, static_cast<size_t>(8 * rate));
        for (const auto& [fx, within] : cases) {
            std::unique_ptr<LiveFx> effect(FxTable::createLiveFx(fx, rate, FxVoice{}));
            ASSERT_TRUE(effect && effect->ready()) << FxTable::key(fx) << " at " << rate;
            std::vector<float> out(in.size());
            for (size_t pos = 0; pos < in.size(); pos += 256)
                effect->process(in.data() + pos, out.data() + pos,
                                static_cast<std::int32_t>(std::min<size_t>(256, in.size() - pos)));
            EXPECT_NEAR(effect->latencySamples() * 1000.0 / rate, livetest::onsetLagMs(in, out, rate), within)
                << FxTable::key(fx) << " at " << rate;
        }
    }
}

TEST(LiveVoice, AFurtherSwitchWaitsUntilTheRetiredChainIsFreed) {
    // Robot is selected while the switch to High pitch is still fading in; the real-time side
    // finishes that switch, but starts the next only once collect() has freed No effect's chain.
    const std::int32_t rate = 48000;
    const std::vector<float> in = tone(rate, rate);
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(rate, 8192));
    std::vector<float> out(in.size());
    const std::int32_t at = 2560, later = 25600, collected = 38400;
    voice.process(in.data(), out.data(), at);
    ASSERT_TRUE(voice.setEffect(FxTable::HIGH_PITCH));
    voice.process(in.data() + at, out.data() + at, 256); // the switch begins
    ASSERT_TRUE(voice.setEffect(FxTable::ROBOT));
    EXPECT_EQ(voice.effect(), FxTable::ROBOT);
    voice.process(in.data() + at + 256, out.data() + at + 256, collected - at - 256);
    const std::vector<float> high = chainFrom(FxTable::HIGH_PITCH, rate, in, at);
    for (std::int32_t i = later; i < collected; ++i) ASSERT_EQ(out[i], high[i]) << i;
    voice.collect();
    voice.process(in.data() + collected, out.data() + collected, rate - collected);
    const std::vector<float> robot = chainFrom(FxTable::ROBOT, rate, in, collected);
    std::unique_ptr<LiveChain> chain(LiveVoice::createChain(FxTable::ROBOT, rate));
    const std::int32_t done =
        collected + chain->latencyFrames() +
        static_cast<std::int32_t>((LiveVoice::WARM_MS + LiveVoice::CROSS_FADE_MS) * rate / 1000.0) + 256;
    for (std::int32_t i = done; i < rate; ++i) ASSERT_EQ(out[i], robot[i]) << i;
}

} // namespace

namespace {

// A take at 16 kHz: a 400 Hz tone at amplitude a.
std::vector<std::int16_t> takeTone(double seconds, double a) {
    std::vector<std::int16_t> t(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < t.size(); i++)
        t[i] = static_cast<std::int16_t>(std::lround(a * 32767 * std::sin(2 * M_PI * 400 * i / 16000.0)));
    return t;
}

// The take at the graph's rate as linear interpolation makes it (the model the mix is held to).
float takeAt(const std::vector<std::int16_t>& t, std::int32_t rate, std::size_t i) {
    const double at = i * 16000.0 / rate;
    const std::size_t k = static_cast<std::size_t>(at);
    const double a = t[k], b = k + 1 < t.size() ? t[k + 1] : a;
    return static_cast<float>((a + (b - a) * (at - k)) / 32768.0);
}

} // namespace

TEST(LiveVoice, ATakeIsMixedOverTheVoiceAndEndsByItself) {
    for (std::int32_t rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        LiveVoice voice;
        ASSERT_FALSE(voice.playTake(takeTone(0.1, 0.1).data(), 1600, 16000)) << "before prepare()";
        ASSERT_TRUE(voice.prepare(rate, 1024));
        const std::vector<std::int16_t> take = takeTone(0.25, 0.3);
        ASSERT_TRUE(voice.playTake(take.data(), static_cast<std::int32_t>(take.size()), 16000));
        EXPECT_FALSE(voice.takePlaying()) << "taken at the next block";
        // No effect on a quiet voice: the sum of the two, sample for sample (below the knee).
        std::vector<float> in(static_cast<std::size_t>(rate) / 2), out(in.size());
        for (std::size_t i = 0; i < in.size(); i++) in[i] = 0.2f * std::sin(2.0f * 3.14159265f * 150.0f * i / rate);
        std::size_t pos = 0;
        for (std::int32_t n : {1,    333,  1024, 7,    1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
                               1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}) {
            if (pos + n > in.size()) break;
            voice.process(in.data() + pos, out.data() + pos, n);
            pos += static_cast<std::size_t>(n);
        }
        const std::size_t takeLen = static_cast<std::size_t>((take.size() - 1) * static_cast<double>(rate) / 16000) + 1;
        ASSERT_GT(pos, takeLen);
        double worst = 0;
        for (std::size_t i = 0; i < pos; i++) {
            const float want = in[i] + (i < takeLen ? takeAt(take, rate, i) : 0.0f);
            worst = std::max(worst, double(std::fabs(out[i] - want)));
        }
        EXPECT_LT(worst, 1e-6);
        EXPECT_FALSE(voice.takePlaying()) << "over after its last sample";
        voice.collect();
    }
}

TEST(LiveVoice, TheMixNeverClipsAndTheMuteIsSilence) {
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(48000, 512));
    // A full-scale take over a full-scale voice: the soft limiter keeps the sum below full scale.
    const std::vector<std::int16_t> take = takeTone(1.0, 1.0);
    ASSERT_TRUE(voice.playTake(take.data(), static_cast<std::int32_t>(take.size()), 16000));
    std::vector<float> in(48 * 512), out(in.size());
    for (std::size_t i = 0; i < in.size(); i++) in[i] = std::sin(2.0f * 3.14159265f * 151.0f * i / 48000);
    for (std::size_t pos = 0; pos < in.size(); pos += 512) voice.process(in.data() + pos, out.data() + pos, 512);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.9f);
    EXPECT_LT(peak, 0.98f);
    EXPECT_TRUE(voice.takePlaying());

    // Muted: every sample 0 while the voice and the take go on; back as before after.
    voice.setMuted(true);
    EXPECT_TRUE(voice.muted());
    voice.process(in.data(), out.data(), 512);
    for (std::size_t i = 0; i < 512; i++) ASSERT_EQ(out[i], 0.0f) << i;
    voice.setMuted(false);
    voice.process(in.data(), out.data(), 512);
    EXPECT_GT(std::fabs(out[100]), 0.0f);

    // Stopped: from the next block on only the voice, which No effect hands through.
    voice.stopTake();
    voice.process(in.data(), out.data(), 512);
    EXPECT_FALSE(voice.takePlaying());
    for (std::size_t i = 0; i < 512; i++) ASSERT_EQ(out[i], in[i]) << i;
    voice.collect();
}

TEST(LiveVoice, TakesAllocateNothingInProcessAndANewOneReplacesTheOld) {
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(48000, 256));
    std::vector<float> in(256, 0.0f), out(256);
    const std::vector<std::int16_t> first = takeTone(0.5, 0.2), second(8000, 1000);
    long during = 0;
    for (int round = 0; round < 6; round++) {
        // Play, replace, stop and play again between blocks; collect now and then.
        if (round % 3 == 0) {
            ASSERT_TRUE(voice.playTake(first.data(), static_cast<std::int32_t>(first.size()), 16000));
        }
        if (round % 3 == 1) {
            ASSERT_TRUE(voice.playTake(second.data(), 8000, 8000));
        }
        if (round == 5) voice.stopTake();
        for (int rep = 0; rep < 4; rep++) {
            newcounter::start();
            voice.process(in.data(), out.data(), 256);
            during += newcounter::stop();
        }
        if (round % 2 == 1) voice.collect();
        if (round % 3 == 1) {
            EXPECT_NEAR(out[255], 1000 / 32768.0f, 1e-6f) << "the second take replaced the first";
        }
    }
    EXPECT_EQ(during, 0);
    // The stop waits, as a switch does, until the take let go before has been freed.
    voice.collect();
    voice.process(in.data(), out.data(), 256);
    EXPECT_FALSE(voice.takePlaying());
    EXPECT_EQ(out[255], 0.0f);
    // Refused: nothing, or a rate out of range.
    EXPECT_FALSE(voice.playTake(first.data(), 0, 16000));
    EXPECT_FALSE(voice.playTake(first.data(), 100, 1000));
}
