/*
 * Describes every voice effect in one constant table and builds the offline and live processors
 * from it. An index and an FxVoice first pass takes(); pitchOf() then gives the pitch factor,
 * which goes into a copy of the row, and the row's own function makes the processor from that
 * copy. High and low pitch branch off to the natural pitch classes when formants are to be kept.
 * The table is checked while compiling, so the lookups can use an index as a subscript and rely on
 * the pointers in a row. The remaining functions find effects by key, name or number and list
 * them.
 */
#include "FxTable.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "LiveNaturalPitch.h"
#include "LivePitchShift.h"
#include "LiveRobot.h"
#include "WpNaturalPitch.h"
#include "WpNoEffect.h"
#include "WpPitchAndTimeStretch.h"
#include "WpReverse.h"
#include "WpRobot.h"

namespace {

using Row = FxTable::Row;
using Live = FxTable::Live;

// The offline pitch and tempo effects: grain spacing, cross-fade length, search range (samples)
// and the row's factors; Drunk's wider grains wander in pitch (mode 1).
WavProc* stretched(const Row& r) { return new WpPitchAndTimeStretch(200, 100, 100, r.pitch, r.time, 0); }
WavProc* wandering(const Row& r) { return new WpPitchAndTimeStretch(250, 200, 100, r.pitch, r.time, 1); }
// A failed allocation of the object gives null instead of an exception.
LiveFx* shifted(const Row& r, std::int32_t rate) {
    return new (std::nothrow) LivePitchShift(rate, LivePitchShift::stretchOf(r.pitch));
}

// The rows stand in index order because the lookups subscript the table directly. A function that
// leaves its Row unnamed ignores the pitch and time factors; the others read them from the row
// they are given, which may carry a changed pitch.
constexpr Row ROWS[] = {
    {FxTable::NO_EFFECT, "no-effect", "No effect", 1.0f, 1.0f, [](const Row&) -> WavProc* { return new WpNoEffect(); },
     Live::Through, nullptr},
    {FxTable::ROBOT, "robot", "Robot", 1.0f, 1.0f,
     [](const Row&) -> WavProc* { return new WpRobot(WpRobot::MODE_ROBOT); }, Live::Effect,
     [](const Row&, std::int32_t rate) -> LiveFx* { return LiveRobot::vocoder(rate, LiveRobot::MODE_ROBOT); }},
    {FxTable::BACKWARDS, "backwards", "Backwards", 1.0f, 1.0f, [](const Row&) -> WavProc* { return new WpReverse(); },
     Live::No, nullptr},
    {FxTable::HIGH_PITCH, "high-pitch", "High pitch", 1.8f, 1.0f, stretched, Live::Effect, shifted},
    {FxTable::LOW_PITCH, "low-pitch", "Low pitch", 0.75f, 1.0f, stretched, Live::Effect, shifted},
    {FxTable::FAST_TALKER, "fast-talker", "Fast talker", 1.0f, 0.5f, stretched, Live::No, nullptr},
    {FxTable::DRUNK, "drunk", "Drunk", 1.0f, 2.0f, wandering, Live::Effect,
     [](const Row&, std::int32_t rate) -> LiveFx* { return LivePitchShift::wandering(rate); }},
    {FxTable::INTONATION_FLIP, "intonation-flip", "Intonation flip", 1.0f, 1.0f,
     [](const Row&) -> WavProc* { return new WpRobot(WpRobot::MODE_INTONATION_FLIP); }, Live::Effect,
     [](const Row&, std::int32_t rate) -> LiveFx* {
         return LiveRobot::vocoder(rate, LiveRobot::MODE_INTONATION_FLIP);
     }},
};

// Stands in for strcmp, which cannot be relied on in a constant expression. The last comparison
// tells a prefix from a whole match: "drunk" against "drunks" ends at '\0' against 's' and is
// false.
constexpr bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (*a != *b) return false;
    return *a == *b;
}

// What the build holds every row to: its place, a key of its own in lower case and dashes, a
// name, an offline effect and a streaming one exactly when it runs live through one.
constexpr bool wellFormed() {
    // Comes first so that the loop below cannot read past the end of the table.
    if (sizeof ROWS / sizeof ROWS[0] != FxTable::COUNT) return false;
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i) {
        const Row& r = ROWS[i];
        if (r.index != i || r.key == nullptr || r.englishName == nullptr || *r.englishName == '\0') return false;
        // Through and No must both have a null liveFx; only Effect has a function there.
        if (r.offline == nullptr || (r.live == Live::Effect) != (r.liveFx != nullptr)) return false;
        // The pitch must be positive because stepSemitones() takes its logarithm and pitchOf()
        // uses 0 to mean refused.
        if (*r.key == '\0' || r.pitch <= 0.0f || r.time <= 0.0f) return false;
        for (const char* c = r.key; *c; ++c)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-')) return false;
        // Comparing with earlier rows only covers each pair once. With a repeated key,
        // indexOfKey() could never reach the later row.
        for (std::int32_t j = 0; j < i; ++j)
            if (sameText(ROWS[j].key, r.key)) return false;
    }
    return ROWS[FxTable::NO_EFFECT].live == Live::Through;
}
static_assert(wellFormed(), "every effect has its row, at its index, with a key of its own and its processors");

} // namespace

const FxTable::Row* FxTable::row(std::int32_t index) { return index >= 0 && index < COUNT ? &ROWS[index] : nullptr; }

bool FxTable::hasNatural(std::int32_t index) { return index == HIGH_PITCH || index == LOW_PITCH; }

// 0 lies outside both real ranges because it stands for the row's own factor. Effects without an
// amount get 0 here and in maxSemitones(), which makes hasAmount() false.
std::int32_t FxTable::minSemitones(std::int32_t index) {
    return index == LOW_PITCH ? -12 : index == HIGH_PITCH ? 1 : 0;
}

std::int32_t FxTable::maxSemitones(std::int32_t index) {
    return index == LOW_PITCH ? -1 : index == HIGH_PITCH ? 12 : 0;
}

bool FxTable::hasAmount(std::int32_t index) { return minSemitones(index) < maxSemitones(index); }

// For high pitch 0 and 1 to 12 pass; low pitch refuses 5, and so does robot, which takes only 0.
// keepFormants is not looked at: where hasNatural() is false it has no effect.
bool FxTable::takes(std::int32_t index, const FxVoice& voice) {
    if (row(index) == nullptr) return false;
    return voice.semitones == 0 ||
           (hasAmount(index) && voice.semitones >= minSemitones(index) && voice.semitones <= maxSemitones(index));
}

// Steps to the next amount by pitch, not by number, since 0 means the row's factor. High pitch's
// 1.8 lies at about 10.18 semitones, so stepping up goes 10, 0, 11, and stepping down goes 11, 0,
// 10. An amount that is not allowed comes back unchanged.
std::int32_t FxTable::stepSemitones(std::int32_t index, std::int32_t semitones, std::int32_t dir) {
    FxVoice from;
    from.semitones = semitones;
    if (dir == 0 || !hasAmount(index) || !takes(index, from)) return semitones;
    // Where an amount lies on the scale of semitones.
    auto place = [index](std::int32_t n) {
        return n == 0 ? 12.0 * std::log2(static_cast<double>(ROWS[index].pitch)) : static_cast<double>(n);
    };
    const double at = place(semitones);
    std::int32_t best = semitones;
    double bestAt = at;
    auto consider = [&](std::int32_t n) {
        const double p = place(n);
        const bool beyond = dir > 0 ? p > at : p < at;
        // best equal to semitones means nothing is found yet. That is unambiguous, because the
        // starting amount is never strictly beyond itself.
        const bool nearer = best == semitones || (dir > 0 ? p < bestAt : p > bestAt);
        if (beyond && nearer) {
            best = n;
            bestAt = p;
        }
    };
    // 0 needs its own call, as the loop from least to most never meets it.
    consider(0);
    for (std::int32_t n = minSemitones(index); n <= maxSemitones(index); ++n) consider(n);
    // At the end of the scale nothing lies beyond, so 12 stepped up stays 12.
    return best;
}

// 12 semitones give 2.0 and -12 give 0.5. An amount of 0 gives the row's factor, not the 1.0 the
// formula would yield, and a refused voice gives 0.0.
float FxTable::pitchOf(std::int32_t index, const FxVoice& voice) {
    if (!takes(index, voice)) return 0.0f;
    if (voice.semitones == 0) return ROWS[index].pitch;
    return static_cast<float>(std::exp2(static_cast<double>(voice.semitones) / 12.0));
}

WavProc* FxTable::createWavProc(std::int32_t index, const FxVoice& voice) {
    if (!takes(index, voice)) return nullptr;
    // The table is constant, so the chosen pitch goes into a copy; the time factor stays the
    // row's.
    Row r = ROWS[index];
    r.pitch = pitchOf(index, voice);
    if (voice.keepFormants && hasNatural(index)) return new WpNaturalPitch(r.pitch);
    return r.offline(r);
}

WavProc* FxTable::createWavProc(std::int32_t index) { return createWavProc(index, FxVoice{}); }

WavProc* FxTable::createWavProc(std::int32_t index, bool keepFormants) {
    FxVoice voice;
    voice.keepFormants = keepFormants;
    return createWavProc(index, voice);
}

bool FxTable::availableLive(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr && r->live != Live::No;
}

LiveFx* FxTable::createLiveFx(std::int32_t index, std::int32_t rate, const FxVoice& voice) {
    // Null is not always a failure: No effect counts as available live but has no live processor,
    // so its samples need none. Check availableLive() to tell it from an effect that cannot run
    // live.
    if (!takes(index, voice) || ROWS[index].liveFx == nullptr) return nullptr;
    Row r = ROWS[index];
    r.pitch = pitchOf(index, voice);
    // The value of stretchOf() is divided by 1024 into a plain ratio, so both live forms of a
    // pitch effect start from the same stretch.
    if (voice.keepFormants && hasNatural(index))
        return new (std::nothrow) LiveNaturalPitch(rate, LivePitchShift::stretchOf(r.pitch) / 1024.0);
    return r.liveFx(r, rate);
}

LiveFx* FxTable::createLiveFx(std::int32_t index, std::int32_t rate) { return createLiveFx(index, rate, FxVoice{}); }

const char* FxTable::englishName(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr ? r->englishName : nullptr;
}

const char* FxTable::key(std::int32_t index) {
    const Row* r = row(index);
    return r != nullptr ? r->key : nullptr;
}

// Case matters here, unlike in indexOfName().
std::int32_t FxTable::indexOfKey(const char* k) {
    if (!k) return -1;
    for (std::int32_t i = 0; i < COUNT; ++i)
        if (std::strcmp(ROWS[i].key, k) == 0) return i;
    return -1;
}

// Accepts a key, an English name or a number, in that order: "high-pitch", "HIGH PITCH" and "3"
// all give 3.
std::int32_t FxTable::indexOfName(const char* name) {
    if (!name || !*name) return -1;
    auto same = [](const char* a, const char* b) {
        for (; *a && *b; ++a, ++b)
            if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
                return false;
        return *a == *b;
    };
    for (std::int32_t i = 0; i < COUNT; ++i)
        if (same(name, ROWS[i].key) || same(name, ROWS[i].englishName)) return i;
    std::int32_t n = 0;
    for (const char* c = name; *c; ++c) {
        // Once n has reached COUNT another digit ends the search, so a long number cannot
        // overflow. "42" gets through the loop as 42 and is turned down by the last line.
        if (!std::isdigit(static_cast<unsigned char>(*c)) || n >= COUNT) return -1;
        n = n * 10 + (*c - '0');
    }
    return n < COUNT ? n : -1;
}

std::string FxTable::listing(bool liveOnly) {
    std::string out;
    for (std::int32_t i = 0; i < COUNT; ++i) {
        if (liveOnly && !availableLive(i)) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%d  %-16s %s\n", static_cast<int>(i), ROWS[i].key, ROWS[i].englishName);
        out += line;
    }
    return out;
}

std::string FxTable::keys(bool liveOnly) {
    std::string out;
    for (std::int32_t i = 0; i < COUNT; ++i) {
        if (liveOnly && !availableLive(i)) continue;
        // Goes by the text so far, not by i, because rows may be skipped in a live list.
        if (!out.empty()) out += ", ";
        out += ROWS[i].key;
    }
    return out;
}
