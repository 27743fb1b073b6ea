#pragma once
// VocoderHighBand: the vocoder (WpRobot) at a rate above the one its analysis works at.
//
// Algorithm: the input at rate is split in two bands at inner / 2 (inner 16000 or 8000 Hz): the
// low band is the input taken down to inner (Resampler), the high band the input less that low
// band taken up again. The vocoder runs on the low band at inner as it always does, and notes
// for every sample the excitation period it used and the frame's voicing weight. finish() then
// takes the vocoder's output up to rate and adds the high band rebuilt from the same excitation:
// a pulse train of the same periods (in time: period x rate / inner) with the vocoder's 4 ms
// ramp, mixed with noise by the same voicing, high-passed at inner / 2 the same way the input
// was split, and brought per 20 ms frame to the level the input's high band had, in the same
// proportion to the frame's rebuilt low band as the input's high band was to its low band
// (the gain glides linearly across each frame from the previous one's, as the vocoder's does).
// Samples after the vocoder's last whole frame stay 0, as they do at the inner rate.
//
// The noise is drawn from Rnd(seed), so a run with a fixed seed is repeatable.

#include <cstdint>

class VocoderHighBand {
public:
    // Splits the n samples of in at rate. ready() is false when memory or a resampler could not
    // be had.
    VocoderHighBand(const std::int32_t* in, std::int32_t n, std::int32_t rate, std::int32_t inner, std::int32_t seed);
    ~VocoderHighBand();
    VocoderHighBand(const VocoderHighBand&) = delete;
    VocoderHighBand& operator=(const VocoderHighBand&) = delete;

    bool ready() const { return ok; }
    // The low band at inner, 16-bit values (a length-prefixed array the object owns).
    std::int32_t* lowBand() { return low; }
    // Where the vocoder writes its output at inner (as long as lowBand, zeros to begin with).
    std::int32_t* lowOut() { return out; }
    // What the vocoder notes for inner sample k: the excitation period (in inner samples) and
    // the voicing weight (0..1024).
    void note(std::int32_t k, std::int32_t period, std::int32_t weight) {
        periods[k] = period;
        weights[k] = weight;
    }
    // The full-band result into dst (the n samples at rate), clamped to 16 bits.
    void finish(std::int32_t* dst);

private:
    std::int32_t n;
    std::int32_t rate;
    std::int32_t inner;
    std::int32_t seed;
    float* high;           // the input's band above inner / 2, at rate (n samples)
    std::int32_t* low;     // the input's band below, at inner
    std::int32_t* out;     // the vocoder's output at inner
    std::int32_t* periods; // per inner sample
    std::int32_t* weights; // per inner sample
    bool ok;
};
