#pragma once
// Conversion of floating-point results to 32-bit sample and parameter values.
//
// Every "truncate" in the audio code goes through truncToInt: it rounds toward zero like a
// C cast, but a NaN gives 0 and values beyond the 32-bit range saturate to INT32_MIN or
// INT32_MAX instead of being undefined behaviour. A float argument converts to double
// exactly, so one overload serves both precisions.

#include <cstdint>

inline std::int32_t truncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0) return INT32_MAX;
    if (v <= -2147483649.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
