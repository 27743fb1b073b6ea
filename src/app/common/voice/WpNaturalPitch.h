#pragma once
// WpNaturalPitch: the "Natural" High pitch and Low pitch, which move the pitch and keep the
// formants (the spectral envelope), so that a raised voice does not turn into a chipmunk.
//
// The recording goes through the streaming Natural voice (LiveNaturalPitch: pitch-synchronous
// grains, each carrying the envelope of its own place, repeated or skipped at the new period)
// at the run's rate and at the plain effect's factor (rounded to 1/1024 as the granular engine
// rounds it: x 1843/1024 for High pitch), followed by the stream's latency of silence; the output is the stream with
// that latency taken off, so it lines up with the recording sample for sample. It is as long as
// the plain effect's (the granular engine's output with the grain spacing, fade and search
// given at 8000 Hz, set in time at the run's rate), rounded to 16 bits; where its peaks would
// pass 32000 the whole output is scaled down to that.
//
// Steps: CHUNK_MS of the stream per step (progress 0..1000), the rounding at once (1024). A run
// that cannot have its buffers is refused (see WavProc).

#include <cstdint>
#include <memory>

#include "WavProc.h"

class LiveNaturalPitch;

class WpNaturalPitch : public WavProc {
public:
    static constexpr double CHUNK_MS = 250.0;

    // The pitch factor (1.8 High pitch, 0.75 Low pitch) and the plain effect's grain spacing,
    // cross-fade and search at 8000 Hz (which set the output's length).
    WpNaturalPitch(float pitchFactor, std::int32_t srcStepSize = 200, std::int32_t fadeLen = 100,
                   std::int32_t searchLen = 100);
    ~WpNaturalPitch() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;
    bool doReady() const override;

    // The output's length for n samples at rate: the plain effect's.
    std::int32_t lengthFor(std::int32_t n, std::int32_t rate) const;

private:
    float pitchFactor;
    std::int32_t srcStepSize, fadeLen, searchLen;
    std::int32_t n, outLen, chunk, latency;
    std::int64_t fed; // stream samples given to the shifter so far (input, then silence)
    float* block;     // one chunk of the stream (newArr)
    float* stream;    // the output without the latency, outLen samples (newArr)
    std::unique_ptr<LiveNaturalPitch> shift;
    bool ready;
};
