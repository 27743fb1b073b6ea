#pragma once
// LiveChain: one live effect as the live voice runs it at the graph's rate.
//
// The effect is made for the graph's rate and runs there: the graph's samples go through it and
// then through the soft limiter (SoftLimiter.h), with nothing else around them, so the chain's
// latency is the effect's own. (The vocoder's effects take their own band below 8 kHz down to
// their analysis rate and back inside: LiveBandSplit.) Without an effect (No effect) the chain
// copies its input: no limiter, no added latency. The output of a stream does not depend on how
// it is cut into blocks, as the effect's does not.
//
// The chain owns its effect. It is made and destroyed on the control thread; process() runs on
// the real-time thread and allocates nothing, takes no lock and logs nothing. The constructor
// makes everything; ready() says whether it could.

#include <cstdint>

class LiveFx;

class LiveChain {
public:
    static constexpr std::int32_t MIN_RATE = 8000;
    static constexpr std::int32_t MAX_RATE = 192000;

    // A chain at the graph's rate (MIN_RATE..MAX_RATE) around fx, an effect made for that rate,
    // which it takes over (also when it is not ready); fx null makes the straight-through chain.
    LiveChain(LiveFx* fx, std::int32_t rate);
    ~LiveChain();
    LiveChain(const LiveChain&) = delete;
    LiveChain& operator=(const LiveChain&) = delete;

    // False when the rate is out of range or the effect is not ready.
    bool ready() const { return ok; }
    // n >= 0 frames from in to out (in and out do not overlap). Only on a ready chain.
    void process(const float* in, float* out, std::int32_t n) noexcept;
    // How far the output lags the input: the effect's latency.
    double latencyMs() const;
    // The same in frames at the graph's rate, rounded up.
    std::int32_t latencyFrames() const;

private:
    LiveFx* fx;
    std::int32_t rate;
    bool ok;
};
