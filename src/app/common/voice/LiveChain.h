#pragma once
// LiveChain: one live effect as the live voice runs it at the graph's rate.
//
// The graph's samples are resampled to 16000 Hz (speexdsp, quality 5), run through the effect,
// resampled back and passed through the soft limiter (SoftLimiter.h). The up-sampler's output
// goes through a small queue that starts with a few samples of silence, so that every block of
// n samples in gives exactly n samples out whatever the rates' ratio makes each pass yield; the
// output of a stream does not depend on how it is cut into blocks. Without an effect (No effect)
// the chain copies its input: no resampling, no limiter, no added latency.
//
// The chain owns its effect. It is made and destroyed on the control thread; process() runs on
// the real-time thread and allocates nothing, takes no lock and logs nothing. The constructor
// makes everything; ready() says whether it could.

#include <cstdint>

class LiveFx;
struct SpeexResamplerState_;

class LiveChain {
public:
    static constexpr std::int32_t INNER_RATE = 16000;
    static constexpr std::int32_t RESAMPLER_QUALITY = 5;
    static constexpr std::int32_t MIN_RATE = 8000;
    static constexpr std::int32_t MAX_RATE = 192000;

    // A chain at the graph's rate (MIN_RATE..MAX_RATE) around fx, which it takes over (also
    // when it is not ready); fx null makes the straight-through chain.
    LiveChain(LiveFx* fx, std::int32_t rate);
    ~LiveChain();
    LiveChain(const LiveChain&) = delete;
    LiveChain& operator=(const LiveChain&) = delete;

    // False when the rate is out of range or memory, a resampler or the effect could not be had.
    bool ready() const { return ok; }
    // n >= 0 frames from in to out (in and out do not overlap). Only on a ready chain.
    void process(const float* in, float* out, std::int32_t n) noexcept;
    // How far the output lags the input: the resamplers' filters, the queue and the effect.
    double latencyMs() const;
    // The same in frames at the graph's rate, rounded up.
    std::int32_t latencyFrames() const;
    // Frames the queue could not supply and filled with silence (none when the chain is right).
    std::int64_t underruns() const { return missing; }

private:
    static constexpr std::int32_t CHUNK = 256; // graph frames per pass through the resamplers

    LiveFx* fx;
    std::int32_t rate;
    SpeexResamplerState_* down;
    SpeexResamplerState_* up;
    float* inner;          // one pass at 16000 Hz
    std::int32_t innerCap; // its capacity
    float* queue;          // up-sampled frames not yet handed out
    std::int32_t queueCap;
    std::int32_t queued;
    std::int32_t prefill; // silent frames the queue starts with
    std::int64_t missing;
    bool ok;
};
