/*
 * Maps an effect's list index to its English name, its key and a newly built effect object, and a
 * key back to its index. The two tables are read by position, so their order must match the Index
 * values that createWavProc switches on. There is no state beyond the constant tables.
 */
#include "FxCatalogue.h"

#include <cstring>

#include "WpNoEffect.h"
#include "WpPitchAndTimeStretch.h"
#include "WpReverse.h"
#include "WpRobot.h"

namespace {

const char* const NAMES[FxCatalogue::COUNT] = {"No effect",  "Robot",       "Backwards", "High pitch",
                                               "Low Pitch",  "Fast talker", "Drunk",     "Intonation flip"};
const char* const KEYS[FxCatalogue::COUNT] = {"no-effect", "robot",       "backwards", "high-pitch",
                                              "low-pitch", "fast-talker", "drunk",     "intonation-flip"};

} // namespace

WavProc* FxCatalogue::createWavProc(std::int32_t index) {
    switch (index) {
    case NO_EFFECT: return new WpNoEffect();
    case BACKWARDS: return new WpReverse();
    // The two pitch entries differ only in the fourth argument and keep the fifth at 1.0; the fast
    // talker and drunk entries hold the fourth at 1.0 and change the fifth.
    case HIGH_PITCH: return new WpPitchAndTimeStretch(200, 100, 100, 1.8f, 1.0f, 0);
    case LOW_PITCH: return new WpPitchAndTimeStretch(200, 100, 100, 0.75f, 1.0f, 0);
    case FAST_TALKER: return new WpPitchAndTimeStretch(200, 100, 100, 1.0f, 0.5f, 0);
    case DRUNK: return new WpPitchAndTimeStretch(250, 200, 100, 1.0f, 2.0f, 1);
    case ROBOT: return new WpRobot(WpRobot::MODE_ROBOT);
    case INTONATION_FLIP: return new WpRobot(WpRobot::MODE_INTONATION_FLIP);
    default: return nullptr;
    }
}

const char* FxCatalogue::englishName(std::int32_t index) {
    return index >= 0 && index < COUNT ? NAMES[index] : nullptr;
}

const char* FxCatalogue::key(std::int32_t index) { return index >= 0 && index < COUNT ? KEYS[index] : nullptr; }

std::int32_t FxCatalogue::indexOfKey(const char* k) {
    // Null must be caught here, since strcmp may not be given one.
    if (!k) return -1;
    for (std::int32_t i = 0; i < COUNT; ++i)
        if (std::strcmp(KEYS[i], k) == 0) return i;
    return -1;
}
