#pragma once
// The voice effects, one row each, in the order of the effect list: the one numbering of the
// effects (the index is the value of the selected effect on the screens, the index on the command
// lines and the effect of a live voice). A row holds the command-line key, the English name (the
// string table's English text of the effect's name, checked by a test), the pitch and time factors
// where the effect has them, the offline effect and, where the effect can run live, the
// streaming one. The screens' catalogue adds the picture and the string id (FxCatalogue); the
// tools' listings, the help texts and the man pages' lists follow from this table or are
// checked against it.
//
// A new effect is a new row here (at the end, with the next index), its effect files, its
// picture and string id in FxCatalogue and its name in the five languages (docs/ARCHITECTURE.md,
// "Where new things go").

#include <cstdint>
#include <string>

#include "FxVoice.h"

class LiveFx;
class WavProc;

class FxTable {
public:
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
    static constexpr std::int32_t COUNT = 8;

    // How an effect runs live.
    enum class Live : std::int32_t {
        No,      // it cannot (it needs the future, or its output would outrun its input)
        Through, // the graph's samples go through untouched (No effect)
        Effect,  // a streaming effect at the graph's rate (LiveChain)
    };

    struct Row {
        Index index;             // its place in the table
        const char* key;         // "no-effect", "robot", ...: lower case, words joined by '-'
        const char* englishName; // "No effect", "Robot", ...
        float pitch;             // the pitch factor (1: unchanged)
        float time;              // the duration factor (1: unchanged, 2: twice as long)
        // A new offline effect object for this row, owned by the caller.
        WavProc* (*offline)(const Row& row);
        Live live;
        // Live::Effect only (null otherwise): a new streaming effect at rate, owned by the
        // caller (null when memory could not be had).
        LiveFx* (*liveFx)(const Row& row, std::int32_t rate);
    };

    // The row of effect index (0 .. COUNT - 1); null outside the list.
    static const Row* row(std::int32_t index);
    // A new offline effect object tuned by voice (FxVoice), owned by the caller; null outside
    // the list and for a voice the effect does not take (takes). With keepFormants, the Natural
    // voice where the effect has one (hasNatural: High pitch and Low pitch, WpNaturalPitch).
    static WavProc* createWavProc(std::int32_t index, const FxVoice& voice);
    // The same with the designed voice (FxVoice{}), and with only the formants chosen.
    static WavProc* createWavProc(std::int32_t index);
    static WavProc* createWavProc(std::int32_t index, bool keepFormants);
    static bool hasNatural(std::int32_t index);
    // The amounts in semitones effect index takes besides 0 (the designed factor): High pitch
    // +1 .. +12, Low pitch -1 .. -12; both 0 for the other effects and outside the list.
    static std::int32_t minSemitones(std::int32_t index);
    static std::int32_t maxSemitones(std::int32_t index);
    // Whether the effect has an amount (minSemitones < maxSemitones).
    static bool hasAmount(std::int32_t index);
    // Whether effect index (in the list) takes voice: semitones 0 or within the effect's range.
    static bool takes(std::int32_t index, const FxVoice& voice);
    // The amount one step up (dir > 0) or down (dir < 0) from semitones, the designed factor (0)
    // in its place among them by its pitch (x 1.8 between +10 and +11, x 0.75 between -5 and
    // -4); semitones itself at the end of the range, for dir 0, and for an effect or an amount
    // it does not take.
    static std::int32_t stepSemitones(std::int32_t index, std::int32_t semitones, std::int32_t dir);
    // The pitch factor effect index runs at with voice: the row's pitch for semitones 0 (bit for
    // bit), 2^(semitones / 12) otherwise; 0 when the effect does not take voice.
    static float pitchOf(std::int32_t index, const FxVoice& voice);
    // Whether effect index can run live (false outside the list).
    static bool availableLive(std::int32_t index);
    // The streaming effect of a Live::Effect row at rate tuned by voice, owned by the caller;
    // null for the others, outside the list and for a voice the effect does not take. With
    // keepFormants, the streaming Natural voice where the effect has one (LiveNaturalPitch, at
    // the plain shifter's factor in 1/1024).
    static LiveFx* createLiveFx(std::int32_t index, std::int32_t rate, const FxVoice& voice);
    // The same with the designed voice.
    static LiveFx* createLiveFx(std::int32_t index, std::int32_t rate);
    // The English name and the key; null outside the list.
    static const char* englishName(std::int32_t index);
    static const char* key(std::int32_t index);
    // The index of a key, or -1.
    static std::int32_t indexOfKey(const char* key);
    // The index of an effect named on a command line: its key ("high-pitch"), its English name
    // ("High pitch"), both in any case, or its index in decimal ("3"); -1 for anything else.
    static std::int32_t indexOfName(const char* name);

    // The listing of --list: one line per effect (only those that can run live when liveOnly),
    // "INDEX  KEY              ENGLISH NAME\n" (the key padded to 16 characters).
    static std::string listing(bool liveOnly);
    // The keys joined by ", " (only those that can run live when liveOnly), for help texts.
    static std::string keys(bool liveOnly);
};
