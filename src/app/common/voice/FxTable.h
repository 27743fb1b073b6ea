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
    // A new offline effect object, owned by the caller; null outside the list.
    static WavProc* createWavProc(std::int32_t index);
    // The same with the formants kept where the effect has a Natural voice (hasNatural: High
    // pitch and Low pitch, WpNaturalPitch), the plain effect elsewhere.
    static WavProc* createWavProc(std::int32_t index, bool keepFormants);
    static bool hasNatural(std::int32_t index);
    // Whether effect index can run live (false outside the list).
    static bool availableLive(std::int32_t index);
    // The streaming effect of a Live::Effect row at rate, owned by the caller; null for the
    // others and outside the list.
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
