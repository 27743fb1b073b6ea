#pragma once
// parlomat-live: the live voice without a window.
//
//   parlomat-live [--effect NAME] [--semitones N] [--keep-formants] [--input NODE] [--monitor]
//                 [--quantum N] [--seconds S] [--stats] [--no-reconnect]
//   parlomat-live --list
//
// Captures the default source (or NODE), runs the chosen effect on it and offers the result as
// the virtual microphone "Parlomat microphone" until SIGINT or SIGTERM, or for S seconds, then
// exits 0. While it runs it says on standard error, once each time, what changes: "No
// microphone" when no input feeds it (and which input it uses once one does), "PipeWire went
// away; waiting for it to come back" when the server goes (it then makes the microphone again as
// soon as the server is back and says "connected again"; with --no-reconnect it exits 1 with the
// reason instead). Meanwhile it takes the commands of the session bus (parlomat --effect NAME,
// --mute, --play-into-mic FILE...; see LiveCommands and dbus/BusService.h). --stats prints one JSON line on standard output at the end (the effect, the
// block size and rate that ran, the frames processed, the glitch counters, the frames dropped to
// keep the latency, the reconnections, the seconds without input, the longest callback, the
// process's CPU time as a percentage of one core, the effect's added latency). Exit status: 0
// success, 1 no live session (no PipeWire server, no such input, another live voice holds the
// microphone, the server lost with --no-reconnect), 2 a usage error (also an effect that cannot
// run live, and an amount the effect does not take).
//
// --semitones N tunes the chosen effect (High pitch +1..+12, Low pitch -12..-1 instead of their
// designed x 1.8 and x 0.75; 0 the designed factor); --keep-formants asks for the Natural voice of
// High pitch and Low pitch (FxTable::hasNatural). An effect switched to by a command keeps its
// own tuning: the amount stays with the effect it was given for, the Natural voice goes with both.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/LiveSession.h"

class LiveTool {
public:
    struct Options {
        std::int32_t effect = 0;
        std::int32_t semitones = 0; // --semitones, for effect
        bool keepFormants = false;  // --keep-formants
        std::string input;
        bool monitor = false;
        std::int32_t quantum = 256;
        double seconds = 0; // 0: until a signal
        bool stats = false;
        bool reconnect = true;
        bool help = false;
        bool list = false; // --list: the effects that can run live (FxTable::listing)
    };

    // The whole command; out and err receive the normal and the error text.
    static int main(int argc, char** argv);
    // Parses the arguments after the program name; false with a one-line reason.
    static bool parse(const std::vector<std::string>& args, Options& o, std::string& error);
    // Runs the voice on session until stop becomes true or the time is up.
    static int run(const Options& o, Osp::Core::LiveSession& session, const std::atomic<bool>& stop, std::FILE* out,
                   std::FILE* err);
    // The --stats line (no newline).
    static std::string statsJson(const Options& o, const Osp::Core::LiveCounters& c, double cpuPercent,
                                 double latencyMs);
    static const char* usage();
};
