#pragma once
// Resampler: a whole buffer from one rate to another, time-aligned, for the effects that work at
// a rate of their own inside a run at a higher one (the vocoder's band below 8 kHz).
//
// speexdsp's windowed-sinc resampler (quality QUALITY) with its filter delay taken out: output
// sample j stands for the time j / outRate of the input, and the input counts as silence past
// its end, so that a buffer taken down and up again lines up with the original sample for sample
// (the difference of the two is the band above the lower rate's half). The results are floats
// in the input's units; converting them back is the caller's.

#include <cstdint>

class Resampler {
public:
    static constexpr std::int32_t QUALITY = 8;

    // The number of samples n input samples at inRate make at outRate: n x outRate / inRate,
    // rounded up (0 for n <= 0).
    static std::int32_t lengthAt(std::int32_t n, std::int32_t inRate, std::int32_t outRate);
    // in[0 .. n) at inRate into out[0 .. outLen) at outRate. False (out untouched or partly
    // written) when a rate is not positive or the resampler cannot be made.
    static bool run(const float* in, std::int32_t n, std::int32_t inRate, float* out, std::int32_t outLen,
                    std::int32_t outRate);
};
