#pragma once
// A private, headless PipeWire session for the live tests and benchmarks: a session bus, the
// PipeWire server, WirePlumber and the PulseAudio front end started as child processes, with
// XDG_RUNTIME_DIR (and the configuration and state folders) in a fresh temporary folder, so
// nothing of the desktop's own session is seen or touched. The environment of this process is
// pointed at it (children started later inherit it). A fake microphone "fake_mic" (a null-audio
// sink with media.class Audio/Source/Virtual) is made the default source; what is played into
// its input port comes out of its capture port in the same cycle.
//
// The processes are stopped by their ids (SIGTERM, then SIGKILL after a second) and the folder
// is removed when the object is destroyed; a process that dies without that takes its children
// with it (they get SIGTERM when the thread that started them ends).

#include <sys/types.h>

#include <csignal>
#include <ctime>

#include <cstdint>
#include <string>
#include <vector>

namespace livetest {

class PrivatePipeWire {
public:
    PrivatePipeWire();
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    // A test program's one session, made by the first test that needs it: started into session
    // when that is null (true at once when it is not); false with the reason when it cannot
    // start, session then left null.
    static bool startOnce(PrivatePipeWire*& session, std::string& error);

    // Starts everything and waits until the fake microphone is the default source; false with
    // the reason (and the daemons' logs) in error.
    bool start(std::string& error);
    void stop();
    // The sound server killed (SIGKILL, as a crash does; WirePlumber and the PulseAudio front end
    // end with it), and started again (with WirePlumber, the PulseAudio front end and the fake
    // microphone as the default source, as start() leaves them); false with the reason. The
    // session bus stays.
    bool killServer(std::string& error);
    bool startServer(std::string& error);
    // The session manager (WirePlumber) ended (SIGTERM, or SIGKILL as a crash), and started again.
    bool stopSessionManager(std::string& error, int sig = SIGTERM);
    bool startSessionManager(std::string& error);
    // The fake microphone made again (after it was destroyed with pw-cli destroy fake_mic).
    static bool makeFakeMic(std::string& error);
    // A second kind of fake microphone, made by the PulseAudio front end: module-pipe-source
    // named name, fed with samples (48 kHz mono s16le, played over and over) through a FIFO in
    // the folder by a child process. Its module index, or -1 with the reason; removed with
    // removePipeMic, which ends the feeding process too.
    int makePipeMic(const std::string& name, const std::vector<std::int16_t>& samples, std::string& error);
    void removePipeMic(int module);
    const std::string& folder() const { return dir_; }

    // Runs a shell command in the session's environment; its standard output, or "" and
    // ok=false when it fails.
    static std::string run(const std::string& command, bool* ok = nullptr);
    // Starts a program in the background (argv[0] looked up in PATH, output appended to the log
    // file log in the folder, by default argv[0]'s name with ".log"); its process id, or -1.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log = "");
    // The text of a file in the folder ("" when there is none).
    std::string readLog(const std::string& name) const;
    // SIGTERM (then SIGKILL after timeoutMs) and waits; the exit status, or -1.
    static int finish(pid_t pid, int signal, int timeoutMs = 1000);
    // Polls pred every 5 ms for at most ms milliseconds.
    template <typename Pred> static bool waitUntil(int ms, Pred pred);

    // The graph's block size forced to quantum frames (0: not forced any more).
    static bool forceQuantum(std::int32_t quantum);
    // Whether `pactl list short sources` lists a source of that name.
    static bool pulseHasSource(const std::string& name);
    // Links an output port to an input port (pw-link), retrying while the ports appear.
    static bool link(const std::string& from, const std::string& to, int timeoutMs = 2000);

private:
    bool startDaemon(const std::vector<std::string>& argv, const std::string& readyPath, std::string& error);

    std::string dir_;
    std::vector<pid_t> daemons_; // the session bus first, then the server's three
    std::vector<pid_t> extra_;
    pid_t feeder_ = -1; // the process that feeds the pipe microphone
};

template <typename Pred> bool PrivatePipeWire::waitUntil(int ms, Pred pred) {
    for (int t = 0; t <= ms; t += 5) {
        if (pred()) return true;
        struct timespec ts {
            0, 5000000
        };
        nanosleep(&ts, nullptr);
    }
    return pred();
}

} // namespace livetest
