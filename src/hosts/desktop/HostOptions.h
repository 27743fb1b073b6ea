#pragma once
// The desktop program's command line.

#include <string>

class HostOptions {
public:
    // Parses the arguments after the program name. False with a one-line reason on bad usage.
    // An argument that does not start with "-" (or any argument after "--") is the file to
    // import, as with --import; there is at most one.
    bool parse(int argc, const char* const* argv, std::string& error);
    // The --help text.
    static const char* usage();

    std::string home;         // --home DIR: data and settings folder
    std::string importFile;   // --import FILE, or FILE alone
    std::string scriptFile;   // --script FILE
    std::string inputDevice;  // --input NAME
    std::string outputDevice; // --output NAME
    std::string effect;       // --effect NAME (with --live; without it a command, below)
    std::string quality;      // --quality classic|full (empty: the stored one)
    bool live = false;        // --live: open on the Live screen
    bool silent = false;      // --silent
    bool listDevices = false; // --list-devices
    bool help = false;        // --help
    bool version = false;     // --version

    // A command for the Parlomat that runs (on the session bus) instead of a window of its own:
    // --effect NAME (without --live), --next-effect, --previous-effect, --mute, --unmute,
    // --toggle-mute, --play-into-mic FILE, --stop-playing. At most one, with nothing else but
    // --home.
    enum class Command { None, Effect, NextEffect, PreviousEffect, Mute, Unmute, ToggleMute, PlayIntoMic, StopPlaying };
    Command command = Command::None;
    std::string commandArg; // the effect or the file
};
