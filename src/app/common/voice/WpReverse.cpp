/*
 * Builds the reversed recording in one go, then lets a counter run so that later steps only report
 * progress.
 */
#include "WpReverse.h"

#include <algorithm>

#include "fmk/GnoArray.h"

WpReverse::WpReverse() : pos(0) {}

WpReverse::~WpReverse() = default;

void WpReverse::doInit() {
    dst = newArr<std::int32_t>(arrLen(src));
    pos = 0;
}

std::int32_t WpReverse::doProcess() {
    std::int32_t n = arrLen(dst);
    if (n <= 0) return PROGRESS_DONE;
    if (pos == 0) std::reverse_copy(src, src + n, dst);
    pos = std::min(n, pos + 8000);
    // The product needs 64 bits once pos reaches 2097152; for n = 16000 the first step gives 512.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(pos) * 1024 / n);
}

void WpReverse::doCleanup() {}
