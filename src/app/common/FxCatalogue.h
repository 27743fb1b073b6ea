#pragma once
// The eight voice effects, in the order of the effect list (the index is the value of the
// selected effect): their English names, short command-line keys and effect objects with
// their fixed parameters. The screens' effect descriptors (name id, picture and effect) are
// built from createWavProc() in the same order; this class holds no pictures.

#include <cstdint>

#include "WavProc.h"

class FxCatalogue {
public:
    static constexpr std::int32_t COUNT = 8;

    enum Index : std::int32_t {
        NO_EFFECT = 0,
        ROBOT = 1,
        BACKWARDS = 2,
        HIGH_PITCH = 3,
        LOW_PITCH = 4,
        FAST_TALKER = 5,
        DRUNK = 6,
        INTONATION_FLIP = 7,
    };

    // A new effect object for entry index (0..7), owned by the caller; null outside the list.
    static WavProc* createWavProc(std::int32_t index);
    // "No effect", "Robot", ... (English); null outside the list.
    static const char* englishName(std::int32_t index);
    // "no-effect", "robot", "backwards", "high-pitch", "low-pitch", "fast-talker", "drunk",
    // "intonation-flip"; null outside the list.
    static const char* key(std::int32_t index);
    // The index of a key, or -1.
    static std::int32_t indexOfKey(const char* key);
};
