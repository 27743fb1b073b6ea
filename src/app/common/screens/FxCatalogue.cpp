/*
 * Holds the fixed table of effects and the lookups over it. The lookups by index go through row,
 * whose range check turns an index outside the table into null instead of a read past its end. The
 * two searches go from text to index and give -1 when nothing fits.
 */
#include "FxCatalogue.h"

#include <cctype>
#include <cstring>

#include "resources/Str.h"
#include "voice/WpNoEffect.h"
#include "voice/WpPitchAndTimeStretch.h"
#include "voice/WpReverse.h"
#include "voice/WpRobot.h"

namespace {

// Pitch and tempo arguments: grain spacing, cross-fade length, search range (samples), pitch
// factor, time factor, mode.
const FxCatalogue::Row ROWS[FxCatalogue::COUNT] = {
    {"no-effect", &Str::str_FX_NO_EFFECT, "/Res/no_effect_73_45_94_148.png",
     []() -> WavProc* { return new WpNoEffect(); }},
    {"robot", &Str::str_FX_ROBOT, "/Res/robot_64_43_103_150.png",
     []() -> WavProc* { return new WpRobot(WpRobot::MODE_ROBOT); }},
    {"backwards", &Str::str_FX_BACKWARDS, "/Res/backwards_73_48_94_145.png",
     []() -> WavProc* { return new WpReverse(); }},
    {"high-pitch", &Str::str_FX_HIGH_PITCH, "/Res/high_pitch_70_81_97_112.png",
     []() -> WavProc* { return new WpPitchAndTimeStretch(200, 100, 100, 1.8f, 1.0f, 0); }},
    {"low-pitch", &Str::str_FX_LOW_PITCH, "/Res/low_pitch_70_47_114_146.png",
     []() -> WavProc* { return new WpPitchAndTimeStretch(200, 100, 100, 0.75f, 1.0f, 0); }},
    {"fast-talker", &Str::str_FX_FAST_TALKER, "/Res/fast_talker_73_67_94_126.png",
     []() -> WavProc* { return new WpPitchAndTimeStretch(200, 100, 100, 1.0f, 0.5f, 0); }},
    {"drunk", &Str::str_FX_DRUNK, "/Res/drunk_73_97_94_96.png",
     []() -> WavProc* { return new WpPitchAndTimeStretch(250, 200, 100, 1.0f, 2.0f, 1); }},
    {"intonation-flip", &Str::str_FX_INTONATION_FLIP, "/Res/intonation_73_52_94_141.png",
     []() -> WavProc* { return new WpRobot(WpRobot::MODE_INTONATION_FLIP); }},
};

} // namespace

const FxCatalogue::Row* FxCatalogue::row(std::int32_t index) {
    return index >= 0 && index < COUNT ? &ROWS[index] : nullptr;
}

WavProc* FxCatalogue::createWavProc(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr ? r->create() : nullptr;
}

const char* FxCatalogue::englishName(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr ? Str::englishText(r->nameId) : nullptr;
}

const char* FxCatalogue::key(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr ? r->key : nullptr;
}

// Compares exactly, so "Robot" gives -1 here although indexOfName accepts it.
std::int32_t FxCatalogue::indexOfKey(const char* k) {
    if (!k) return -1;
    for (std::int32_t i = 0; i < COUNT; ++i)
        if (std::strcmp(ROWS[i].key, k) == 0) return i;
    return -1;
}

std::int32_t FxCatalogue::indexOfName(const char* name) {
    if (!name || !*name) return -1;
    // Compares without regard to case. The casts are needed because tolower is undefined for
    // negative char values.
    auto same = [](const char* a, const char* b) {
        for (; *a && *b; ++a, ++b)
            if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
                return false;
        // Equal only if both texts ended together: "robo" against "robot" stops at the end of the
        // first and fails here.
        return *a == *b;
    };
    for (std::int32_t i = 0; i < COUNT; ++i)
        if (same(name, ROWS[i].key) || same(name, englishName(i))) return i;
    std::int32_t n = 0;
    for (const char* c = name; *c; ++c) {
        // Testing n before the multiplication keeps it at 79 or less, so a long run of digits
        // cannot overflow. "12345" makes n 1, then 12, and is refused at the 3.
        if (!std::isdigit(static_cast<unsigned char>(*c)) || n >= COUNT) return -1;
        n = n * 10 + (*c - '0');
    }
    // Catches numbers whose last digit took them out of range: "42" passes the loop and gives -1
    // here, while "03" gives 3.
    return n < COUNT ? n : -1;
}
