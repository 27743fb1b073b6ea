#pragma once
// The contract of a live voice session: the microphone captured, run through a LiveProcessor on
// the sound system's real-time thread, and offered to other applications as a virtual
// microphone, optionally also played to the speakers ("Hear myself"). The application drives it
// from its own thread through this interface; the PipeWire backend (pipewire/PwLiveSession.h)
// implements it on the desktop, tests install a fake. With none installed the application has no
// live voice.
//
// Threads: every member function is called from one control thread (the application's). The
// processor is called on the session's real-time thread between start() and stop() only.
// counters(), status() and linkedApplications() may be called at any time, also while stopped
// (the last run's figures).
//
// After a start the session watches itself: losing the sound server, the input going away, a
// stream failing reach status() (and so the control thread) without being asked for. Where the
// settings allow it the session then mends itself: it waits for the server and makes its streams
// and the virtual microphone again (same name and properties), and takes an input again once one
// is there. status() says what it is doing in a sentence for the user.

#include <cstdint>
#include <string>

#include "core/LiveProcessor.h"

namespace Osp::Core {

struct LiveSettings {
    // The capture node (its node.name or object serial); empty: the desktop's default source.
    std::string input;
    // The block size asked of the graph, in frames at 48000 Hz (node.latency QUANTUM/48000):
    // 128, 256 or 512 in the application; any value from 16 to 8192 is passed on.
    std::int32_t quantum = 256;
    // When the sound server goes away after a start: wait for it and connect again (true), or
    // fail with the reason (false; the status then stays FAILED until stop()).
    bool reconnect = true;
};

// What a session is doing, as status() tells it.
enum class LiveState : std::int32_t {
    STOPPED,      // not started, or stopped
    STARTING,     // begin() has been called; the virtual microphone is not there yet
    RUNNING,      // the microphone is there and an input feeds it
    NO_INPUT,     // the microphone is there but no input feeds it ("No microphone")
    RECONNECTING, // the server went away; waiting for it to come back
    FAILED,       // did not start, or lost and not reconnecting; message says why
};

struct LiveStatus {
    LiveState state = LiveState::STOPPED;
    // One English sentence for the user: empty while RUNNING and STOPPED, "No microphone"
    // while NO_INPUT, the reason when FAILED, what it waits for while RECONNECTING or STARTING.
    std::string message;
    // How many times the streams have been made again after the server went away, since start.
    std::uint32_t reconnects = 0;
    // Bumped on every change of state or message: a reader that remembers it sees each change.
    std::uint32_t changes = 0;
    // The state in which something records: the microphone exists (RUNNING or NO_INPUT).
    bool microphoneUp() const { return state == LiveState::RUNNING || state == LiveState::NO_INPUT; }
};

// What the real-time thread counts; every figure since the last start().
struct LiveCounters {
    std::uint64_t inputMissing = 0;     // capture cycles that brought no samples
    std::uint64_t outputStarved = 0;    // output cycles that had to emit frames without fresh data
    std::uint64_t fifoOverruns = 0;     // capture cycles whose samples did not all fit the FIFO
    std::uint64_t frames = 0;           // frames captured and processed
    std::int32_t longestCallbackUs = 0; // the longest capture callback, processing included
    std::int32_t rate = 0;              // the graph's sample rate (0 before the first start)
    std::int32_t quantum = 0;           // the block size of the latest capture cycle
    std::int32_t bufferedFrames = 0;    // frames waiting between capture and output after it
    std::uint64_t droppedFrames = 0;    // frames the FIFOs held beyond the target and dropped
    std::uint32_t reconnects = 0;       // connections made again after losing the server
    std::uint64_t msWithoutInput = 0;   // time since start with no input feeding the microphone
    std::uint64_t glitches() const { return inputMissing + outputStarved + fifoOverruns; }
};

class LiveSession {
public:
    virtual ~LiveSession() = default;
    // Calls processor->prepare(rate, 8192), then creates the streams and the virtual microphone;
    // returns once the microphone is visible to other applications (status() RUNNING, or
    // NO_INPUT when no input is there yet). False with a one-line reason in error when there is
    // no sound server, the input named by the settings does not exist, another live voice holds
    // the microphone, the processor refuses or the streams cannot be made: then nothing runs.
    // The processor is not owned; it must outlive stop(). A running session is stopped first.
    virtual bool start(LiveProcessor* processor, const LiveSettings& settings, std::string& error) = 0;
    // The same without waiting: returns at once (false only when the arguments are refused
    // outright); status() is STARTING until start() would have returned, then RUNNING, NO_INPUT
    // or FAILED with the reason. This default waits like start() does.
    virtual bool begin(LiveProcessor* processor, const LiveSettings& settings, std::string& error) {
        return start(processor, settings, error);
    }
    virtual LiveStatus status() const = 0;
    // Removes the streams and the virtual microphone; when it returns the processor is not called
    // any more. Nothing when not running.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Switches "Hear myself" on or off, running or not (it then applies from the next start).
    // False when the playback stream cannot be made; the setting stays off then.
    virtual bool setMonitor(bool on) = 0;
    virtual bool monitor() const = 0;
    // The level of "Hear myself", 0..1 (1 until set): what the user hears of the voice, which
    // the virtual microphone carries at its own level. Any thread, running or not.
    virtual void setMonitorLevel(float level) { (void)level; }
    virtual float monitorLevel() const { return 1.0f; }
    // How many applications record from the virtual microphone now (0 when stopped).
    virtual std::int32_t linkedApplications() const = 0;
    virtual LiveCounters counters() const = 0;

    // The session the application uses; not owned (null: no live voice). Installed by the host
    // (or a test) before the application starts, removed after it has ended.
    static void install(LiveSession* session);
    static LiveSession* current();
};

} // namespace Osp::Core
