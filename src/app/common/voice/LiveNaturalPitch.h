#pragma once
// LiveNaturalPitch: the Natural High pitch and Low pitch on a stream: the pitch moves by a fixed
// factor and the formants (the spectral envelope) stay where they were, so that a raised voice
// does not turn into a chipmunk. The offline Natural voice (WpNaturalPitch) runs this same
// stream over the whole recording.
//
// Algorithm (pitch-synchronous overlap-add of the excitation, filtered again per grain):
// - Pitch. The input is low-passed (two biquads at LOWPASS_HZ) and kept at about 8000 Hz (every
//   decim-th sample). Every HOP_MS the last WINDOW_MS of it are compared with the same span
//   one lag earlier, for every lag of MIN_PERIOD_MS .. MAX_PERIOD_MS (normalised
//   cross-correlation). The period is the shortest lag whose local peak reaches OCTAVE_SHARE of
//   the best one, refined by a parabola and then at the full rate over the neighbouring lags;
//   the stretch is voiced when that peak reaches VOICED and its level is above SILENCE.
// - Analysis marks. From the stream's start, marks follow one another by the period found last
//   (voiced) or by UNVOICED_MS (not voiced). At a voiced onset the marks go onto the pulse (the
//   most energy of the excitation over PULSE_MS in the period before the onset's mark: the next
//   mark a period after it); the next ones keep to the period from there, so that consecutive
//   grains stay in step. A mark is placed once the input reaches MAX_PERIOD_MS past it, and gets
//   the envelope of its place: linear prediction over LPC_WINDOW_MS (Hann window; the
//   autocorrelation under a Gaussian lag window of LAG_BW_HZ, so that the envelope does not
//   follow single harmonics, and NOISE_FLOOR of white noise added, so that a band-limited input
//   keeps a well-conditioned filter; Levinson-Durbin in double precision, order orderAt(rate)).
// - Synthesis marks take the grain of the analysis mark nearest to them. A voiced grain is the
//   excitation (A(z) of the mark's envelope over the input) around the mark, two of its periods
//   long under a Hann window and scaled by the synthesis spacing over the period (the windows
//   overlap-add to one whatever the factor), then filtered by 1/A(z) of the same envelope over
//   the grain and TAIL_MS past it; the next synthesis mark follows by the period / factor. An
//   unvoiced grain is the input itself under the window, put back where it was taken; the next
//   mark follows by UNVOICED_MS: noise comes out as it went in (to the rounding of the sums). Grains are repeated
//   (raised pitch) or skipped (lowered pitch); each grain carries the envelope of its own place
//   in the input, so the resonances stay and no old harmonic comes through between the new ones.
// - The output at input time t is the sum of the grains placed there, given out when the input
//   reaches t + latencySamples(): LATENCY_MS = 2.5 x MAX_PERIOD_MS + 1 (41 ms), the time a
//   synthesis mark needs before its grain is complete. Grains that land between the old
//   harmonics lose some of their power when they overlap; the output is brought to the input's
//   level of the same time (their powers smoothed over LEVEL_MS, the gain kept within
//   MIN_GAIN .. MAX_GAIN, silence left alone).
// Positions are 64-bit sample counts (a stream of years does not overflow); marks are doubles;
// grains are taken at the nearest sample and placed at the synthesis mark's fraction of a
// sample (four-point Lagrange interpolation), so that the new periods are not rounded.
//
// The stream starts from silence. process() allocates nothing, takes no lock and logs nothing;
// the output of a stream does not depend on how it is cut into blocks. in and out may be the
// same buffer.

#include <cstdint>

#include "LiveFx.h"

class LiveNaturalPitch final : public LiveFx {
public:
    static constexpr double MIN_PERIOD_MS = 2.0;  // 500 Hz
    static constexpr double MAX_PERIOD_MS = 16.0; // 62.5 Hz
    static constexpr double WINDOW_MS = 16.0;
    static constexpr double HOP_MS = 5.0;
    static constexpr double UNVOICED_MS = 5.0;
    static constexpr double LOWPASS_HZ = 1200.0;
    static constexpr double LATENCY_MS = 2.5 * MAX_PERIOD_MS + 1.0;
    static constexpr double PULSE_MS = 1.0;
    static constexpr double LEVEL_MS = 300.0;
    static constexpr double MIN_GAIN = 0.25, MAX_GAIN = 4.0;
    static constexpr double VOICED = 0.6;
    static constexpr double OCTAVE_SHARE = 0.9;
    static constexpr double SILENCE = 1e-4; // RMS at full scale 1.0 (-80 dB)
    static constexpr double LPC_WINDOW_MS = 25.0;
    static constexpr double TAIL_MS = 10.0;
    static constexpr double LAG_BW_HZ = 100.0;
    static constexpr double NOISE_FLOOR = 1e-5; // -50 dB of white noise under the envelope
    static constexpr std::int32_t MAX_ORDER = 56;
    // The prediction order at rate.
    static std::int32_t orderAt(std::int32_t rate) { return 4 + rate / 1000 < MAX_ORDER ? 4 + rate / 1000 : MAX_ORDER; }

    // A shifter at rate (samples per second, 4000 .. 192000) by pitchFactor (0.5 .. 2.0).
    LiveNaturalPitch(std::int32_t rate, double pitchFactor);
    ~LiveNaturalPitch() override;
    LiveNaturalPitch(const LiveNaturalPitch&) = delete;
    LiveNaturalPitch& operator=(const LiveNaturalPitch&) = delete;

    bool ready() const override { return ok; }
    void process(const float* in, float* out, std::int32_t n) noexcept override;
    double latencySamples() const override { return latency; }

    double pitchFactor() const { return factor; }
    // The period of the stretch last analysed in samples at the rate (0: not voiced), for tests.
    double lastPeriod() const { return voiced ? period : 0.0; }

private:
    struct Mark {
        double pos;    // input position
        double period; // samples (the grain's half-width)
        bool voiced;
    };
    void analyse() noexcept;
    void envelope(double pos, double* a) noexcept;
    double pulseNear(double pos, double reach, const double* a) const noexcept;
    double refine(double around) const noexcept;
    void placeMarks() noexcept;
    void placeGrains() noexcept;
    float histAt(std::int64_t t) const noexcept { return hist[static_cast<std::uint64_t>(t) & histMask]; }

    std::int32_t rate;
    double factor;
    std::int32_t decim, hopLen, winLen, minLag, maxLag; // the analysis, at rate / decim
    std::int32_t maxPeriod, unvoiced, latency;          // at the rate
    // The low-pass: two biquads, direct form I.
    double b0, b1, b2, a1, a2;
    double z[2][4];
    double lagWin[MAX_ORDER + 1]; // the envelope's Gaussian lag window
    float* hist;                  // the input, circular
    std::uint64_t histMask;
    float* low; // the low-passed input at rate / decim, circular
    std::uint64_t lowMask;
    float* acc; // the output being summed, circular, by input time
    std::uint64_t accMask;
    double* corr;     // minLag - 1 .. maxLag + 1: the correlation per lag
    float* window;    // the span being analysed, linear
    Mark* marks;      // the analysis marks, circular
    double* coeffs;   // per mark slot: A(z) of its place, order + 1 (a[0] = 1)
    double* lpcWin;   // the Hann window of the envelope's analysis, then the windowed input
    double* grainBuf; // one grain's excitation and its filtered form, with the tail
    std::int32_t order, lpcLen, tail, pulseHalf;
    std::uint32_t markMask;
    std::uint32_t markHead, markCount; // the next slot; how many are kept
    std::int64_t now;                  // samples taken in so far
    std::int64_t lowCount;             // low-passed samples kept so far
    double period;                     // the last analysis
    bool voiced;
    double nextMark, nextGrain, lastGrain; // input positions
    double powerIn, powerOut, levelCoeff;
    bool ok;
};
