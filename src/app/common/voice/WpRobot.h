#pragma once
// WpRobot: the linear-prediction vocoder behind "Robot" (mode 1) and "Intonation flip"
// (mode 2).
//
// The first half of the run analyses the recording in frames of 160 samples (filter, gain,
// pitch period and voicing per frame, one frame per step, progress 0..512); the second half
// rebuilds every frame from a pulse train mixed with noise by the frame's voicing, shaped by
// the frame's filter (one frame per step, progress 512..1024). Gain and, in mode 2, period
// glide linearly across each frame from the previous frame's values.
//   mode 1: a constant period of 90 samples (a monotone of about 89 Hz);
//   mode 2: the pitch contour mirrored around the mean period m (period m^2 / analysed);
//   other: the analysed periods.
// The frames are 20 ms: 160 samples at 8000 Hz (the classic vocoder, to the bit), 320 at 16000 Hz
// (Lpc at scale 2; periods and lags in proportion). At any other rate the analysis runs on the
// band below 8 kHz at 16000 Hz (below 4 kHz at 8000 Hz for a rate under 16000) and the band
// above it is rebuilt from the same excitation (VocoderHighBand).
// Samples after the last whole frame stay 0; a recording shorter than one frame comes out as
// silence of the same length (the analysis ends at once with 512, the synthesis with 1024).
//
// The noise generator is seeded from the millisecond clock at every run, so the noise differs
// from run to run. For repeatable output call setSeed(n): every later run then seeds with
// Rnd(n) instead (parlomat-fx --seed N uses this); useClockSeed() returns to the clock.
//
// Each instance has its own Lpc stream, reset at the start of every run.
// If the per-run buffers cannot be allocated, init refuses the run (see WavProc) instead of
// producing output.

#include <cstdint>

#include "Lpc.h"
#include "WavProc.h"

class Rnd;
class VocoderHighBand;

class WpRobot : public WavProc {
public:
    static constexpr std::int32_t MODE_ROBOT = 1;
    static constexpr std::int32_t MODE_INTONATION_FLIP = 2;
    static constexpr std::int32_t ROBOT_PERIOD = 90;

    explicit WpRobot(std::int32_t mode);
    ~WpRobot() override;

    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;
    bool doReady() const override;

    // Seeds the noise of every later run with Rnd(seed) instead of the clock.
    void setSeed(std::int32_t seed) override;
    // Seeds the noise of every later run from the millisecond clock again (the default).
    void useClockSeed();

    std::int32_t getMode() const { return mode; }

    // The intonation-flip period for the interpolated analysed period ip and the mean period
    // m: m^2 / ip rounded (as m / (ip / m) in single precision); the largest value, so the
    // pulse train never restarts, when ip is 0 or there is no mean (m infinite).
    static std::int32_t flippedPeriod(float m, std::int32_t ip);
    // The rate the analysis of a run at rate works at: 16000 from 16000 Hz on, else 8000.
    static std::int32_t innerRate(std::int32_t rate);

private:
    void releaseRunState();
    std::int32_t analyseFrame();
    std::int32_t synthesiseFrame();

    std::int32_t len;         // input length in samples
    std::int32_t numFrames;   // len / frameLen, whole frames only
    std::int32_t frameLen;    // 160 x scale
    std::int32_t scale;       // 1 at 8000 Hz, 2 at 16000 Hz
    std::int32_t* frameBuf;   // frameLen samples: the frame being analysed or synthesised
    float** coeffs;           // numFrames arrays of 11 prediction coefficients
    float* gains;             // gain per frame
    std::int32_t* periods;    // analysed period per frame, in samples
    std::int32_t* voicings;   // voicing per frame: 0 or 100..1024
    float periodSum;          // sum of voiced periods from 60.0; after the analysis the mean m
    std::int32_t voicedCount; // number of periods added to periodSum
    float prevGain;           // gain of the previously synthesised frame
    std::int32_t prevPeriod;  // analysed period of the previously synthesised frame
    std::int32_t frameIdx;    // frame counter of the current phase
    Rnd* rnd;                 // noise generator of the run
    VocoderHighBand* band;    // the run's two bands, at a rate other than 8000 and 16000 Hz
    Lpc lpc;                  // the analysis and synthesis stream of the run
    std::int32_t mode;        // 1 Robot, 2 Intonation flip
    bool fixedSeed;           // seed the noise with `seed` rather than the clock
    std::int32_t seed;
};
