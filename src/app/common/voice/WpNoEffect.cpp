/*
 * Passes the input through unchanged while reporting gradual progress: 20000 samples give 409, 819
 * and 1024.
 */
#include "WpNoEffect.h"

#include <algorithm>

#include "fmk/GnoArray.h"

WpNoEffect::WpNoEffect() : pos(0) {}

WpNoEffect::~WpNoEffect() = default;

void WpNoEffect::doInit() {
    dst = newArr<std::int32_t>(arrLen(src));
    pos = 0;
}

std::int32_t WpNoEffect::doProcess() {
    std::int32_t n = arrLen(dst);
    if (n <= 0) return PROGRESS_DONE;
    if (pos == 0) std::copy(src, src + n, dst);
    pos = std::min(n, pos + 8000);
    // Widened because pos x 1024 no longer fits 32 bits above 2097151 samples.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(pos) * 1024 / n);
}

void WpNoEffect::doCleanup() {}
