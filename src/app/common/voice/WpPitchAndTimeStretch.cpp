#include "WpPitchAndTimeStretch.h"

#include <new>

#include "fmk/GnoArray.h"

WpPitchAndTimeStretch::WpPitchAndTimeStretch(std::int32_t step, std::int32_t fade, std::int32_t search, float pitch,
                                             float time, std::int32_t m)
    : synth(nullptr), srcStepSize(step), fadeLen(fade), searchLen(search), pitchFactor(pitch), timeFactor(time),
      mode(m), numGrains(0), grainIdx(0), rnd(nullptr) {}

WpPitchAndTimeStretch::~WpPitchAndTimeStretch() {
    // The base destructor frees src after this body, so synth is gone before the buffer it reads.
    delete synth;
    delete rnd;
}

void WpPitchAndTimeStretch::doInit() {
    doCleanup();
    numGrains = 0;
    grainIdx = 0;
    rnd = new (std::nothrow) Rnd();
    // The grains, fades and searches are set in time: their lengths at 8000 Hz, in proportion
    // at the run's rate (the same numbers at 8000 Hz). The engine reads src in place: src
    // outlives it (doCleanup runs first) and stays as it is.
    const std::int32_t r = srate;
    synth = new (std::nothrow) GranularSynth(src, atRate(srcStepSize, r), atRate(fadeLen, r), atRate(searchLen, r),
                                             false, atRate(GranularSynth::TEMP_LEN, r));
    if (!rnd || !synth || !synth->isReady()) return;
    numGrains = synth->getNumGrains();
    if (pitchFactor != 1.0f) {
        std::int32_t s = truncToInt(static_cast<double>(1024.0f * pitchFactor) + 0.5);
        std::int32_t* stretch = synth->getStretch();
        for (std::int32_t g = 0; g < numGrains; ++g) stretch[g] = s;
    }
    if (timeFactor != 1.0f) {
        // The position x factor in single precision, rounded: the value of truncToInt wherever
        // a recording at 8000 Hz can reach (below 2^31), and beyond it at a higher rate.
        std::int64_t* dstPos = synth->getDstPos();
        for (std::int32_t g = 0; g < numGrains; ++g)
            dstPos[g] =
                static_cast<std::int64_t>(static_cast<double>(static_cast<float>(dstPos[g]) * timeFactor) + 0.5);
    }
    dst = newArr<std::int32_t>(synth->getDstLength());
}

bool WpPitchAndTimeStretch::doReady() const { return rnd && synth && synth->isReady(); }

void WpPitchAndTimeStretch::doCleanup() {
    delete synth;
    synth = nullptr;
    delete rnd;
    rnd = nullptr;
}

void WpPitchAndTimeStretch::buildContour() {
    std::int32_t* stretch = synth->getStretch();
    std::int32_t current = 1024, target = 1024;
    const std::int32_t lo = (220 * 1024) >> 8, hi = (270 * 1024) >> 8; // 880 .. 1080
    for (std::int32_t g = 0; g < numGrains; ++g) {
        if (rnd->nextInt(10) == 0) target = rnd->nextInt(lo, hi);
        stretch[g] = current;
        // Moves 100/256 of the way to the target: from 1024 towards 880 the next value is 967. The
        // store comes first, so grain 0 always gets 1024.
        current = (100 * target + 156 * current) >> 8;
    }
}

std::int32_t WpPitchAndTimeStretch::doProcess() {
    // Without grains (an input shorter than one grain step) the output stays silent.
    if (numGrains <= 0) return PROGRESS_DONE;
    std::int32_t p = getLastProgress();
    if (mode == 1) {
        // Progress alone separates the phases, since counting returns less than 512 until its last
        // call. Four grains report 128, 256, 384, 512, then 640, 768, 896, 1024.
        if (p < 512) {
            grainIdx += 1;
            if (grainIdx != numGrains) return grainIdx * 512 / numGrains;
            grainIdx = 0;
            buildContour();
            return 512;
        }
        synth->pasteGrain(grainIdx, dst);
        grainIdx += 1;
        return 512 + grainIdx * 512 / numGrains;
    }
    synth->pasteGrain(grainIdx, dst);
    grainIdx += 1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(grainIdx) * 1024 / numGrains);
}
