/*
 * Turns the command line into the public fields the program starts from, or into one command with
 * its argument for a Parlomat already running. parse() makes a single pass over the arguments,
 * matching them against tables of orders, flags and options with a value. Some checks need the
 * whole line, such as whether --effect stands with --live, so they follow the loop and do not
 * depend on the order of the options. The first fault ends parsing with a one-line reason.
 */
#include "HostOptions.h"

#include <cstring>

// The text stands apart from the tables in parse(), so an option added or renamed there has to be
// changed here too.
const char* HostOptions::usage() {
    return "usage: parlomat [OPTION]... [FILE]\n"
           "The Parlomat voice changer: record up to 20 s, choose one of eight effects, listen, save.\n"
           "\n"
           "  --home DIR       data and settings in DIR (recordings in DIR/Parlomat/)\n"
           "  --silent         silent mode: the application asks whether to play sound anyway\n"
           "  --quality Q      classic (16 kHz recording, 8 kHz effects and files) or full (48 kHz\n"
           "                   throughout, imports at their own rate) for this run\n"
           "  --import FILE    make an audio file (WAV, FLAC, Ogg...) the current recording;\n"
           "                   a FILE without option does the same (as the file manager's Open with)\n"
           "  --script FILE    play timed input from FILE (demos and tests)\n"
           "  --input NAME     record from the sound device NAME\n"
           "  --output NAME    play on the sound device NAME\n"
           "  --list-devices   list the sound devices and exit\n"
           "  --live           open on the Live screen: the changed voice as the source \"Parlomat microphone\"\n"
           "  --effect NAME    with --live: the effect to start with (robot, high-pitch, \"High pitch\", 3...)\n"
           "\n"
           "Commands for the Parlomat that runs (for the desktop's keyboard shortcuts); each exits 0\n"
           "when it was done, 1 with the reason when not (nothing running, effect not live...):\n"
           "  --effect NAME    switch the live voice to the effect NAME\n"
           "  --next-effect, --previous-effect   the next or the previous effect that can be live\n"
           "  --mute, --unmute, --toggle-mute    the microphone carries silence, or the voice again\n"
           "  --play-into-mic FILE   play an audio file into the microphone, over the voice\n"
           "  --stop-playing   stop it\n"
           "A FILE given while a Parlomat runs is handed to it (it asks before it replaces a take).\n"
           "  --version        print the version and exit\n"
           "  --help           print this help and exit\n"
           "\n"
           "Keys: Left/Right change the effect, Up/Down move in menus, Enter or Space is the middle\n"
           "soft key, F1 the left one, F2 or Escape the right one, + and - change the volume, M or the\n"
           "Mute key mutes, F11 switches to fullscreen and back.\n"
           "Drop an audio file on the window to use it as the recording.\n";
}

// The fields are not reset first, and those set before a fault keep their values after false is
// returned; error is written on failure only. A repeated option with a value keeps the last one,
// except the file to import, which may be named once.
bool HostOptions::parse(int argc, const char* const* argv, std::string& error) {
    struct Valued {
        const char* name;
        std::string* target;
    };
    std::string playFile;
    const Valued valued[] = {{"--home", &home},         {"--import", &importFile},     {"--script", &scriptFile},
                             {"--input", &inputDevice}, {"--output", &outputDevice},   {"--effect", &effect},
                             {"--quality", &quality},   {"--play-into-mic", &playFile}};
    struct Flag {
        const char* name;
        bool* target;
    };
    const Flag flags[] = {{"--silent", &silent},
                          {"--list-devices", &listDevices},
                          {"--help", &help},
                          {"--version", &version},
                          {"--live", &live}};
    struct Order {
        const char* name;
        Command command;
    };
    // Each match counts, so --mute --unmute makes two commands and is refused below, as is --mute
    // given twice.
    const Order orders[] = {{"--next-effect", Command::NextEffect},
                            {"--previous-effect", Command::PreviousEffect},
                            {"--mute", Command::Mute},
                            {"--unmute", Command::Unmute},
                            {"--toggle-mute", Command::ToggleMute},
                            {"--stop-playing", Command::StopPlaying}};
    int commands = 0;
    bool onlyFiles = false; // after "--" every argument is a file
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        bool isOrder = false;
        for (const Order& o : orders) {
            if (onlyFiles || std::strcmp(arg, o.name) != 0) continue;
            command = o.command;
            commands++;
            isOrder = true;
        }
        if (isOrder) continue;
        if (!onlyFiles && std::strcmp(arg, "--") == 0) {
            onlyFiles = true;
            continue;
        }
        // A lone "-" and an empty argument fall through to the unknown options. After "--" a name
        // such as -take.wav gets here and is taken as a file.
        if (onlyFiles || (arg[0] != '-' && arg[0] != '\0')) {
            // A bare file, as a desktop entry's Exec=parlomat %f passes it.
            if (!importFile.empty()) {
                error = std::string("only one file can be imported: ") + arg;
                return false;
            }
            importFile = arg;
            continue;
        }
        bool known = false;
        for (const Flag& f : flags) {
            if (std::strcmp(arg, f.name) == 0) {
                *f.target = true;
                known = true;
            }
        }
        for (const Valued& v : valued) {
            if (std::strcmp(arg, v.name) != 0) continue;
            // The next argument is taken whatever it looks like: --home --live makes --live the
            // folder and not the flag. An empty one is refused, so an empty field can mean that
            // the option was not given.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // --import and a bare file fill the same field, so this catches a bare name followed
            // by --import as well as --import twice.
            if (v.target == &importFile && !importFile.empty()) {
                error = std::string("only one file can be imported: ") + argv[i + 1];
                return false;
            }
            *v.target = argv[++i];
            known = true;
        }
        if (!known) {
            error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    if (!quality.empty() && quality != "classic" && quality != "full") {
        error = "--quality takes classic or full, not " + quality;
        return false;
    }
    if (!playFile.empty()) {
        command = Command::PlayIntoMic;
        commandArg = playFile;
        commands++;
    }
    // --effect has two meanings: with --live it stays in effect for the start, without it becomes
    // a command. So --effect robot --mute counts two commands, and clearing effect leaves that
    // field set only for a start with --live.
    if (!effect.empty() && !live) {
        command = Command::Effect;
        commandArg = effect;
        effect.clear();
        commands++;
    }
    // Options that make no sense with a command.
    const int others = (!importFile.empty()) + (!scriptFile.empty()) + (!inputDevice.empty()) +
                       (!outputDevice.empty()) + (!quality.empty()) + live + silent + listDevices;
    if (commands > 1) {
        error = "one command at a time";
        return false;
    }
    // --help and --version are not counted among the others, so they pass beside a command; which
    // goes first is left to the caller.
    if (commands == 1 && others > 0) {
        error = "a command (such as --mute) goes alone, with --home at most";
        return false;
    }
    return true;
}
