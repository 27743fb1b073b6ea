#pragma once
// LiveFx: a voice effect on a stream, the live counterpart of a WavProc.
//
// An effect is made for one sample rate (the live chain runs its effects at the graph's rate;
// their parameters are in milliseconds, so the rate is a parameter) and then fed blocks of any
// length in order. Samples are floats at full scale 1.0. The output of a stream does not depend on how
// it is cut into blocks: n samples in one call give exactly the samples of the same n in several.
//
// process() runs on the real-time thread: it allocates nothing, takes no lock and returns in a
// time bounded by n. Everything it needs is made by the effect's constructor; an effect whose
// memory could not be had says so through ready() and must not be run.

#include <cstdint>

class LiveFx {
public:
    virtual ~LiveFx() = default;
    // False when the constructor could not get the effect's memory.
    virtual bool ready() const = 0;
    // n >= 0 samples from in to out; in and out are either the same buffer or do not overlap.
    virtual void process(const float* in, float* out, std::int32_t n) noexcept = 0;
    // How far the output lags the input, in samples at the effect's rate (for a pitch shifter,
    // the lag of an onset after silence).
    virtual double latencySamples() const = 0;
};
