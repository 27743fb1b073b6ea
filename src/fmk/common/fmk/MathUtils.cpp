/*
 * Stateless helpers on 32-bit integers; where a step could overflow, it is done in unsigned or
 * 64-bit arithmetic.
 */
#include "fmk/MathUtils.h"

std::int32_t MathUtils::abs(std::int32_t a) {
    // Unsigned negation wraps, so -2147483648, which has no positive counterpart, comes back
    // unchanged.
    return a < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : a;
}

std::int32_t MathUtils::min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

std::int32_t MathUtils::min(std::int32_t a, std::int32_t b, std::int32_t c) { return min(min(a, b), c); }

std::int32_t MathUtils::max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

std::int32_t MathUtils::max(std::int32_t a, std::int32_t b, std::int32_t c) { return max(max(a, b), c); }

std::int32_t MathUtils::sqr(std::int32_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(a));
}

std::int32_t MathUtils::getClosest(std::int32_t a, std::int32_t b, std::int32_t v) {
    // 64-bit, since v = 2147483647 and a = -1 are 2147483648 apart.
    std::int64_t da = static_cast<std::int64_t>(v) - a;
    std::int64_t db = static_cast<std::int64_t>(v) - b;
    if (da < 0) da = -da;
    if (db < 0) db = -db;
    return da < db ? a : b;
}
