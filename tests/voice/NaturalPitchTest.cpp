// The Natural voice of High pitch and Low pitch keeps the formants: a synthetic vowel (a buzz
// through a fixed two-formant filter) comes out at the designed pitch with its formant peaks
// where they were, where the plain effect moves them with the pitch. The streaming form
// (LiveNaturalPitch) does the same on a stream, cut into blocks however the graph likes, with
// the lag it reports and without allocating.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "LiveTestUtil.h"
#include "VoiceTestUtil.h"
#include "support/NewCounter.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/FxVoice.h"
#include "voice/LiveFx.h"
#include "voice/LiveNaturalPitch.h"
#include "voice/LivePitchShift.h"
#include "voice/LiveVoice.h"
#include "voice/WavProc.h"
#include "voice/WpNaturalPitch.h"

namespace {

using voicetest::Samples;

constexpr double F0 = 140.0, F1 = 600.0, F2 = 1800.0;

// A buzz at F0 (every harmonic below 0.45 x rate and 8 kHz, all of one strength) through two resonators at F1
// and F2 (bandwidths 90 and 120 Hz), peaks at +-14000; 1.2 s.
std::vector<std::int32_t> vowel(std::int32_t rate) {
    const auto n = static_cast<std::int32_t>(1.2 * rate);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (std::int32_t h = 1; h * F0 < 0.45 * rate && h * F0 < 8000.0; ++h)
        for (std::int32_t i = 0; i < n; ++i) x[i] += std::sin(2.0 * M_PI * h * F0 * i / rate);
    for (auto [f, bw] : {std::pair{F1, 90.0}, std::pair{F2, 120.0}}) {
        const double r = std::exp(-M_PI * bw / rate), c = 2.0 * r * std::cos(2.0 * M_PI * f / rate);
        double y1 = 0.0, y2 = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            const double y = x[i] + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            x[i] = y;
        }
    }
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<std::int32_t> out(static_cast<size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<std::int32_t>(std::lround(x[i] / peak * 14000.0));
    return out;
}

// The amplitude of frequency f in x[from .. from + len) under a Hann window.
double amplitudeAt(const std::int32_t* x, std::int32_t from, std::int32_t len, double f, std::int32_t rate) {
    double re = 0.0, im = 0.0;
    for (std::int32_t i = 0; i < len; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / len);
        re += w * x[from + i] * std::cos(2.0 * M_PI * f * i / rate);
        im += w * x[from + i] * std::sin(2.0 * M_PI * f * i / rate);
    }
    return std::sqrt(re * re + im * im);
}

// The peak of the harmonic amplitudes of pitch f0 between lo and hi Hz: the strongest harmonic
// there, refined by a parabola through it and its neighbours in dB.
double formantPeak(const std::vector<double>& amps, double f0, double lo, double hi) {
    std::int32_t best = -1;
    for (std::int32_t k = 1; k + 1 < static_cast<std::int32_t>(amps.size()); ++k)
        if (k * f0 >= lo && k * f0 <= hi && (best < 0 || amps[k] > amps[best])) best = k;
    if (best < 1) return 0.0;
    const double a = 20 * std::log10(amps[best - 1] + 1e-9), b = 20 * std::log10(amps[best] + 1e-9),
                 c = 20 * std::log10(amps[best + 1] + 1e-9);
    const double d = a - 2 * b + c;
    return (best + (d < 0 ? 0.5 * (a - c) / d : 0.0)) * f0;
}

struct Measured {
    double f1, f2, harmonicToBetween; // the peaks, and harmonics against the gaps between them (dB)
};

Measured measure(const std::int32_t* x, std::int32_t len, double f0, std::int32_t rate) {
    const std::int32_t win = rate / 4, from = len / 2 - win / 2;
    std::vector<double> amps;
    for (std::int32_t k = 0; (k - 1) * f0 < 4000.0; ++k)
        amps.push_back(k == 0 ? 0.0 : amplitudeAt(x, from, win, k * f0, rate));
    double on = 0.0, off = 0.0;
    for (std::int32_t k = 1; k < static_cast<std::int32_t>(amps.size()); ++k) {
        on += amps[k] * amps[k];
        const double g = amplitudeAt(x, from, win, (k + 0.5) * f0, rate);
        off += g * g;
    }
    return {formantPeak(amps, f0, 300.0, 1300.0), formantPeak(amps, f0, 1300.0, 3900.0), 10 * std::log10(on / off)};
}

TEST(NaturalPitch, KeepsTheFormantsWhereThePlainEffectMovesThem) {
    struct Case {
        std::int32_t index;
        double factor;
    };
    for (std::int32_t rate : {8000, 16000, 44100, 48000}) {
        const std::vector<std::int32_t> in = vowel(rate);
        const auto n = static_cast<std::int32_t>(in.size());
        const Measured before = measure(in.data(), n, F0, rate);
        ASSERT_NEAR(before.f1, F1, 0.5 * F0); // read off the harmonics: within half of one
        ASSERT_NEAR(before.f2, F2, 0.5 * F0);
        for (const Case& c : {Case{FxTable::HIGH_PITCH, 1843.0 / 1024.0}, Case{FxTable::LOW_PITCH, 768.0 / 1024.0}}) {
            SCOPED_TRACE(testing::Message() << FxTable::key(c.index) << " at " << rate << " Hz");
            const double f0 = F0 * c.factor;
            std::unique_ptr<WavProc> plain(FxTable::createWavProc(c.index, false));
            std::unique_ptr<WavProc> natural(FxTable::createWavProc(c.index, true));
            Samples p(FxRun::run(*plain, in.data(), n, rate));
            Samples q(FxRun::run(*natural, in.data(), n, rate));
            ASSERT_TRUE(p && q);
            // The same length as the plain effect, no clipping.
            EXPECT_EQ(arrLen(q.get()), arrLen(p.get()));
            std::int32_t peak = 0;
            for (std::int32_t i = 0; i < arrLen(q.get()); ++i) peak = std::max(peak, std::abs(q.get()[i]));
            EXPECT_LE(peak, 32000);
            EXPECT_GT(peak, 4000);
            const Measured moved = measure(p.get(), arrLen(p.get()), f0, rate);
            const Measured kept = measure(q.get(), arrLen(q.get()), f0, rate);
            // Both at the designed pitch: the harmonics of f0 stand well above the gaps between.
            EXPECT_GT(moved.harmonicToBetween, 15.0);
            EXPECT_GT(kept.harmonicToBetween, 15.0);
            // The plain effect moves F1 and F2 with the pitch; the Natural voice keeps them within
            // a harmonic's reach (the peak is read off the harmonics).
            EXPECT_NEAR(moved.f1 / F1, c.factor, 0.12);
            EXPECT_NEAR(moved.f2 / F2, c.factor, 0.12);
            EXPECT_NEAR(kept.f1, F1, 0.5 * f0) << "F1 of the Natural voice";
            EXPECT_NEAR(kept.f2, F2, 0.5 * f0) << "F2 of the Natural voice";
        }
    }
}

TEST(NaturalPitch, OnlyThePitchEffectsHaveANaturalVoice) {
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(i, true));
        ASSERT_TRUE(fx);
        EXPECT_EQ(dynamic_cast<WpNaturalPitch*>(fx.get()) != nullptr, FxTable::hasNatural(i)) << FxTable::key(i);
    }
    EXPECT_TRUE(FxTable::hasNatural(FxTable::HIGH_PITCH) && FxTable::hasNatural(FxTable::LOW_PITCH));
}

TEST(NaturalPitch, TheLiveNaturalVoiceRunsAtThePlainShiftersFactor) {
    // The designed factors and an amount in semitones, at the plain shifter's rounding to
    // 1/1024; the effects without a Natural voice stay plain, and Natural with a voice the
    // effect does not take is refused as the plain one is.
    struct Case {
        std::int32_t index, semitones;
        double factor; // 0: not the Natural voice
    };
    for (const Case& c : {Case{FxTable::HIGH_PITCH, 0, 1843.0 / 1024.0}, Case{FxTable::HIGH_PITCH, 12, 2.0},
                          Case{FxTable::LOW_PITCH, 0, 768.0 / 1024.0}, Case{FxTable::LOW_PITCH, -5, 767.0 / 1024.0},
                          Case{FxTable::LOW_PITCH, -12, 0.5}, Case{FxTable::ROBOT, 0, 0.0},
                          Case{FxTable::DRUNK, 0, 0.0}, Case{FxTable::INTONATION_FLIP, 0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << FxTable::key(c.index) << " " << c.semitones);
        for (std::int32_t rate : {16000, 48000}) {
            if (c.factor == 0.0 && rate != 16000) continue; // the plain ones at the chain's rate
            std::unique_ptr<LiveFx> fx(FxTable::createLiveFx(c.index, rate, FxVoice{c.semitones, true}));
            ASSERT_TRUE(fx && fx->ready());
            auto* natural = dynamic_cast<LiveNaturalPitch*>(fx.get());
            ASSERT_EQ(natural != nullptr, c.factor != 0.0);
            if (natural) {
                EXPECT_EQ(natural->pitchFactor(), c.factor);
            }
        }
    }
    EXPECT_EQ(std::unique_ptr<LiveFx>(FxTable::createLiveFx(FxTable::HIGH_PITCH, 48000, FxVoice{-3, true})), nullptr);
    EXPECT_EQ(std::unique_ptr<LiveFx>(FxTable::createLiveFx(FxTable::LOW_PITCH, 48000, FxVoice{13, true})), nullptr);
}

TEST(NaturalPitch, ShortAndSilentRecordingsComeOutAsLongAsThePlainEffectsAndSilent) {
    // Shorter than a grain, than the stream's latency, and a second of silence: the plain
    // effect's length, every sample 0 for silence.
    for (std::int32_t rate : {8000, 48000})
        for (std::int32_t n : {0, 1, 99, rate / 100, rate}) {
            SCOPED_TRACE(testing::Message() << n << " samples at " << rate << " Hz");
            const std::vector<std::int32_t> zeros(static_cast<size_t>(n), 0);
            std::unique_ptr<WavProc> plain(FxTable::createWavProc(FxTable::HIGH_PITCH, false));
            std::unique_ptr<WavProc> natural(FxTable::createWavProc(FxTable::HIGH_PITCH, true));
            Samples p(FxRun::run(*plain, zeros.data(), n, rate));
            Samples q(FxRun::run(*natural, zeros.data(), n, rate));
            ASSERT_TRUE(p && q);
            ASSERT_EQ(arrLen(q.get()), arrLen(p.get()));
            for (std::int32_t i = 0; i < arrLen(q.get()); ++i) ASSERT_EQ(q.get()[i], 0) << i;
        }
}

// The vowel as a stream at full scale 1.0.
std::vector<float> vowelStream(std::int32_t rate) {
    const std::vector<std::int32_t> v = vowel(rate);
    std::vector<float> x(v.size());
    for (size_t i = 0; i < v.size(); ++i) x[i] = static_cast<float>(v[i] / 32768.0);
    return x;
}

std::vector<float> runLive(LiveFx& fx, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    fx.process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    return out;
}

constexpr double HIGH = 1843.0 / 1024.0, LOW = 768.0 / 1024.0;

TEST(LiveNaturalPitch, ShiftsSpeechFrameByFrameAndKeepsItsLevel) {
    // The sentence at 48000 Hz, the output taken back by the latency: in the frames voiced in
    // both, the pitch moves by the factor (the median within 1 %, nine frames in ten within
    // 5 %), and the level stays.
    const std::vector<float> speech = livetest::upsampled(livetest::speech16k(), 3);
    const std::vector<double> in = livetest::pitchTrack(speech, 48000, 60, 450);
    for (double factor : {HIGH, LOW}) {
        SCOPED_TRACE(factor);
        LiveNaturalPitch fx(48000, factor);
        ASSERT_TRUE(fx.ready());
        std::vector<float> out = runLive(fx, speech);
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(fx.latencySamples()));
        const std::vector<double> f = livetest::pitchTrack(out, 48000, 60 * factor, 450 * factor);
        std::vector<double> ratio;
        for (size_t k = 0; k < f.size() && k < in.size(); ++k)
            if (f[k] > 0.0 && in[k] > 0.0) ratio.push_back(f[k] / in[k] / factor);
        ASSERT_GT(ratio.size(), 30u);
        EXPECT_NEAR(livetest::median(ratio), 1.0, 0.01);
        std::sort(ratio.begin(), ratio.end(), [](double x, double y) { return std::fabs(x - 1) < std::fabs(y - 1); });
        EXPECT_LT(std::fabs(ratio[ratio.size() * 9 / 10] - 1.0), 0.05);
        double ei = 0.0, eo = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            ei += static_cast<double>(speech[i]) * speech[i];
            eo += static_cast<double>(out[i]) * out[i];
        }
        EXPECT_NEAR(std::sqrt(eo / ei), 1.0, 0.1);
    }
}

TEST(LiveNaturalPitch, TheSameStreamWhateverTheBlocksAndInPlace) {
    for (std::int32_t rate : {16000, 44100, 48000}) {
        std::vector<float> in = vowelStream(rate);
        const std::vector<float> tail = livetest::noise(static_cast<size_t>(rate / 2), 0.3f);
        in.insert(in.end(), tail.begin(), tail.end());
        for (double factor : {HIGH, LOW}) {
            SCOPED_TRACE(testing::Message() << factor << " at " << rate << " Hz");
            LiveNaturalPitch whole(rate, factor);
            const std::vector<float> ref = runLive(whole, in);
            for (std::int32_t maxBlock : {1, 128, 1000}) {
                LiveNaturalPitch cut(rate, factor);
                const auto out = livetest::runBlocks(
                    [&cut](const float* a, float* b, std::int32_t n) { cut.process(a, b, n); }, in, maxBlock, 11);
                EXPECT_TRUE(livetest::sameBits(out, ref)) << maxBlock;
            }
            LiveNaturalPitch inPlace(rate, factor);
            std::vector<float> buf = in;
            inPlace.process(buf.data(), buf.data(), static_cast<std::int32_t>(buf.size()));
            EXPECT_TRUE(livetest::sameBits(buf, ref));
        }
    }
}

TEST(LiveNaturalPitch, TheOnsetsLagByTheLatencyItReports) {
    // Bursts of noise and of the vowel (30 to 60 ms, gaps of 80 to 200 ms). A burst's onset is
    // where its envelope (in 0.25 ms steps) first reaches a quarter of its peak; the median lag
    // of the output's onsets behind the input's is within 1 ms of what the effect reports for
    // noise, which comes out where it went in, and within half the vowel's period for the vowel,
    // whose grains go to the synthesis marks nearest to them; the latency stays within 50 ms.
    for (std::int32_t rate : {44100, 48000}) {
        const std::vector<float> vowel = vowelStream(rate);
        const std::vector<float> hiss = livetest::noise(vowel.size(), 0.4f);
        const auto step = static_cast<size_t>(rate / 4000);
        for (const std::vector<float>* source : {&hiss, &vowel}) {
            std::vector<float> in(static_cast<size_t>(3 * rate), 0.0f);
            std::vector<size_t> starts;
            std::uint32_t seed = 5;
            for (size_t at = rate / 10; at + rate / 10 < in.size();) {
                seed = seed * 1664525u + 1013904223u;
                const auto len = static_cast<size_t>((30 + (seed >> 8) % 31) * rate / 1000);
                starts.push_back(at);
                for (size_t i = 0; i < len; ++i) in[at + i] = (*source)[(at + i) % source->size()];
                at += len + static_cast<size_t>((80 + (seed >> 12) % 121) * rate / 1000);
            }
            // The onset in x of the burst that starts at or after from (within 80 ms).
            auto onset = [step, rate](const std::vector<float>& x, size_t from) {
                const size_t blocks = static_cast<size_t>(rate) * 80 / 1000 / step;
                std::vector<double> e(blocks, 0.0);
                double peak = 0.0;
                for (size_t b = 0; b < blocks; ++b) {
                    for (size_t k = 0; k < step && from + b * step + k < x.size(); ++k)
                        e[b] += std::fabs(x[from + b * step + k]);
                    peak = std::max(peak, e[b]);
                }
                size_t b = 0;
                while (b + 1 < blocks && e[b] < 0.25 * peak) ++b;
                return static_cast<double>(b * step);
            };
            for (double factor : {HIGH, LOW}) {
                SCOPED_TRACE(testing::Message()
                             << (source == &hiss ? "noise" : "vowel") << " x " << factor << " at " << rate << " Hz");
                LiveNaturalPitch fx(rate, factor);
                const std::vector<float> out = runLive(fx, in);
                const auto lag = static_cast<size_t>(fx.latencySamples());
                std::vector<double> lags;
                for (size_t start : starts) {
                    // Searched from 10 ms before where the effect says the burst comes out.
                    const size_t from = start + lag - static_cast<size_t>(rate / 100);
                    lags.push_back((from + onset(out, from) - (start + onset(in, start))) * 1000.0 / rate);
                }
                EXPECT_NEAR(livetest::median(lags), fx.latencySamples() * 1000.0 / rate,
                            source == &hiss ? 1.0 : 500.0 / F0);
                EXPECT_LE(fx.latencySamples() * 1000.0 / rate, 50.0);
            }
        }
    }
}

TEST(LiveNaturalPitch, NoiseComesOutAsItWentIn) {
    // Nothing voiced, nothing shifted: white noise comes out as it went in, the latency later
    // (to the rounding of the overlap-add), at every rate and factor.
    for (std::int32_t rate : {8000, 16000, 44100, 48000}) {
        const std::vector<float> in = livetest::noise(static_cast<size_t>(2 * rate), 0.3f, 9);
        for (double factor : {HIGH, LOW}) {
            SCOPED_TRACE(testing::Message() << factor << " at " << rate << " Hz");
            LiveNaturalPitch fx(rate, factor);
            const std::vector<float> out = runLive(fx, in);
            const auto lag = static_cast<size_t>(fx.latencySamples());
            float worst = 0.0f;
            for (size_t i = 0; i + lag < out.size(); ++i) worst = std::max(worst, std::fabs(out[i + lag] - in[i]));
            EXPECT_LT(worst, 1e-5f);
        }
    }
}

TEST(LiveNaturalPitch, TheLiveVoiceRunsItWithinFiftyMilliseconds) {
    // The live voice with the Natural voice chosen, at both graph rates: the vowel comes out at
    // the designed pitch, and the latency the voice reports (the chain's resampling and the
    // effect's) stays within 50 ms.
    for (std::int32_t rate : {44100, 48000}) {
        const std::vector<float> in = vowelStream(rate);
        for (std::int32_t fx : {FxTable::HIGH_PITCH, FxTable::LOW_PITCH}) {
            SCOPED_TRACE(testing::Message() << FxTable::key(fx) << " at " << rate << " Hz");
            LiveVoice voice;
            ASSERT_TRUE(voice.setEffect(fx));
            ASSERT_TRUE(voice.setVoice(fx, FxVoice{0, true}));
            ASSERT_TRUE(voice.prepare(rate, 256));
            std::vector<float> out(in.size());
            for (size_t at = 0; at < in.size(); at += 256)
                voice.process(in.data() + at, out.data() + at,
                              static_cast<std::int32_t>(std::min<size_t>(256, in.size() - at)));
            EXPECT_GT(voice.latencyMs(), 40.0);
            EXPECT_LE(voice.latencyMs(), 50.0);
            const double factor = LivePitchShift::stretchOf(FxTable::row(fx)->pitch) / 1024.0;
            const std::vector<float> settled(out.begin() + rate / 2, out.end());
            EXPECT_NEAR(livetest::median(livetest::pitchTrack(settled, rate, 60, 500)) / (F0 * factor), 1.0, 0.01);
        }
    }
}

TEST(LiveNaturalPitch, ProcessAllocatesNothing) {
    const std::vector<float> in = vowelStream(48000);
    LiveNaturalPitch fx(48000, HIGH);
    std::vector<float> out(in.size());
    newcounter::start();
    for (size_t pos = 0; pos < in.size(); pos += 128)
        fx.process(in.data() + pos, out.data() + pos,
                   static_cast<std::int32_t>(std::min<size_t>(128, in.size() - pos)));
    EXPECT_EQ(newcounter::stop(), 0);
}

TEST(LiveNaturalPitch, RefusesWhatItCannotRun) {
    struct Case {
        std::int32_t rate;
        double factor;
        bool ok;
    };
    for (const Case& c :
         {Case{48000, HIGH, true}, Case{8000, LOW, true}, Case{192000, 2.0, true}, Case{44100, 0.5, true},
          Case{1000, HIGH, false}, Case{0, HIGH, false}, Case{400000, HIGH, false}, Case{48000, 0.0, false},
          Case{48000, 2.5, false}, Case{48000, std::nan(""), false}}) {
        LiveNaturalPitch fx(c.rate, c.factor);
        EXPECT_EQ(fx.ready(), c.ok) << c.rate << " Hz x " << c.factor;
    }
}

} // namespace
