/*
 * Turns the command line into options, prepares a LiveVoice from them and lets a session run it
 * while the calling thread serves as control thread. That thread loops: it waits for bus commands,
 * runs them, frees what the voice has retired and reports changes of the session's state. The
 * voice is fully tuned before the session starts, and bus and session are stopped before the final
 * figures are read. Signals only set an atomic flag that the loop polls, so an interrupted run
 * ends through the same steps as one whose time is up.
 */
#include "LiveTool.h"

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "LiveCommands.h"
#include "dbus/BusMailbox.h"
#include "dbus/BusService.h"
#include "pipewire/PwLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

namespace {

std::atomic<bool> signalled{false};

// Does nothing but store the flag, since very little is allowed inside a signal handler; the
// shutdown itself happens in run().
void onSignal(int) { signalled.store(true); }

// User plus system time of the whole process, all threads included. With 1.7 s user and 0.6 s
// system the whole seconds give 1 and the microseconds 1300000 / 1e6, together 2.3.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Accepts a string only if all of it is a number from lo to hi; v is written on success alone, so
// a refused value leaves the caller's default in place.
bool parseNumber(const std::string& s, double lo, double hi, double& v) {
    // strtod would stop at once on an empty string, at its terminator, and the result 0 would pass
    // wherever the range includes 0.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double x = std::strtod(s.c_str(), &end);
    // "12x" fails because end stops at the x, and an overflowing exponent fails through errno. The
    // range test is negated as a whole so that NaN, which compares false with everything, is
    // refused too.
    if (errno != 0 || *end != '\0' || !(x >= lo && x <= hi)) return false;
    v = x;
    return true;
}

// The help text; @EFFECTS@ becomes the keys of the effects that can run live.
const char* const USAGE =
    "usage: parlomat-live [--effect NAME] [--semitones N] [--keep-formants] [--input NODE] [--monitor]\n"
    "                     [--quantum N] [--seconds S] [--stats] [--no-reconnect]\n"
    "       parlomat-live --list\n"
    "Changes the voice of the microphone live and offers it as the source \"Parlomat microphone\".\n"
    "\n"
    "  --effect NAME   @EFFECTS@\n"
    "                  (a key, an English name such as \"High pitch\", or an index)\n"
    "  --semitones N   the amount of high-pitch (1 to 12) or low-pitch (-12 to -1) in semitones\n"
    "                  instead of their designed x 1.8 and x 0.75 (0: designed)\n"
    "  --keep-formants the natural voice of high-pitch and low-pitch: the pitch moves, the formants stay\n"
    "  --input NODE    capture the PipeWire node NODE (node.name or serial) instead of the default source\n"
    "  --monitor       hear myself: play the changed voice on the default output too (use headphones)\n"
    "  --quantum N     block size asked of the graph, frames at 48 kHz (default 256; 128 or 512...)\n"
    "  --seconds S     stop after S seconds (default: run until Ctrl-C)\n"
    "  --stats         print one JSON line of figures at the end\n"
    "  --no-reconnect  exit (status 1) when PipeWire goes away instead of waiting for it\n"
    "  --list          list the effects that can run live and exit\n"
    "  --help          print this help and exit\n";

} // namespace

// The text is built on the first call and kept in a static string, so the returned pointer stays
// valid for later callers.
const char* LiveTool::usage() {
    // The effects from the effect table, the first (No effect) the default.
    static const std::string text = [] {
        std::string effects = FxTable::keys(true);
        // The position is the length of the key of No effect, which is right only while that key
        // opens the list; otherwise the note would land inside another name.
        effects.insert(std::strlen(FxTable::key(FxTable::NO_EFFECT)), " (default)");
        std::string t = USAGE;
        const std::string mark = "@EFFECTS@";
        // USAGE must contain the mark: without it find() returns npos and replace() throws.
        t.replace(t.find(mark), mark.size(), effects);
        return t;
    }();
    return text.c_str();
}

// Reads from left to right, so a repeated option overrides the earlier one. Options not given keep
// their defaults, and on failure o may already be partly filled. --help does not end the reading:
// a mistake after it is still reported as an error.
bool LiveTool::parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so that the loop does not read
        // it as an option. It is taken whatever it looks like: "--input --stats" names a node
        // "--stats".
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--monitor") {
            o.monitor = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--no-reconnect") {
            o.reconnect = false;
        } else if (a == "--effect") {
            if (!value(v)) return false;
            o.effect = FxTable::indexOfName(v.c_str());
            if (o.effect < 0) {
                error = "unknown effect '" + v + "' (" + FxTable::keys(true) + ")";
                return false;
            }
            if (!LiveVoice::availableLive(o.effect)) {
                error = std::string(FxTable::englishName(o.effect)) + " is not available live";
                return false;
            }
        } else if (a == "--keep-formants") {
            o.keepFormants = true;
        } else if (a == "--semitones") {
            double n = 0;
            if (!value(v)) return false;
            // The cast drops the fraction, so 2.5 becomes 2, differs and is refused, while "3.0"
            // passes. The range is tested first, which keeps the cast within what 32 bits can
            // hold.
            if (!parseNumber(v, -12, 12, n) || n != static_cast<double>(static_cast<std::int32_t>(n))) {
                error = "--semitones: not a whole number of semitones from -12 to 12: '" + v + "'";
                return false;
            }
            o.semitones = static_cast<std::int32_t>(n);
        } else if (a == "--input") {
            if (!value(o.input)) return false;
        } else if (a == "--quantum") {
            double q = 0;
            if (!value(v)) return false;
            // Read as floating point like the semitones, so "1e3" is accepted as 1000 and 256.5 is
            // refused.
            if (!parseNumber(v, 16, 8192, q) || q != static_cast<double>(static_cast<std::int32_t>(q))) {
                error = "--quantum: not a whole number of frames from 16 to 8192: '" + v + "'";
                return false;
            }
            o.quantum = static_cast<std::int32_t>(q);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            // The lower limit is above zero because 0 in Options::seconds means running until a
            // signal.
            if (!parseNumber(v, 0.001, 1e7, o.seconds)) {
                error = "--seconds: not a positive number: '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    // The amount belongs to the chosen effect, whichever came first on the line.
    FxVoice voice;
    voice.semitones = o.semitones;
    // "--effect low-pitch --semitones 3" passes the general range above and is refused here, with
    // the effect's own limits in the message. Keeping the formants is not part of this test: for
    // an effect without a natural voice, run() simply leaves it off.
    if (!FxTable::takes(o.effect, voice)) {
        error = FxTable::hasAmount(o.effect)
                    ? "--semitones: " + std::string(FxTable::key(o.effect)) + " takes " +
                          std::to_string(FxTable::minSemitones(o.effect)) + " to " +
                          std::to_string(FxTable::maxSemitones(o.effect)) + ", not " + std::to_string(o.semitones)
                    : "--semitones: " + std::string(FxTable::key(o.effect)) +
                          " has no amount (only high-pitch, 1 to 12, and low-pitch, -12 to -1)";
        return false;
    }
    return true;
}

// The effect's key goes between the quotes unescaped, so keys must stay free of quotes and
// backslashes.
std::string LiveTool::statsJson(const Options& o, const Osp::Core::LiveCounters& c, double cpuPercent,
                                double latencyMs) {
    // snprintf cuts off what does not fit, which would leave the JSON without its closing brace; a
    // new field has to fit in here as well.
    char buf[768];
    // When the counters hold no block size yet (0), the one asked for is printed instead.
    // Milliseconds without input become seconds: 1500 gives 1.50.
    std::snprintf(buf, sizeof buf,
                  "{\"effect\":\"%s\",\"quantum\":%d,\"rate\":%d,\"frames\":%llu,\"input_missing\":%llu,"
                  "\"output_starved\":%llu,\"fifo_overruns\":%llu,\"dropped_frames\":%llu,\"reconnects\":%u,"
                  "\"seconds_without_input\":%.2f,\"longest_callback_us\":%d,\"cpu_percent\":%.2f,"
                  "\"latency_ms\":%.2f}",
                  FxTable::key(o.effect), c.quantum != 0 ? c.quantum : o.quantum, c.rate,
                  static_cast<unsigned long long>(c.frames), static_cast<unsigned long long>(c.inputMissing),
                  static_cast<unsigned long long>(c.outputStarved), static_cast<unsigned long long>(c.fifoOverruns),
                  static_cast<unsigned long long>(c.droppedFrames), c.reconnects,
                  static_cast<double>(c.msWithoutInput) / 1000.0, c.longestCallbackUs, cpuPercent, latencyMs);
    return buf;
}

// Returns 2 when the voice refuses the effect or a tuning, 1 when the session cannot start or
// later fails, and 0 when stop is set or the time is up.
int LiveTool::run(const Options& o, Osp::Core::LiveSession& session, const std::atomic<bool>& stop, std::FILE* out,
                  std::FILE* err) {
    LiveVoice voice;
    if (!voice.setEffect(o.effect)) {
        std::fprintf(err, "parlomat-live: %s is not available live\n", FxTable::englishName(o.effect));
        return 2;
    }
    // The tuning: the amount for the chosen effect, the Natural voice for every effect that has one.
    for (std::int32_t fx = 0; fx < FxTable::COUNT; fx++) {
        FxVoice tuned;
        // The amount goes to the chosen effect alone. After "--effect high-pitch --semitones 3", a
        // bus command that switches to low-pitch finds 0 there, its designed factor, and not a 3
        // it could not take.
        tuned.semitones = fx == o.effect ? o.semitones : 0;
        tuned.keepFormants = o.keepFormants && FxTable::hasNatural(fx);
        if (LiveVoice::availableLive(fx) && !voice.setVoice(fx, tuned)) {
            std::fprintf(err, "parlomat-live: %s cannot take that tuning\n", FxTable::englishName(fx));
            return 2;
        }
    }
    Osp::Core::LiveSettings settings;
    settings.input = o.input;
    settings.quantum = o.quantum;
    settings.reconnect = o.reconnect;
    session.setMonitor(o.monitor);
    std::string error;
    using Clock = std::chrono::steady_clock;
    // Both clocks are read before start(), so the time spent connecting counts towards --seconds
    // and the CPU percentage. The steady clock is not moved when the system time is set.
    const Clock::time_point t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    if (!session.start(&voice, settings, error)) {
        std::fprintf(err, "parlomat-live: %s\n", error.c_str());
        return 1;
    }
    Osp::Core::LiveCounters c = session.counters();
    // Gives for example " +3 semitones natural", or stays empty for the designed voice. The second
    // part is appended at the current end, limited to the room that is left.
    char tuning[48] = "";
    if (o.semitones != 0) std::snprintf(tuning, sizeof tuning, " %+d semitones", static_cast<int>(o.semitones));
    if (o.keepFormants && FxTable::hasNatural(o.effect))
        std::snprintf(tuning + std::strlen(tuning), sizeof tuning - std::strlen(tuning), " natural");
    // Messages go to err throughout, so that out carries nothing but the line of --stats.
    std::fprintf(err, "parlomat-live: \"Parlomat microphone\" is on: %s%s at %d Hz, quantum %d; %s\n",
                 FxTable::englishName(o.effect), tuning, c.rate, o.quantum,
                 o.seconds > 0 ? "running for the given time" : "Ctrl-C ends");
    // The commands of the session bus (parlomat --effect NAME ...), run here between two looks
    // at the clock; another Parlomat that takes them already keeps them.
    LiveCommands commands(voice);
    // The callbacks of bus refer to commands and mailbox, so both are declared before it: locals
    // are destroyed in reverse order, and bus goes first.
    Osp::Dbus::BusMailbox mailbox;
    Osp::Dbus::BusService bus;
    std::string busWhy;
    // A command is only posted here and run by the loop below, which keeps changes to the voice on
    // this thread. The status is read directly, without waiting for the loop.
    const Osp::Dbus::BusService::Start busStart =
        bus.start([&mailbox](const Osp::Dbus::BusCommand& c) { return mailbox.post(c); },
                  [&commands] { return commands.status(); }, busWhy);
    // Not a reason to stop: the voice runs on without commands from the bus.
    if (busStart != Osp::Dbus::BusService::Start::Serving)
        std::fprintf(err, "parlomat-live: no commands from the session bus: %s\n", busWhy.c_str());
    // Without --seconds the limit is 1e9 seconds, about 31 years, so the loop needs no case of its
    // own for running without end. In nanoseconds that is 1e18, still below the 64-bit limit of
    // about 9.2e18.
    const Clock::time_point until = t0 + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(o.seconds > 0 ? o.seconds : 1e9));
    // What the session does, said once per change.
    Osp::Core::LiveState said = Osp::Core::LiveState::RUNNING;
    // Set on RECONNECTING and kept until RUNNING or NO_INPUT is reached. It tells a server that
    // came back from a microphone that was merely plugged in again.
    bool wasLost = false;
    int status = 0;
    auto tell = [&](const Osp::Core::LiveStatus& st) {
        if (st.state == said) return;
        switch (st.state) {
        case Osp::Core::LiveState::NO_INPUT:
            // The server can return before a microphone does. Then both lines are printed and
            // wasLost is cleared, so the RUNNING that follows speaks of the microphone and not of
            // the connection.
            if (wasLost) std::fprintf(err, "parlomat-live: connected again\n");
            std::fprintf(err, "parlomat-live: No microphone\n");
            break;
        case Osp::Core::LiveState::RUNNING:
            std::fprintf(err, "parlomat-live: %s\n",
                         wasLost ? "connected again" : "a microphone is there again: the voice is live");
            break;
        case Osp::Core::LiveState::RECONNECTING:
        case Osp::Core::LiveState::FAILED: std::fprintf(err, "parlomat-live: %s\n", st.message.c_str()); break;
        default: break;
        }
        if (st.state == Osp::Core::LiveState::RUNNING || st.state == Osp::Core::LiveState::NO_INPUT) wasLost = false;
        if (st.state == Osp::Core::LiveState::RECONNECTING) wasLost = true;
        said = st.state;
        // err may be a file or a pipe, where a buffered message would otherwise show up late.
        std::fflush(err);
    };
    tell(session.status());
    while (!stop.load() && Clock::now() < until) {
        // This wait paces the loop: it keeps it from spinning, and its length decides how soon
        // stop, the time limit or a failed session is noticed.
        mailbox.wait(20);
        // The change is announced once per turn, however many commands were served in it.
        if (mailbox.serve([&commands](const Osp::Dbus::BusCommand& c) { return commands.run(c); }) > 0)
            bus.propertiesChanged();
        // An effect switch leaves a retired chain behind, and one not yet freed can make the next
        // setEffect() fail; hence the collecting on every turn.
        voice.collect();
        const Osp::Core::LiveStatus st = session.status();
        tell(st);
        // tell() has just printed the reason. Leaving with break keeps the orderly shutdown below
        // and the --stats line.
        if (st.state == Osp::Core::LiveState::FAILED) {
            status = 1;
            break;
        }
    }
    // The bus goes first, so that no more commands come in while the session ends. The session
    // must be stopped before this function returns, because it was given the address of the local
    // voice.
    bus.stop();
    session.stop();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // 3 s of CPU time in 60 s give 5.00. Threads busy on several cores add up, so the figure can
    // exceed 100.
    const double cpu = wall > 0 ? 100.0 * (cpuSeconds() - cpu0) / wall : 0.0;
    voice.collect();
    // Read again after the stop, so that the figures cover the run to its end.
    c = session.counters();
    if (o.stats) {
        // What waits in the buffer adds to the delay of the voice itself: 480 frames at 48000 Hz
        // are 10 ms. A rate of 0 counts as no delay instead of dividing by zero.
        const double bufferedMs = c.rate > 0 ? 1000.0 * c.bufferedFrames / c.rate : 0.0;
        std::fprintf(out, "%s\n", statsJson(o, c, cpu, voice.latencyMs() + bufferedMs).c_str());
    }
    std::fflush(out);
    return status;
}

int LiveTool::main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string error;
    if (!parse(args, o, error)) {
        std::fprintf(stderr, "parlomat-live: %s\nTry 'parlomat-live --help'.\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (o.list) {
        std::fputs(FxTable::listing(true).c_str(), stdout);
        return 0;
    }
    // Installed only when a session will really run, and before it starts: a signal during the
    // start stays in the flag and ends run() at the loop's first test. The braces zero sa_flags,
    // so SA_RESTART is not set.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    Osp::Pipewire::PwLiveSession session;
    return run(o, session, signalled, stdout, stderr);
}
