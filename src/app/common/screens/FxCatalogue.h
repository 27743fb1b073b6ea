#pragma once
// The eight voice effects, one row each, in the order of the effect list (the index is the value
// of the selected effect): the command-line key, the string id of the name (its English text is
// the catalogue name), the picture shown on the main screens (its file name states its place and
// size: x_y_w_h) and the effect object with its fixed parameters.

#include <cstdint>

#include "voice/WavProc.h"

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

    struct Row {
        const char* key;            // "no-effect", "robot", ...
        const std::int32_t* nameId; // the Str field holding the name's string id
        const char* picture;        // "/Res/robot_64_43_103_150.png", ...
        WavProc* (*create)();       // a new effect object, owned by the caller
    };

    // The row of entry index (0..7); null outside the list.
    static const Row* row(std::int32_t index);
    // A new effect object for entry index, owned by the caller; null outside the list.
    static WavProc* createWavProc(std::int32_t index);
    // "No effect", "Robot", ... (English, from the string table); null outside the list.
    static const char* englishName(std::int32_t index);
    // The command-line key; null outside the list.
    static const char* key(std::int32_t index);
    // The index of a key, or -1.
    static std::int32_t indexOfKey(const char* key);
    // The index of an effect named on a command line: its key ("high-pitch"), its English name
    // ("High pitch"), both in any case, or its index in decimal ("3"); -1 for anything else.
    static std::int32_t indexOfName(const char* name);
};
