#pragma once
// The effect list of the screens: for every effect of the effect table (voice/FxTable.h), in its
// order, the string id of the name shown (its English text is the table's English name) and the
// picture shown on the main screens (its file name states its place and size: x_y_w_h).

#include <cstdint>

#include "voice/FxTable.h"

class WavProc;

class FxCatalogue {
public:
    static constexpr std::int32_t COUNT = FxTable::COUNT;
    // The table's numbering (FxCatalogue::ROBOT is FxTable::ROBOT).
    using enum FxTable::Index;

    struct Row {
        FxTable::Index index;       // the effect's row in the table
        const std::int32_t* nameId; // the Str field holding the name's string id
        const char* picture;        // "/Res/robot_64_43_103_150.png", ...
    };

    // The row of entry index (0 .. COUNT - 1); null outside the list.
    static const Row* row(std::int32_t index);
    // A new effect object for entry index, owned by the caller; null outside the list.
    static WavProc* createWavProc(std::int32_t index) { return FxTable::createWavProc(index); }
};
