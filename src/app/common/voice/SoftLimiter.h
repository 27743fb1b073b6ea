#pragma once
// SoftLimiter: the live voice's output stage, instead of hard clipping.
//
// Samples up to the knee (0.8, about -1.9 dBFS) in magnitude pass unchanged; above it the
// magnitude is bent smoothly towards the ceiling (0.98, about -0.18 dBFS), which it never
// reaches: y = knee + (ceiling - knee) u / (1 + u) with u = (|x| - knee) / (ceiling - knee). The
// curve is continuous with slope 1 at the knee and monotonic, so loud peaks are rounded off
// instead of cut, and no output sample is at full scale. A NaN comes out as 0. No state: the
// same sample always gives the same result, on any thread.

#include <cstdint>

class SoftLimiter {
public:
    static constexpr float KNEE = 0.8f;
    static constexpr float CEILING = 0.98f;

    static float limit(float x) noexcept;
    // limit() on n samples in place.
    static void run(float* x, std::int32_t n) noexcept;
};
