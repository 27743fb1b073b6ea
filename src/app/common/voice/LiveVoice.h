#pragma once
// Stand-in for the live voice until the streaming effects land: passes the samples through for
// every effect that can run live.

#include <atomic>
#include <cstdint>

#include "core/LiveProcessor.h"

class LiveVoice final : public Osp::Core::LiveProcessor {
public:
    bool prepare(std::int32_t rate, std::int32_t maxFrames) override;
    void process(const float* in, float* out, std::int32_t n) noexcept override;
    bool setEffect(std::int32_t fx);
    static bool availableLive(std::int32_t fx);
    std::int32_t effect() const { return fx_.load(); }
    double latencyMs() const { return 0.0; }
    void collect() {}
    float takeInputPeak() { return peak_.exchange(0.0f); }

private:
    std::atomic<std::int32_t> fx_{0};
    std::atomic<float> peak_{0.0f};
};
