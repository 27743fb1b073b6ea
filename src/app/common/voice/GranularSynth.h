#pragma once
// The granular engine behind the pitch and tempo effects (synchronous overlap-add).
//
// The input is cut into grains every srcStepSize samples. Each grain has a source position,
// a destination position (both in samples x 1024, 64-bit so that a long recording at a high
// rate fits) and a resampling factor (1024 = 1.0,
// above 1024 raises the pitch). A grain is read from the source (resampled into temp unless
// its length is unchanged), aligned against what is already in the output by searching searchLen offsets for the
// smallest sum of absolute differences over the cross-fade, and cross-faded in over
// fadeLen samples. The effect changes the factors (pitch) and the destination positions
// (timing) between construction and the first paste; grains are pasted in increasing order.

#include <cstdint>

#include "Osp/Base/String.h"

class GranularSynth {
public:
    static constexpr std::int32_t POS_SH = 10;
    static constexpr std::int32_t POS_ONE = 1024;
    static constexpr std::int32_t POS_MASK = 1023;
    static constexpr std::int32_t POS_HALF = 512;
    static constexpr std::int32_t STR_SH = 10;
    static constexpr std::int32_t STR_ONE = 1024;
    static constexpr std::int32_t TEMP_LEN = 4000;

    // Copies the input; with copyInput false it reads samples in place instead, and the caller
    // keeps them allocated and unchanged for the engine's lifetime. A spacing below 1 gives no
    // grains. tempLen is the longest grain (TEMP_LEN at 8000 Hz, in proportion at a higher
    // rate); a longer one is cut to it and reported.
    GranularSynth(std::int32_t* samples, std::int32_t srcStepSize, std::int32_t fadeLen, std::int32_t searchLen,
                  bool copyInput = true, std::int32_t tempLen = TEMP_LEN);
    virtual ~GranularSynth();
    GranularSynth(const GranularSynth&) = delete;
    GranularSynth& operator=(const GranularSynth&) = delete;

    // False when a buffer could not be allocated; such an engine has no grains.
    bool isReady() const { return ready; }
    virtual std::int32_t getNumGrains();
    virtual std::int32_t getSrcStepSize();
    // (dstPos[last] >> 10) + fadeLen + searchLen: the output length to allocate. Without grains
    // (input shorter than one step) fadeLen + searchLen, as for a single grain at 0.
    virtual std::int32_t getDstLength();
    // Renders grain g into out (a length-prefixed buffer of getDstLength() samples). The last
    // grain only marks the end of the output and pastes nothing.
    virtual void pasteGrain(std::int32_t g, std::int32_t* out);

    // The per-grain tables (numGrains entries each), for the effect to adjust.
    std::int64_t* getSrcPos() { return srcPos; }
    std::int64_t* getDstPos() { return dstPos; }
    std::int32_t* getStretch() { return stretch; }
    // The alignment offset chosen by the last paste (0 for grain 0), for inspection.
    std::int32_t getLastOffset() const { return lastOffset; }

    // Best alignment: the offset o in 0..searchLen-1 minimising the sum over k < fadeLen of
    // |grain[o + k] - out[k]|, the first one on ties.
    static std::int32_t findBestOffset(const std::int32_t* grain, const std::int32_t* out, std::int32_t fadeLen,
                                       std::int32_t searchLen);

    // Report hooks for a grain that does not fit: the message goes to the Report sink (source
    // "GranularSynth"; silent unless set); nothing else changes, the paste goes on.
    static void exc(const char* msg);
    static void exc(Osp::Base::String* msg);

    static void static_ctor() {}
    static void static_dtor() {}

private:
    std::int64_t* srcPos;
    std::int64_t* dstPos;
    std::int32_t* stretch;
    std::int32_t numGrains;
    std::int32_t srcStepSize;
    std::int32_t fadeLen;
    std::int32_t searchLen;
    std::int32_t* temp; // tempLen samples: the current resampled grain
    std::int32_t tempLen;
    std::int32_t* samples; // the input: a copy, or the caller's
    bool ownSamples;       // samples is the engine's copy
    std::int32_t lastOffset;
    bool ready;
};
