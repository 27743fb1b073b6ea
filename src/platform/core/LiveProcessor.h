#pragma once
// The contract between a live audio session (a backend that captures the microphone and feeds a
// virtual microphone, such as pipewire/PwLiveSession.h) and what transforms the voice on the way.
//
// The session calls prepare() once on the control thread before it starts its streams, then
// process() on its real-time thread for every block the graph hands it, until it has stopped.
// process() must allocate nothing, take no lock, log nothing and return in bounded time: all it
// needs is made in prepare(). Samples are mono 32-bit floats in [-1, 1] at the graph's rate.

#include <cstdint>

namespace Osp::Core {

class LiveProcessor {
public:
    virtual ~LiveProcessor() = default;
    // The graph's sample rate and the largest block process() will be given (at least 8192).
    // False when the processor cannot run at that rate or could not get its memory; the session
    // then does not start.
    virtual bool prepare(std::int32_t rate, std::int32_t maxFrames) = 0;
    // n frames (1 <= n <= maxFrames) from in to out; in and out do not overlap.
    virtual void process(const float* in, float* out, std::int32_t n) noexcept = 0;
    // How far the output lags the input now, in milliseconds (what the session publishes on the
    // virtual microphone, the FIFO's part added). Any thread; 0 when it adds nothing.
    virtual double latencyMs() const { return 0.0; }
};

} // namespace Osp::Core
