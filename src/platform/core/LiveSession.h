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
// counters() and linkedApplications() may be called at any time, also while stopped (the last
// run's figures).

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
    std::uint64_t glitches() const { return inputMissing + outputStarved + fifoOverruns; }
};

class LiveSession {
public:
    virtual ~LiveSession() = default;
    // Calls processor->prepare(rate, 8192), then creates the streams and the virtual microphone;
    // returns once the microphone is visible to other applications. False with a one-line reason
    // in error when there is no sound server, the input does not exist, the processor refuses or
    // the streams cannot be made: then nothing runs. The processor is not owned; it must outlive
    // stop(). A running session is stopped first.
    virtual bool start(LiveProcessor* processor, const LiveSettings& settings, std::string& error) = 0;
    // Removes the streams and the virtual microphone; when it returns the processor is not called
    // any more. Nothing when not running.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Switches "Hear myself" on or off, running or not (it then applies from the next start).
    // False when the playback stream cannot be made; the setting stays off then.
    virtual bool setMonitor(bool on) = 0;
    virtual bool monitor() const = 0;
    // How many applications record from the virtual microphone now (0 when stopped).
    virtual std::int32_t linkedApplications() const = 0;
    virtual LiveCounters counters() const = 0;

    // The session the application uses; not owned (null: no live voice). Installed by the host
    // (or a test) before the application starts, removed after it has ended.
    static void install(LiveSession* session);
    static LiveSession* current();
};

} // namespace Osp::Core
