#pragma once
// WpNaturalPitch: the "Natural" High pitch and Low pitch, which move the pitch and keep the
// formants (the spectral envelope), so that a raised voice does not turn into a chipmunk.
//
// Algorithm (source-filter): every HOP_MS the envelope of the recording around that point is
// estimated by linear prediction (a Hann window of WINDOW_MS, autocorrelation with a Gaussian lag
// window of lagBandwidth(factor) so that the envelope does not follow single harmonics: wide when
// the pitch rises, or the old harmonics come through again between the new ones; narrow when it
// falls, or part of the formants stays in the excitation and falls with it; Levinson-Durbin in
// double precision, order 4 + rate / 1000, at most MAX_ORDER). The recording is inverse-filtered
// with these filters (A(z), switched at every hop), which leaves the excitation with a flat
// spectrum; the excitation is pitch-shifted by the granular engine exactly as the plain effect
// shifts the voice (WpPitchAndTimeStretch, the same grains, fades and searches in time, the time
// factor 1); and the shifted excitation is filtered again through the same envelopes (1/A(z) with
// the same switching, the exact inverse of the analysis when nothing is shifted). Harmonics move,
// the resonances stay where they were. The result is brought to the recording's level (its RMS),
// lower where its peaks would pass 32000. The excitation is carried at RESIDUAL_SCALE times its
// value, so that the rounding of the granular engine's integers stays below the output's last bit.
//
// Steps: the analysis one hop per step (progress 0..256), the granular shift one grain per step
// (256..1000), the synthesis at once (1024). The output is as long as the plain effect's, clamped
// to 16 bits. A run that cannot have its buffers is refused (see WavProc).

#include <cstdint>
#include <memory>
#include <vector>

#include "WavProc.h"

class WpPitchAndTimeStretch;

class WpNaturalPitch : public WavProc {
public:
    static constexpr double HOP_MS = 5.0;
    static constexpr double WINDOW_MS = 25.0;
    static constexpr double LAG_BW_RISING_HZ = 100.0;
    static constexpr double LAG_BW_FALLING_HZ = 40.0;
    static constexpr std::int32_t MAX_ORDER = 56;
    static constexpr std::int32_t RESIDUAL_SCALE = 8;

    // The pitch factor (1.8 High pitch, 0.75 Low pitch) and the plain effect's grain spacing,
    // cross-fade and search at 8000 Hz.
    WpNaturalPitch(float pitchFactor, std::int32_t srcStepSize = 200, std::int32_t fadeLen = 100,
                   std::int32_t searchLen = 100);
    ~WpNaturalPitch() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;
    bool doReady() const override;

    // The prediction order at rate.
    static std::int32_t orderAt(std::int32_t rate);
    // The lag window's bandwidth for a pitch factor (Hz).
    static double lagBandwidth(float pitchFactor) { return pitchFactor > 1.0f ? LAG_BW_RISING_HZ : LAG_BW_FALLING_HZ; }

private:
    void analyseHop(std::int32_t h);
    bool synthesise();

    float pitchFactor;
    std::int32_t srcStepSize, fadeLen, searchLen;
    std::int32_t n, order, hop, window, hops, hopIdx;
    std::vector<double> coeffs; // hops x (order + 1): a[0] = 1
    std::int32_t* residual;     // the excitation x RESIDUAL_SCALE (newArr), handed to the shift
    std::unique_ptr<WpPitchAndTimeStretch> shift;
    bool ready;
};
