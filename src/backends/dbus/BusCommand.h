#pragma once
// The commands a running Parlomat takes on the session bus, and their names there.
//
// The bus name org.parlomat.Parlomat is owned by the one Parlomat of the user (the application
// or parlomat-live) that runs first; its object /org/parlomat/Parlomat has the interface
// org.parlomat.Parlomat with the methods below (no arguments but where named) and the read-only
// properties Effect (s, the effect's key, "robot"), Muted (b), PlayingIntoMic (b), State (s:
// "live" while the live voice runs, else "idle"), Semitones (i, the current effect's amount in
// semitones; 0 for its designed factor and for an effect without an amount) and NaturalVoice (b,
// High pitch and Low pitch keep the formants). A method that cannot be done fails with the
// D-Bus error org.parlomat.Parlomat.Refused and the reason in words as its message
// ("High pitch is on, but the live voice is not running").

#include <cstdint>
#include <string>

namespace Osp::Dbus {

inline constexpr const char* BUS_NAME = "org.parlomat.Parlomat";
inline constexpr const char* OBJECT_PATH = "/org/parlomat/Parlomat";
inline constexpr const char* INTERFACE = "org.parlomat.Parlomat";
inline constexpr const char* ERROR_REFUSED = "org.parlomat.Parlomat.Refused";

struct BusCommand {
    enum class Kind : std::int32_t {
        SetEffect,      // SetEffect(s name): an effect by its key or its English name
        NextEffect,     // NextEffect(): the next effect that can be live
        PreviousEffect, // PreviousEffect()
        Mute,           // Mute()
        Unmute,         // Unmute()
        ToggleMute,     // ToggleMute()
        PlayIntoMic,    // PlayIntoMic(s path): an audio file into the microphone, over the voice
        StopPlaying,    // StopPlaying()
        Import,         // Import(s path): the file becomes the recording (the application only)
    };
    Kind kind = Kind::NextEffect;
    std::string arg; // the name or the path
};

// What became of a command: done (with a line saying what is on now) or refused (with the reason).
struct BusReply {
    bool done = false;
    std::string text;
};

// The properties.
struct BusStatus {
    std::string effect; // the key
    bool muted = false;
    bool playingIntoMic = false;
    bool live = false;
    std::int32_t semitones = 0;
    bool naturalVoice = false;
};

} // namespace Osp::Dbus
