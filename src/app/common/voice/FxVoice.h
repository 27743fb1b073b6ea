#pragma once
// FxVoice: how the user has tuned an effect, beside the effect's index (FxTable).
//
// semitones: the amount of High pitch and Low pitch. 0 is the effect's designed factor, x 1.8
// for High pitch and x 0.75 for Low pitch, with every output exactly the one of the effect
// without an FxVoice. Any other value is the shift in semitones, the pitch factor 2^(n / 12):
// High pitch takes +1 .. +12 (up to an octave up), Low pitch -1 .. -12 (down to an octave down),
// and no other effect takes an amount (FxTable::minSemitones, maxSemitones and takes say which
// values an effect takes; FxTable's factories refuse the others with a null effect).
//
// keepFormants: the Natural variant (the pitch moves, the spectral envelope stays) where the
// effect has one (FxTable::hasNatural: High pitch and Low pitch); the plain effect elsewhere, so
// that a setting kept for every effect never refuses one.

#include <cstdint>

struct FxVoice {
    std::int32_t semitones = 0;
    bool keepFormants = false;
};
