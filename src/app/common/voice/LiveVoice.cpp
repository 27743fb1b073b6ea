#include "LiveVoice.h"

#include <cmath>

bool LiveVoice::prepare(std::int32_t rate, std::int32_t maxFrames) { return rate > 0 && maxFrames > 0; }

void LiveVoice::process(const float* in, float* out, std::int32_t n) noexcept {
    float p = 0.0f;
    for (std::int32_t i = 0; i < n; i++) {
        out[i] = in[i];
        p = std::fmax(p, std::fabs(in[i]));
    }
    if (p > peak_.load(std::memory_order_relaxed)) peak_.store(p, std::memory_order_relaxed);
}

bool LiveVoice::availableLive(std::int32_t fx) { return fx >= 0 && fx <= 7 && fx != 2 && fx != 5; }

bool LiveVoice::setEffect(std::int32_t fx) {
    if (!availableLive(fx)) return false;
    fx_.store(fx);
    return true;
}
