// Linear-prediction analysis and synthesis on small signals whose results can be derived or
// checked against an independent double-precision computation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "voice/Lpc.h"

namespace {

constexpr int N = Lpc::FRAME_LEN;

class LpcTest : public ::testing::Test {
protected:
    void SetUp() override { lpc.init(); }
    Lpc lpc;
};

// A frame of pulses of the given amplitude every `period` samples, starting at sample 0.
std::vector<std::int32_t> pulses(int period, std::int32_t amp) {
    std::vector<std::int32_t> x(N, 0);
    for (int i = 0; i < N; i += period) x[i] = amp;
    return x;
}

// A voiced, speech-like frame: two harmonics of a 125 Hz tone plus a little deterministic noise.
std::vector<std::int32_t> vowel(int offset = 0) {
    std::vector<std::int32_t> x(N);
    std::uint32_t seed = 12345;
    for (int i = 0; i < N; ++i) {
        double t = (i + offset) / 8000.0;
        seed = seed * 1103515245u + 12345u;
        double noise = static_cast<double>((seed >> 16) & 0x7FF) - 1024.0;
        x[i] = static_cast<std::int32_t>(9000.0 * std::sin(2 * M_PI * 125 * t) +
                                         6000.0 * std::sin(2 * M_PI * 750 * t + 0.3) +
                                         3000.0 * std::sin(2 * M_PI * 1900 * t + 1.1) + noise);
    }
    return x;
}

// The autocorrelation written the long way, with the running previous values, in 64 bits.
std::vector<std::int64_t> referenceAutoCorrelation(const std::vector<std::int32_t>& x) {
    std::vector<std::int64_t> r(11);
    for (int k = 0; k <= 10; ++k) {
        std::int64_t pa = x[0] >> 8, pb = x[k] >> 8, sum = 0;
        for (int i = 0; i <= N - 1 - k; ++i) {
            std::int64_t da = (x[i] >> 8) - pa, db = (x[i + k] >> 8) - pb;
            sum += da * db;
            pa = x[i] >> 8;
            pb = x[i + k] >> 8;
        }
        r[k] = sum;
    }
    return r;
}

// Levinson-Durbin in double precision; returns the final prediction error.
double referenceLevinson(const float* r, double* a) {
    a[0] = 1.0;
    for (int i = 1; i <= 10; ++i) a[i] = 0.0;
    double err = r[0];
    for (int i = 1; i <= 10; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j) acc += r[j] * a[i - j];
        double k = err != 0.0 ? -acc / err : 0.0;
        double tmp[11];
        for (int j = 1; j < i; ++j) tmp[j] = a[j] + k * a[i - j];
        for (int j = 1; j < i; ++j) a[j] = tmp[j];
        a[i] = k;
        err *= 1.0 - k * k;
    }
    return err;
}

// Frames for the correlation sums: 16-bit ones, including the extremes, and frames with
// values beyond 16 bits (which the effects never produce, but which must still be summed
// exactly).
std::vector<std::vector<std::int32_t>> correlationFrames() {
    std::vector<std::vector<std::int32_t>> frames = {
        vowel(),         vowel(77), pulses(50, 20000), pulses(7, -32768), std::vector<std::int32_t>(N, -32768),
        pulses(3, 32767)};
    std::vector<std::int32_t> extremes(N);
    std::uint32_t seed = 5;
    for (int i = 0; i < N; ++i) {
        seed = seed * 1664525u + 1013904223u;
        extremes[i] = (seed >> 31) ? 32767 : -32768;
    }
    frames.push_back(extremes);
    std::vector<std::int32_t> loud = vowel();
    for (std::int32_t& v : loud) v *= 3;
    frames.push_back(loud);
    std::vector<std::int32_t> oneBeyond = vowel();
    oneBeyond[159] = 40000;
    frames.push_back(oneBeyond);
    return frames;
}

TEST_F(LpcTest, AutoCorrelationIsThatOfTheReducedFirstDifference) {
    for (const auto& x : correlationFrames()) {
        float r[11];
        lpc.computeAutoCorrelation(const_cast<std::int32_t*>(x.data()), r);
        std::vector<std::int64_t> ref = referenceAutoCorrelation(x);
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(r[k], static_cast<float>(static_cast<double>(ref[k]) / 16384.0)) << "lag " << k;
    }
}

TEST_F(LpcTest, PitchCorrelationOverTheGrowingWindow) {
    for (const auto& x : correlationFrames()) {
        lpc.computePeriod(const_cast<std::int32_t*>(x.data()));
        for (int j = 0; j < 85; ++j) {
            int lag = 16 + j, n = std::min(144 - j, 80 + 5 * j);
            std::int64_t sum = 0;
            for (int i = 0; i < n; ++i) sum += static_cast<std::int64_t>(x[i] >> 6) * (x[i + lag] >> 6);
            ASSERT_EQ(lpc.pCorr[j], sum) << "lag " << lag << " first sample " << x[0];
        }
    }
}

TEST_F(LpcTest, AutoCorrelationIgnoresTheLowEightBitsAndAConstantOffset) {
    // Values below 256 vanish in the reduction; a constant vanishes in the first difference.
    std::vector<std::int32_t> x(N);
    for (int i = 0; i < N; ++i) x[i] = 5120 + (i % 2 ? 255 : 0);
    float r[11];
    lpc.computeAutoCorrelation(x.data(), r);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(r[k], 0.0f);

    // A single step of 256 x 2: one difference of 2, so r[0] = 4 / 16384 and nothing else.
    for (int i = 0; i < N; ++i) x[i] = i < 80 ? 0 : 512;
    lpc.computeAutoCorrelation(x.data(), r);
    EXPECT_EQ(r[0], 4.0f / 16384.0f);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(r[k], 0.0f);
}

TEST_F(LpcTest, FilterOfAFirstOrderProcessIsExact) {
    // r[k] = 0.5^k is the autocorrelation of a first-order process: a1 = -0.5, the rest 0,
    // error 0.75, all exactly representable.
    float r[11], a[11], tmp[11];
    for (int k = 0; k <= 10; ++k) r[k] = std::ldexp(1.0f, -k);
    float gain = Lpc::computeFilterCoeffs(r, a, tmp);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], -0.5f);
    for (int k = 2; k <= 10; ++k) EXPECT_EQ(a[k], 0.0f) << k;
    EXPECT_EQ(gain, static_cast<float>(static_cast<double>(static_cast<float>(std::sqrt(0.75))) * 0.33));
}

TEST_F(LpcTest, FilterMatchesADoublePrecisionRecursion) {
    for (int offset : {0, 37, 160, 411}) {
        std::vector<std::int32_t> x = vowel(offset);
        float r[11], a[11], tmp[11];
        lpc.computeAutoCorrelation(x.data(), r);
        float gain = Lpc::computeFilterCoeffs(r, a, tmp);
        double ref[11];
        double err = referenceLevinson(r, ref);
        EXPECT_EQ(a[0], 1.0f);
        for (int k = 1; k <= 10; ++k) EXPECT_NEAR(a[k], ref[k], 1e-5 * (1.0 + std::fabs(ref[k]))) << "a" << k;
        EXPECT_NEAR(gain, std::sqrt(err) * 0.33, 1e-5 * std::sqrt(err)) << "offset " << offset;
    }
}

TEST_F(LpcTest, FilterKeepsTheSinglePrecisionOrderOfOperations) {
    // The coefficients are part of the output, so they must match the recursion to the bit:
    // each acc starts from r[i] and adds r[j] a[i-j] for j = 1..i-1 in that order, rounding
    // every step to single precision; the two error updates are in double.
    for (int offset : {0, 37, 160, 411, 999}) {
        std::vector<std::int32_t> x = vowel(offset);
        float r[11], a[11], tmp[11];
        lpc.computeAutoCorrelation(x.data(), r);
        float gain = Lpc::computeFilterCoeffs(r, a, tmp);

        float b[11] = {1.0f};
        float k = -r[1] / r[0];
        b[1] = k;
        float err = static_cast<float>(static_cast<double>(r[0]) * (1.0 - static_cast<double>(k * k)));
        for (int i = 2; i <= 10; ++i) {
            float acc = r[i];
            for (int j = 1; j < i; ++j) acc = acc + r[j] * b[i - j];
            k = -acc / err;
            float next[11];
            for (int j = 1; j < i; ++j) next[j] = b[j] + k * b[i - j];
            for (int j = 1; j < i; ++j) b[j] = next[j];
            b[i] = k;
            err = static_cast<float>(static_cast<double>(err) * (1.0 - static_cast<double>(k * k)));
        }
        for (int i = 0; i <= 10; ++i) EXPECT_EQ(a[i], b[i]) << "offset " << offset << " a" << i;
        EXPECT_EQ(gain, static_cast<float>(
                            static_cast<double>(static_cast<float>(std::sqrt(static_cast<double>(err)))) * 0.33));
    }
}

TEST_F(LpcTest, EncodeFillsCoefficientsGainAndPitch) {
    std::vector<std::int32_t> x = vowel();
    float a[11], r[11], tmp[11], b[11];
    float gain = lpc.encode(x.data(), a);
    // The same as running the three steps by hand.
    lpc.computeAutoCorrelation(x.data(), r);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(lpc.tempR[k], r[k]);
    EXPECT_EQ(gain, Lpc::computeFilterCoeffs(r, b, tmp));
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(a[k], b[k]);
    // 125 Hz is a period of 64 samples.
    EXPECT_EQ(lpc.lastPeriod, 64);
    EXPECT_GT(lpc.lastVoiceness, 99);
}

TEST_F(LpcTest, SilentFrameGivesAFlatFilterAndKeepsThePeriod) {
    std::vector<std::int32_t> x(N, 0);
    float a[11];
    for (float& v : a) v = 7.0f;
    EXPECT_EQ(lpc.encode(x.data(), a), 0.0f);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(lpc.tempR[k], 0.0f);
    EXPECT_EQ(a[0], 1.0f);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(a[k], 0.0f);
    EXPECT_EQ(lpc.lastVoiceness, 0);
    EXPECT_EQ(lpc.lastPeriod, 58);
}

TEST_F(LpcTest, PitchOfPulseTrains) {
    struct Case {
        int period;
        std::int32_t amp;
        std::int32_t wantPeriod;
        std::int32_t wantVoicing;
    };
    // At period 50 three pulse pairs fall into the window of lag 50: 3 x (20000 >> 6)^2 >> 10.
    // Period 25 has equally strong maxima at lags 25 and 50 (five pairs each): the first wins.
    const Case cases[] = {
        {50, 20000, 50, (3 * 312 * 312) >> 10},
        {50, -20000, 50, (3 * 313 * 313) >> 10}, // -20000 >> 6 = -313
        {25, 20000, 25, (5 * 312 * 312) >> 10},
        {50, 6400, 58, 0},                  // too weak: unvoiced, the previous period stays
        {99, 30000, 99, (468 * 468) >> 10}, // lag 99 (j = 83), the last candidate: one pair
        {50, 40000, 50, 1024},              // beyond 16 bits: 3 x 625^2 >> 10 = 1144, capped
    };
    for (const Case& c : cases) {
        lpc.init();
        std::vector<std::int32_t> x = pulses(c.period, c.amp);
        EXPECT_EQ(lpc.computePeriod(x.data()), c.wantPeriod) << "period " << c.period << " amp " << c.amp;
        EXPECT_EQ(lpc.lastVoiceness, c.wantVoicing) << "period " << c.period << " amp " << c.amp;
    }
}

TEST_F(LpcTest, CorrelationWindowPerLag) {
    // With a constant frame every product is the same, so P_CORR[j] counts the window length
    // min(144 - j, 80 + 5 j).
    std::vector<std::int32_t> x(N, 64);
    std::int32_t period = lpc.computePeriod(x.data());
    for (int j = 0; j < Lpc::NUM_LAGS; ++j) EXPECT_EQ(lpc.pCorr[j], std::min(144 - j, 80 + 5 * j)) << j;
    // The window is longest at j = 11 (133 samples): a strict maximum, but far too weak for a
    // voiced frame, so the previous period is kept.
    EXPECT_EQ(lpc.lastVoiceness, 0);
    EXPECT_EQ(period, 58);
}

TEST_F(LpcTest, LoudPeriodicFrameSaturatesTheVoicing) {
    std::vector<std::int32_t> x(N);
    for (int i = 0; i < N; ++i) x[i] = static_cast<std::int32_t>(30000.0 * std::sin(2 * M_PI * i / 40.0));
    EXPECT_EQ(lpc.computePeriod(x.data()), 40);
    EXPECT_EQ(lpc.lastVoiceness, 1024);
}

TEST_F(LpcTest, UnvoicedFrameKeepsThePreviousPeriod) {
    std::vector<std::int32_t> voiced = pulses(50, 20000);
    std::vector<std::int32_t> silent(N, 0);
    float a[11];
    lpc.encode(voiced.data(), a);
    EXPECT_EQ(lpc.lastPeriod, 50);
    lpc.encode(silent.data(), a);
    EXPECT_EQ(lpc.lastPeriod, 50);
    EXPECT_EQ(lpc.lastVoiceness, 0);
    lpc.init();
    EXPECT_EQ(lpc.lastPeriod, 58);
}

TEST_F(LpcTest, ExcitationRampsOncePerPeriod) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            std::int32_t want = i < 32 ? -30720 + 2048 * i : 0;
            ASSERT_EQ(lpc.excitation(100, 0), want) << "round " << round << " sample " << i;
        }
    }
    // A period of 32 or less cuts the ramp short.
    lpc.init();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 20; ++i) ASSERT_EQ(lpc.excitation(20, 0), -30720 + 2048 * i);
    // The phase carries over a change of period: at phase 20 a period of 10 restarts it.
    lpc.init();
    for (int i = 0; i < 20; ++i) lpc.excitation(100, 0);
    EXPECT_EQ(lpc.excitation(10, 0), -30720);
    EXPECT_EQ(lpc.excitation(10, 0), -28672);
    // The largest period never restarts within a recording.
    lpc.init();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(lpc.excitation(INT32_MAX, 0), i < 32 ? -30720 + 2048 * i : 0);
}

TEST_F(LpcTest, DecodeWithAFlatFilterScalesBy32767Over32768) {
    const std::int32_t in[] = {0, 1, -1, 2, 100, -100, 32767, -32768, 16384, 12345, -20000, 65536};
    std::vector<std::int32_t> frame(N, 0);
    for (std::size_t i = 0; i < std::size(in); ++i) frame[i] = in[i];
    float a[11] = {1.0f};
    lpc.decode(frame.data(), a);
    for (std::size_t i = 0; i < std::size(in); ++i) {
        double want = std::trunc(static_cast<double>(static_cast<float>(in[i] / 32768.0)) * 32767.0);
        EXPECT_EQ(frame[i], static_cast<std::int32_t>(want)) << in[i];
    }
    EXPECT_EQ(frame[6], 32766);
    EXPECT_EQ(frame[7], -32767);
    EXPECT_EQ(frame[11], 65534); // not clamped
    for (std::size_t i = std::size(in); i < N; ++i) EXPECT_EQ(frame[i], 0);
}

TEST_F(LpcTest, DecodeIsOneContinuousFilterAcrossFrames) {
    // Three frames decoded one by one equal the same all-pole filter run over 480 samples.
    float a[11] = {1.0f, -0.9f, 0.3f, 0.05f, -0.1f, 0.02f, 0.0f, 0.01f, -0.02f, 0.03f, -0.01f};
    std::vector<std::int32_t> all(3 * N);
    for (int i = 0; i < 3 * N; ++i) all[i] = (i * 7919) % 4001 - 2000;
    std::vector<float> y(3 * N + 10, 0.0f); // ten zero outputs before the start
    std::vector<std::int32_t> want(3 * N);
    for (int n = 0; n < 3 * N; ++n) {
        float e = static_cast<float>(all[n] / 32768.0);
        for (int k = 1; k <= 10; ++k) e = e - a[k] * y[n + 10 - k];
        y[n + 10] = e;
        want[n] = static_cast<std::int32_t>(std::trunc(static_cast<double>(e) * 32767.0));
    }
    for (int f = 0; f < 3; ++f) {
        std::vector<std::int32_t> frame(all.begin() + f * N, all.begin() + (f + 1) * N);
        lpc.decode(frame.data(), a);
        for (int i = 0; i < N; ++i) ASSERT_EQ(frame[i], want[f * N + i]) << "frame " << f << " sample " << i;
    }
    EXPECT_EQ(lpc.delOfs, 0); // 480 samples: the circular slot comes round again
}

TEST_F(LpcTest, DecodeReadsTheCircularMemoryFromTheWriteSlot) {
    // DEL_BUF[(DEL_OFS + 10 - k) mod 10] is the k-th most recent output. With a single
    // coefficient a[k] = -1 the first output of a silent frame is that memory value.
    for (std::int32_t ofs : {0, 3, 9}) {
        for (int k = 1; k <= 10; ++k) {
            lpc.init();
            for (int s = 0; s < 10; ++s) lpc.delBuf[s] = 0.01f * static_cast<float>(s + 1);
            lpc.delOfs = ofs;
            float a[11] = {1.0f};
            a[k] = -1.0f;
            std::vector<std::int32_t> frame(N, 0);
            lpc.decode(frame.data(), a);
            float want = 0.01f * static_cast<float>((ofs + 10 - k) % 10 + 1);
            EXPECT_EQ(frame[0], static_cast<std::int32_t>(static_cast<double>(want) * 32767.0))
                << "offset " << ofs << " k " << k;
            EXPECT_EQ(lpc.delOfs, ofs); // 160 writes later the slot comes round again
        }
    }
}

TEST_F(LpcTest, DecodeInvertsThePredictionErrorFilter) {
    // Running a frame through A(z) and then through 1/A(z) gives it back, scaled by 32767/32768.
    std::vector<std::int32_t> x = vowel();
    float a[11];
    lpc.encode(x.data(), a);
    std::vector<std::int32_t> residual(N);
    for (int n = 0; n < N; ++n) {
        double e = x[n];
        for (int k = 1; k <= 10 && k <= n; ++k) e += a[k] * static_cast<double>(x[n - k]);
        residual[n] = static_cast<std::int32_t>(std::lround(e));
    }
    lpc.decode(residual.data(), a);
    for (int n = 0; n < N; ++n) EXPECT_NEAR(residual[n], x[n] * (32767.0 / 32768.0), 3.0) << n;
}

TEST_F(LpcTest, DecodeOfAnUnstableFilterSaturatesInsteadOfOverflowing) {
    float a[11] = {1.0f, -2.0f};
    std::vector<std::int32_t> frame(N, 0);
    frame[0] = 32767;
    lpc.decode(frame.data(), a);
    // The output doubles every sample: from sample 17 on it is beyond 2^31 and saturates, up
    // to and including the sample where the float memory overflows to infinity (2^128).
    // Nothing wraps to a negative value.
    for (int i = 1; i <= 16; ++i) EXPECT_GT(frame[i], frame[i - 1]) << i;
    for (int i = 17; i <= 128; ++i) EXPECT_EQ(frame[i], INT32_MAX) << i;
    for (int i = 0; i < N; ++i) EXPECT_GE(frame[i], 0) << i;
}

TEST(LpcScale, AtSixteenKilohertzTheSameVoiceGivesTheSamePitchAndVoicing) {
    // One voice sampled at 8 and at 16 kHz: the period in samples doubles, the voicing stays
    // about the same (the correlation sums over the twice as long windows are halved).
    auto voice = [](double f0, double rate) {
        std::vector<std::int32_t> x(static_cast<size_t>(Lpc::FRAME_LEN * rate / 8000));
        for (size_t i = 0; i < x.size(); ++i) {
            double t = i / rate;
            x[i] = static_cast<std::int32_t>(9000.0 * std::sin(2 * M_PI * f0 * t) +
                                             6000.0 * std::sin(2 * M_PI * 6 * f0 * t + 0.3) +
                                             3000.0 * std::sin(2 * M_PI * 15 * f0 * t + 1.1));
        }
        return x;
    };
    for (double f0 : {90.0, 125.0, 160.0, 250.0}) {
        Lpc narrow(1), wide(2);
        narrow.init();
        wide.init();
        ASSERT_EQ(wide.frameLen(), 320);
        std::vector<std::int32_t> x8 = voice(f0, 8000), x16 = voice(f0, 16000);
        float a8[11], a16[11];
        narrow.encode(x8.data(), a8);
        wide.encode(x16.data(), a16);
        EXPECT_NEAR(narrow.lastPeriod, 8000 / f0, 1.0) << f0;
        EXPECT_NEAR(wide.lastPeriod, 16000 / f0, 1.0) << f0;
        ASSERT_GT(narrow.lastVoiceness, 0) << f0;
        EXPECT_NEAR(static_cast<double>(wide.lastVoiceness) / narrow.lastVoiceness, 1.0, 0.3) << f0;
    }
    // The start-up period and the excitation ramp are as long in time: 4 ms from -30720 in
    // steps of 1024, then silence until the period ends.
    Lpc wide(2);
    wide.init();
    EXPECT_EQ(wide.lastPeriod, 116);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(wide.excitation(200, 0), i < 64 ? -30720 + 1024 * i : 0) << i;
    EXPECT_EQ(wide.excitation(200, 0), -30720);
}

TEST_F(LpcTest, StreamsOnTwoObjectsAreIndependent) {
    // Two streams interleaved frame by frame give what each gives alone.
    auto runStream = [](Lpc& l, int offset, std::vector<std::int32_t>& outs) {
        std::vector<std::int32_t> x = vowel(offset);
        float a[11];
        l.encode(x.data(), a);
        outs.push_back(l.lastPeriod);
        outs.push_back(l.lastVoiceness);
        for (int i = 0; i < N; ++i) x[i] = l.excitation(l.lastPeriod, 0);
        l.decode(x.data(), a);
        outs.insert(outs.end(), x.begin(), x.end());
    };
    Lpc one, two, alone1, alone2;
    for (Lpc* l : {&one, &two, &alone1, &alone2}) l->init();
    std::vector<std::int32_t> mixed1, mixed2, ref1, ref2;
    for (int f = 0; f < 4; ++f) {
        runStream(one, 160 * f, mixed1);
        runStream(two, 37 + 160 * f, mixed2);
    }
    for (int f = 0; f < 4; ++f) runStream(alone1, 160 * f, ref1);
    for (int f = 0; f < 4; ++f) runStream(alone2, 37 + 160 * f, ref2);
    EXPECT_EQ(mixed1, ref1);
    EXPECT_EQ(mixed2, ref2);
}

} // namespace
