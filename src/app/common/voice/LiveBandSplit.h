#pragma once
// LiveBandSplit: the live Robot and Intonation flip at a graph's rate other than the vocoder's
// own, the band below inner / 2 through the vocoder and the band above rebuilt from the same
// excitation.
//
// Algorithm: the graph's samples are taken down to the inner rate (16000 Hz from a graph of
// 16000 Hz on, else 8000 Hz; speexdsp, quality RESAMPLER_QUALITY), run through the vocoder there
// (LiveRobot) and taken up again; the up-sampler's output goes through a small queue that
// starts with a few samples of silence, so that every block of n samples in gives exactly n
// samples out whatever the rates' ratio makes each pass yield. The band above inner / 2 comes
// from LiveHighBand: it is given every pass's input before the vocoder runs on it, and each
// frame's excitation as the vocoder rebuilds the frame, and adds the rebuilt high band to the
// output at the delay of the vocoder's path (the queue's silence, the up-sampler's filter and
// the vocoder's frame), so that both bands line up. The output of a stream does not depend on
// how it is cut into blocks.
//
// Made on the control thread (the constructor makes everything; ready() says whether it
// could); process() runs on the real-time thread and allocates nothing, takes no lock and logs
// nothing; in and out may be the same buffer. The output is not clamped (the live chain's soft
// limiter follows).

#include <cstdint>

#include "LiveFx.h"
#include "LiveRobot.h"

class LiveHighBand;
struct SpeexResamplerState_;

class LiveBandSplit final : public LiveFx {
public:
    static constexpr std::int32_t RESAMPLER_QUALITY = 5;

    // The vocoder in mode (LiveRobot's) at rate: 8000..192000 Hz, but 8000 and 16000 (where the
    // vocoder runs on its own).
    LiveBandSplit(std::int32_t rate, std::int32_t mode);
    ~LiveBandSplit() override;
    LiveBandSplit(const LiveBandSplit&) = delete;
    LiveBandSplit& operator=(const LiveBandSplit&) = delete;

    bool ready() const override { return ok; }
    void process(const float* in, float* out, std::int32_t n) noexcept override;
    // The resamplers' filters, the queue and the vocoder's own lag, in samples at rate.
    double latencySamples() const override;

    // The vocoder's rate.
    std::int32_t innerRate() const { return inner; }
    // Samples the queue or the high band could not supply and left silent (none when the split
    // is right).
    std::int64_t underruns() const;

private:
    static constexpr std::int32_t CHUNK = 256; // graph samples per pass

    std::int32_t rate;
    std::int32_t inner;
    LiveRobot robot;
    LiveHighBand* high;
    SpeexResamplerState_* down;
    SpeexResamplerState_* up;
    float* low;            // one pass at the inner rate
    std::int32_t lowCap;   // its capacity
    float* queue;          // up-sampled samples not yet handed out
    std::int32_t queueCap; // its capacity
    std::int32_t queued;
    std::int32_t prefill; // silent samples the queue starts with
    std::int64_t missing;
    bool ok;
};
