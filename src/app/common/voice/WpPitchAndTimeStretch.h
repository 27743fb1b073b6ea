#pragma once
// The pitch and tempo effects (High pitch, Low pitch, Fast talker, Drunk) on the granular
// engine. Mode 0 applies a fixed pitch factor to every grain and scales every grain's output
// position by the time factor, pasting one grain per step. Mode 1 first spends one step per
// grain without audio work (progress to 512), then draws a random pitch contour gliding
// between about 0.86 and 1.05 (the generator has a fixed seed, so runs are repeatable) and
// pastes one grain per step (512 to 1024). Any other mode runs as mode 0.
//
// The grain spacing, cross-fade and search lengths are given at 8000 Hz; a run at another rate
// scales them to the same durations (WavProc::atRate), so factors, contour and grain timing
// sound the same at 48000 Hz, and at 8000 Hz the output is the classic one to the bit.

#include <cstdint>

#include "GranularSynth.h"
#include "WavProc.h"
#include "fmk/Rnd.h"

class WpPitchAndTimeStretch : public WavProc {
public:
    WpPitchAndTimeStretch(std::int32_t srcStepSize, std::int32_t fadeLen, std::int32_t searchLen, float pitchFactor,
                          float timeFactor, std::int32_t mode);
    ~WpPitchAndTimeStretch() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;
    bool doReady() const override;

    // The engine of the current run (null when idle), for inspection.
    GranularSynth* getSynth() { return synth; }

    static void static_ctor() {}
    static void static_dtor() {}

protected:
    GranularSynth* synth; // owned per run
    std::int32_t srcStepSize;
    std::int32_t fadeLen;
    std::int32_t searchLen;
    float pitchFactor;
    float timeFactor;
    std::int32_t mode;
    std::int32_t numGrains;
    std::int32_t grainIdx;
    Rnd* rnd; // owned per run

private:
    void buildContour();
};
