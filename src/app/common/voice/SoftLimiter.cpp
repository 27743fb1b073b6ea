/*
 * Maps each sample on its own through limit(), which bends the magnitude and then restores the
 * sign.
 */
#include "SoftLimiter.h"

float SoftLimiter::limit(float x) noexcept {
    if (x >= -KNEE && x <= KNEE) return x;
    if (!(x == x)) return 0.0f;
    const float room = CEILING - KNEE;
    const float mag = x < 0.0f ? -x : x;
    // Infinite input: u / (1 + u) would be inf / inf.
    const float u = (mag - KNEE) / room;
    // An input of 0.98 gives u = 1 and so 0.89, halfway from knee to ceiling.
    const float bent = u < 1e30f ? KNEE + room * (u / (1.0f + u)) : CEILING;
    return x < 0.0f ? -bent : bent;
}

void SoftLimiter::run(float* x, std::int32_t n) noexcept {
    for (std::int32_t i = 0; i < n; ++i) x[i] = limit(x[i]);
}
