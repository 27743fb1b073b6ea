/*
 * Holds the screens' effect list as one constant table and hands out its rows by index. row() uses
 * the index as the array position, so the compiler checks that each entry stands where its own
 * number says.
 */
#include "FxCatalogue.h"

#include "resources/Str.h"

namespace {

constexpr FxCatalogue::Row ROWS[] = {
    {FxTable::NO_EFFECT, &Str::str_FX_NO_EFFECT, "/Res/no_effect_73_45_94_148.png"},
    {FxTable::ROBOT, &Str::str_FX_ROBOT, "/Res/robot_64_43_103_150.png"},
    {FxTable::BACKWARDS, &Str::str_FX_BACKWARDS, "/Res/backwards_73_48_94_145.png"},
    {FxTable::HIGH_PITCH, &Str::str_FX_HIGH_PITCH, "/Res/high_pitch_70_81_97_112.png"},
    {FxTable::LOW_PITCH, &Str::str_FX_LOW_PITCH, "/Res/low_pitch_70_47_114_146.png"},
    {FxTable::FAST_TALKER, &Str::str_FX_FAST_TALKER, "/Res/fast_talker_73_67_94_126.png"},
    {FxTable::DRUNK, &Str::str_FX_DRUNK, "/Res/drunk_73_97_94_96.png"},
    {FxTable::INTONATION_FLIP, &Str::str_FX_INTONATION_FLIP, "/Res/intonation_73_52_94_141.png"},
};

constexpr bool inTableOrder() {
    // The length is compared first, since the loop would read past the end of a table that is too
    // short.
    if (sizeof ROWS / sizeof ROWS[0] != FxTable::COUNT) return false;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i)
        if (ROWS[i].index != i) return false;
    return true;
}
// The name and the picture of each are checked by the FxRows test.
static_assert(inTableOrder(), "every effect of the table has its entry, in the table's order");

} // namespace

const FxCatalogue::Row* FxCatalogue::row(std::int32_t index) {
    // Both ends are tested: -1 and COUNT give null, 0 and COUNT - 1 give entries.
    return index >= 0 && index < COUNT ? &ROWS[index] : nullptr;
}
