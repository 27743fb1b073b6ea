// The live effects on their own: what they do to the pitch, the level and the timing of speech,
// measured on the recorded sentence and on synthetic voices at 16000 Hz; and every live effect
// as the live voice runs it at the graph's rate (44.1 and 48 kHz and others): its designed
// pitch, the band above 8 kHz, the vocoder's two bands in step, and streams cut into any blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "LiveTestUtil.h"
#include "VoiceTestUtil.h"
#include "voice/FxTable.h"
#include "voice/FxVoice.h"
#include "voice/LiveBandSplit.h"
#include "voice/LiveChain.h"
#include "voice/LivePitchShift.h"
#include "voice/LiveRobot.h"
#include "voice/LiveVoice.h"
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
        // High pitch's onsets come up to 1.1 ms after the model at 16 kHz.
        EXPECT_NEAR(lag, fx->latencySamples(), 0.0015 * RATE) << stretch;
    }
    // Well within what a call allows (High pitch 60 ms, Low pitch 30).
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

// Every live effect at the graph's rate.
namespace {

constexpr std::int32_t LIVE_EFFECTS[] = {FxTable::ROBOT, FxTable::HIGH_PITCH, FxTable::LOW_PITCH, FxTable::DRUNK,
                                         FxTable::INTONATION_FLIP};
constexpr double BUZZ_F0 = 150.0;

// A wide-band voice at rate: every harmonic h of f0 up to 0.45 x rate at strength 1 / h (a
// sawtooth's, about 1 % of the energy above 8 kHz), with a burst of white noise (a hiss, 80 ms
// every 400 ms) when hiss; peaks at about 0.5.
std::vector<float> wideVoice(std::int32_t rate, double seconds, bool hiss, double f0 = BUZZ_F0) {
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<double> x(n, 0.0);
    for (int h = 1; h * f0 < 0.45 * rate; ++h) {
        const double a = 1.0 / h, w = 2.0 * M_PI * h * f0 / rate;
        for (size_t i = 0; i < n; ++i) x[i] += a * std::sin(w * static_cast<double>(i) + 0.3 * h);
    }
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(n);
    const std::vector<float> noise = livetest::noise(n, 0.25f, 11);
    for (size_t i = 0; i < n; ++i) {
        const bool burst = hiss && (i % static_cast<size_t>(0.4 * rate)) < static_cast<size_t>(0.08 * rate);
        out[i] = static_cast<float>(0.5 * x[i] / peak) + (burst ? noise[i] : 0.0f);
    }
    return out;
}

// In place: an iterative radix-2 FFT (x.size() a power of two).
void fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1.0;
            for (size_t k = 0; k < len / 2; ++k, t *= w) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * t;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// The share of x[from..] energy between lo and hi Hz: Hann-windowed frames of 4096, half
// overlapping, their power spectra summed.
double bandShare(const std::vector<float>& x, std::int32_t rate, double lo, double hi, size_t from = 0) {
    constexpr size_t N = 4096;
    double band = 0.0, all = 0.0;
    std::vector<std::complex<double>> f(N);
    for (size_t p = from; p + N <= x.size(); p += N / 2) {
        for (size_t i = 0; i < N; ++i)
            f[i] = x[p + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / N));
        fft(f);
        for (size_t k = 1; k < N / 2; ++k) {
            const double e = std::norm(f[k]), hz = static_cast<double>(k) * rate / N;
            all += e;
            if (hz >= lo && hz < hi) band += e;
        }
    }
    return all > 0.0 ? band / all : 0.0;
}

double dB(double ratio) { return 10.0 * std::log10(ratio); }

// x through a linear-phase windowed-sinc filter of 1023 taps (Blackman), delay compensated: the
// band below cut Hz (low) or above it.
std::vector<float> split(const std::vector<float>& x, std::int32_t rate, double cut, bool low) {
    constexpr int HALF = 511;
    std::vector<double> h(2 * HALF + 1);
    const double fc = cut / rate;
    for (int k = -HALF; k <= HALF; ++k) {
        const double sinc = k == 0 ? 2.0 * fc : std::sin(2.0 * M_PI * fc * k) / (M_PI * k);
        const double t = static_cast<double>(k + HALF) / (2 * HALF);
        h[k + HALF] = sinc * (0.42 - 0.5 * std::cos(2.0 * M_PI * t) + 0.08 * std::cos(4.0 * M_PI * t));
    }
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double s = 0.0;
        for (int k = -HALF; k <= HALF; ++k) {
            const long j = static_cast<long>(i) - k;
            if (j >= 0 && j < static_cast<long>(x.size())) s += h[k + HALF] * x[static_cast<size_t>(j)];
        }
        y[i] = static_cast<float>(low ? s : x[i] - s);
    }
    return y;
}

// The fundamental of x[from .. to) by normalised autocorrelation over 50..600 Hz: the shortest
// lag whose peak comes within 20 % of the highest, refined by a parabola; 0 for silence.
double autocorrPitch(const std::vector<float>& x, size_t from, size_t to, std::int32_t rate) {
    const int lo = rate / 600, hi = rate / 50;
    const long n = static_cast<long>(to - from) - hi - 1;
    if (n <= 0) return 0.0;
    std::vector<double> r(static_cast<size_t>(hi + 2), 0.0);
    double e0 = 0.0;
    for (long i = 0; i < n; ++i) e0 += static_cast<double>(x[from + i]) * x[from + i];
    if (e0 <= 0.0) return 0.0;
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double c = 0.0, e1 = 0.0;
        for (long i = 0; i < n; ++i) {
            c += static_cast<double>(x[from + i]) * x[from + i + lag];
            e1 += static_cast<double>(x[from + i + lag]) * x[from + i + lag];
        }
        r[static_cast<size_t>(lag)] = e1 > 0.0 ? c / std::sqrt(e0 * e1) : 0.0;
    }
    double best = 0.0;
    for (int lag = lo; lag <= hi; ++lag) best = std::max(best, r[lag]);
    for (int lag = lo; lag <= hi; ++lag)
        if (r[lag] >= 0.8 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1], d = a - 2.0 * b + c;
            return rate / (lag + (d != 0.0 ? 0.5 * (a - c) / d : 0.0));
        }
    return 0.0;
}

// The output of effect fx's live chain at rate for the whole of in, in blocks of 256 frames.
std::vector<float> live(std::int32_t fx, std::int32_t rate, const std::vector<float>& in,
                        const FxVoice& voice = FxVoice{}) {
    std::unique_ptr<LiveChain> chain(LiveVoice::createChain(fx, rate, voice));
    if (!chain || !chain->ready()) return {};
    return livetest::runBlocks([&](const float* i, float* o, std::int32_t n) { chain->process(i, o, n); }, in, 256, 1);
}

TEST(LiveAtGraphRate, EveryEffectHasItsDesignedPitchOnABuzz) {
    // A buzz of 150 Hz for 3 s; the pitch measured over the last second (Intonation flip's
    // running mean settled by then). High pitch and Low pitch by their factors, Robot its
    // monotone of 11.25 ms, Intonation flip a steady pitch mirrored onto itself, Drunk within its
    // contour's range in every window of 100 ms, and moving.
    for (std::int32_t rate : {44100, 48000}) {
        const std::vector<float> in = wideVoice(rate, 3.0, false);
        for (std::int32_t fx : LIVE_EFFECTS) {
            SCOPED_TRACE(testing::Message() << FxTable::key(fx) << " at " << rate << " Hz");
            const std::vector<float> out = live(fx, rate, in);
            ASSERT_EQ(out.size(), in.size());
            const size_t from = 2 * static_cast<size_t>(rate), to = out.size();
            if (fx == FxTable::DRUNK) {
                double lowest = 1e9, highest = 0.0;
                for (size_t a = from; a + rate / 10 <= to; a += rate / 10) {
                    const double f = autocorrPitch(out, a, a + rate / 10, rate);
                    EXPECT_GE(f, BUZZ_F0 * LivePitchShift::WANDER_LO / 1024.0 * 0.98) << a;
                    EXPECT_LE(f, BUZZ_F0 * LivePitchShift::WANDER_HI / 1024.0 * 1.02) << a;
                    lowest = std::min(lowest, f);
                    highest = std::max(highest, f);
                }
                EXPECT_GT(highest - lowest, 2.0) << "the contour moves";
                continue;
            }
            const double want = fx == FxTable::ROBOT        ? 1000.0 / LiveRobot::ROBOT_PERIOD_MS
                                : fx == FxTable::HIGH_PITCH ? BUZZ_F0 * HIGH / 1024.0
                                : fx == FxTable::LOW_PITCH  ? BUZZ_F0 * LOW / 1024.0
                                                            : BUZZ_F0;
            // Within 0.5 % (9 cents); Intonation flip within 2 % (its mean is of whole periods).
            const double tolerance = fx == FxTable::INTONATION_FLIP ? 0.02 : 0.005;
            EXPECT_NEAR(autocorrPitch(out, from, to, rate), want, tolerance * want);
        }
    }
}

TEST(LiveAtGraphRate, EveryEffectCarriesTheBandAbove8kHz) {
    // A bright voice with hisses, not band-limited: every effect's share of energy above 8 kHz
    // within 10 dB of the input's (at 16 kHz inside, it was more than 100 dB down). A voice with
    // nothing above 6 kHz gives Robot and Intonation flip nothing much there either: their band
    // above follows the input's, frame by frame.
    for (std::int32_t rate : {44100, 48000}) {
        const std::vector<float> in = wideVoice(rate, 3.0, true);
        const size_t from = static_cast<size_t>(rate) / 2;
        const double inShare = bandShare(in, rate, 8000, rate / 2.0, from);
        ASSERT_GT(inShare, 0.02);
        const std::vector<float> dull = split(in, rate, 6000, true);
        ASSERT_LT(bandShare(dull, rate, 8500, rate / 2.0, from), 1e-6);
        for (std::int32_t fx : LIVE_EFFECTS) {
            SCOPED_TRACE(testing::Message() << FxTable::key(fx) << " at " << rate << " Hz");
            const double share = bandShare(live(fx, rate, in), rate, 8000, rate / 2.0, from);
            EXPECT_NEAR(dB(share / inShare), 0.0, 10.0);
            if (fx == FxTable::ROBOT || fx == FxTable::INTONATION_FLIP) {
                EXPECT_LT(dB(bandShare(live(fx, rate, dull), rate, 8500, rate / 2.0, from)), -40.0);
            }
        }
        // And the Natural voices of High pitch and Low pitch.
        for (std::int32_t fx : {FxTable::HIGH_PITCH, FxTable::LOW_PITCH}) {
            SCOPED_TRACE(testing::Message() << "natural " << FxTable::key(fx) << " at " << rate << " Hz");
            const std::vector<float> out = live(fx, rate, in, FxVoice{0, true});
            ASSERT_EQ(out.size(), in.size());
            EXPECT_NEAR(dB(bandShare(out, rate, 8000, rate / 2.0, from) / inShare), 0.0, 10.0);
        }
    }
}

TEST(LiveAtGraphRate, TheVocodersBandAboveIsItsExcitationInStepWithTheBandBelow) {
    // Robot on noise bursts (a whisper: the vocoder voices nothing, so both bands are noise
    // shaped by the bursts) and on a bright buzz. The two bands' envelopes line up within 1 ms,
    // and on the buzz the band above pulses at Robot's monotone, as the band below does: it is
    // the same excitation.
    for (std::int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        std::vector<float> in = livetest::noise(static_cast<size_t>(3 * rate), 0.5f);
        for (size_t i = 0; i < in.size(); ++i)
            if (i % static_cast<size_t>(rate / 4) >= static_cast<size_t>(rate / 20)) in[i] = 0.0f;
        const std::vector<float> out = live(FxTable::ROBOT, rate, in);
        const std::vector<float> lowBand = split(out, rate, 6000, true), highBand = split(out, rate, 9000, false);
        const size_t block = static_cast<size_t>(rate) / 1000; // envelopes in 1 ms blocks
        auto envelope = [block](const std::vector<float>& x) {
            std::vector<float> e(x.size() / block);
            for (size_t i = 0; i < e.size(); ++i)
                for (size_t k = 0; k < block; ++k) e[i] += std::fabs(x[i * block + k]);
            return e;
        };
        const std::vector<float> el = envelope(lowBand), eh = envelope(highBand);
        const int ahead = livetest::bestLag(el, eh, 20), behind = livetest::bestLag(eh, el, 20);
        EXPECT_LE(std::max(ahead, behind), 1) << "high band " << ahead << " ms behind, " << behind << " ms ahead";

        const std::vector<float> buzz = live(FxTable::ROBOT, rate, wideVoice(rate, 2.0, false));
        std::vector<float> pulses = split(buzz, rate, 9000, false);
        for (float& v : pulses) v = std::fabs(v);
        pulses = split(pulses, rate, 2000, true); // the band above's envelope
        const double want = 1000.0 / LiveRobot::ROBOT_PERIOD_MS;
        EXPECT_NEAR(autocorrPitch(pulses, static_cast<size_t>(rate / 2), pulses.size() - 1024, rate), want,
                    0.01 * want);
    }
}

TEST(LiveAtGraphRate, ReportedLatencyIsWithinTheBounds) {
    // What a call allows: Robot and Intonation flip 40 ms, High pitch 60, Low pitch 30 (the
    // reported figure is held to the measured one by LiveVoiceTest).
    const struct {
        std::int32_t fx;
        double maxMs;
    } BOUNDS[] = {{FxTable::ROBOT, 40},     {FxTable::INTONATION_FLIP, 40}, {FxTable::HIGH_PITCH, 60},
                  {FxTable::LOW_PITCH, 30}, {FxTable::DRUNK, 40},           {FxTable::NO_EFFECT, 0}};
    for (std::int32_t rate : {44100, 48000, 96000})
        for (const auto& b : BOUNDS) {
            std::unique_ptr<LiveChain> chain(LiveVoice::createChain(b.fx, rate));
            ASSERT_TRUE(chain && chain->ready());
            EXPECT_LE(chain->latencyMs(), b.maxMs) << FxTable::key(b.fx) << " at " << rate;
        }
}

TEST(LiveBandSplit, TheSameSamplesWhateverTheBlocksAtAnyRate) {
    // Rates from just above the vocoder's 8000 Hz to 192 kHz, each vocoder mode, one run against
    // runs in random blocks of 1 to 7 and of 1 to 8192 samples; nothing ever missing from the
    // queue or the band above.
    for (std::int32_t rate : {8001, 11025, 22050, 32000, 44100, 48000, 96000, 192000}) {
        const std::vector<float> in = wideVoice(rate, 1.0, true, 130.0);
        for (std::int32_t mode : {LiveRobot::MODE_ROBOT, LiveRobot::MODE_INTONATION_FLIP}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << rate << " Hz");
            LiveBandSplit whole(rate, mode);
            ASSERT_TRUE(whole.ready());
            EXPECT_EQ(whole.innerRate(), rate >= 16000 ? 16000 : 8000);
            std::vector<float> reference(in.size());
            whole.process(in.data(), reference.data(), static_cast<std::int32_t>(in.size()));
            EXPECT_EQ(whole.underruns(), 0);
            for (std::int32_t maxBlock : {7, 8192}) {
                LiveBandSplit split(rate, mode);
                EXPECT_TRUE(livetest::sameBits(
                    livetest::runBlocks([&](const float* i, float* o, std::int32_t n) { split.process(i, o, n); }, in,
                                        maxBlock, static_cast<std::uint32_t>(rate + maxBlock)),
                    reference))
                    << "blocks up to " << maxBlock;
                EXPECT_EQ(split.underruns(), 0);
            }
            // In place, as the chain may run it.
            LiveBandSplit inPlace(rate, mode);
            std::vector<float> buffer = in;
            inPlace.process(buffer.data(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
            EXPECT_TRUE(livetest::sameBits(buffer, reference));
        }
    }
}

TEST(LiveBandSplit, RefusesTheRatesItIsNotFor) {
    for (std::int32_t rate : {0, 7999, 8000, 16000, 192001})
        EXPECT_FALSE(LiveBandSplit(rate, LiveRobot::MODE_ROBOT).ready()) << rate;
    EXPECT_FALSE(LiveBandSplit(48000, 3).ready()); // no such mode
    // Where the vocoder runs on its own, the factory gives it without a split.
    for (std::int32_t rate : {8000, 16000}) {
        std::unique_ptr<LiveFx> fx(LiveRobot::vocoder(rate, LiveRobot::MODE_ROBOT));
        EXPECT_NE(dynamic_cast<LiveRobot*>(fx.get()), nullptr) << rate;
    }
}

TEST(LiveBandSplit, DamagedInputGivesFiniteOutputAndTheVoiceGoesOn) {
    // NaNs, infinities and values far beyond full scale straight into the split (the live voice
    // clamps them before, the split does not rely on it).
    const std::int32_t rate = 48000;
    std::vector<float> in = wideVoice(rate, 2.0, true);
    for (size_t i = 24000; i < 24500; ++i) in[i] = (i % 3 == 0) ? std::nanf("") : (i % 3 == 1) ? 1e30f : -INFINITY;
    for (std::int32_t mode : {LiveRobot::MODE_ROBOT, LiveRobot::MODE_INTONATION_FLIP}) {
        LiveBandSplit split(rate, mode);
        std::vector<float> out(in.size());
        split.process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
        double tail = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i])) << mode << " " << i;
            if (i > static_cast<size_t>(rate)) tail += static_cast<double>(out[i]) * out[i];
        }
        EXPECT_GT(tail, 1.0) << mode;
        EXPECT_GT(bandShare(out, rate, 8000, rate / 2.0, static_cast<size_t>(rate)), 0.01) << mode;
    }
}

} // namespace
