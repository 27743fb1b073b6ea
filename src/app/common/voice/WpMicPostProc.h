#pragma once
// The post-processing of every fresh microphone recording, in three steps:
//   1 (progress 0 -> 200)   fade the first and last 2047 samples in and out (recordings
//                           above 4096 samples only), then a 32-sample running-mean
//                           high-pass over the whole recording (DC and rumble removal);
//   2 (200 -> 300)          automatic gain: a histogram of the magnitudes gives the 99.2 %
//                           level, and a three-segment gain curve lifts that level to about
//                           30000, pushes the quiet part below the knee (2 % of the level)
//                           down towards 0 and limits the top softly towards 32767;
//   3 (300 -> 1024)         done.
// The input copy src is used as scratch. The output has the length of the input. At a rate
// other than 8000 Hz the fades and the mean's window are the same in time (2047 and 4096
// samples, 2^5 samples, at 8000 Hz); at 8000 Hz the output is the classic one to the bit.

#include <cstdint>

#include "WavProc.h"

class MeanFilter;

class WpMicPostProc : public WavProc {
public:
    static constexpr std::int32_t CURVE_LEN = 513;

    WpMicPostProc();
    ~WpMicPostProc() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;
    bool doReady() const override;

    static void static_ctor() {}
    static void static_dtor() {}

    // Builds the gain curve for a 99.2 % level index level (0..512) into curve[0..512].
    static void buildCurve(std::int32_t* curve, std::int32_t level);
    // The 99.2 % level index of a magnitude histogram of n samples held in curve[0..512].
    static std::int32_t findLevel(const std::int32_t* curve, std::int32_t n);
    // The running mean's window at rate, in bits: 5 at 8000 Hz, the power of two nearest
    // 4 ms elsewhere (8 at 48000 Hz).
    static std::int32_t meanBits(std::int32_t rate);

    // The curve of the current run (histogram after step 1, gain curve after step 2); null when
    // idle. For inspection.
    const std::int32_t* getCurve() const { return curve; }

protected:
    std::int32_t* curve; // CURVE_LEN entries, owned per run
    MeanFilter* filter;  // the high-pass of step 1, owned per run
};
