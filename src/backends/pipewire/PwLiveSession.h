#pragma once
// The live voice over PipeWire. start() connects to the PipeWire server of the session
// ($XDG_RUNTIME_DIR), learns the graph's rate (the forced rate of the "settings" metadata, else
// its clock.rate, else the server's default.clock.rate) and makes, in one node group:
//   - a capture stream (mono float) from the chosen node or the default source at the time of
//     the start (pinned to it, so it never follows the default onto its own microphone);
//   - the virtual microphone: an output stream with node.name "parlomat_mic", node.description
//     "Parlomat microphone" and media.class Audio/Source (mono, the graph's rate), which other
//     applications see as an ordinary source and record from;
//   - while "Hear myself" is on, an output stream to the default sink.
// The outputs are triggered by the capture: its process callback runs the processor on the
// samples it got, writes the result to one lock-free FIFO per output and triggers the outputs,
// each of which dequeues its own buffer in its own process callback and takes what it needs from
// its FIFO. So an output gives in each cycle what was captured in that cycle, whatever the block
// size (1 to 8192 frames): nothing is added to the graph's latency. When a change of quantum
// leaves an output's FIFO holding frames in every cycle for a tenth of a second, the frames it
// always held are dropped, so the delay returns to the processor's own.
//
// After the start a supervising thread watches the session: the server's loss (a core error),
// a stream's error, the input node's removal, a change of the graph's rate. It says so through
// status(), makes the streams again when the server is back (trying every 50 ms at first, then
// at most every 250 ms), takes the input again when it comes back (the node of that name, or
// whatever is the default source then, never its own microphone), and makes everything again
// at the new rate after a rate change. A capture the session manager leaves unlinked for 1.5 s
// (WirePlumber 0.4 started again after a crash links nothing while a source the crashed one had
// configured is still there) is made again as a stream the session manager does not link, and
// the session links it to the input itself, with a link of its own client.
//
// The microphone never becomes the desktop's default source: it carries priority.session -1000
// (WirePlumber takes the source of the highest priority), and when the session manager still
// picks it (because it is the only source) the session takes it out of the "default" metadata
// again. Its added latency (the processor's, followed as it changes) is published as the
// output-direction Latency of its port, which PipeWire passes on to the input ports of the
// applications recording from it, so that they can compensate.
//
// One virtual microphone per user: the session holds an exclusive lock on the file
// parlomat-live.lock in $XDG_RUNTIME_DIR (else /tmp/parlomat-live-UID.lock) from start to stop,
// with its process id in it; a second session is refused with "Parlomat microphone is already in
// use by process N".
//
// The client uses the client-rt.conf configuration, so its data thread runs with real-time
// priority where the system allows it. The callbacks allocate nothing, take no lock and log
// nothing; everything they use is made before the streams. The counters are atomics written by
// the real-time thread and read by any other.
//
// The node.latency asked for is QUANTUM/RATE (LiveSettings::quantum at the graph's rate). The
// session counts the applications recording from the microphone from the registry's links.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/LiveSession.h"

namespace Osp::Pipewire {

class PwLiveSession final : public Osp::Core::LiveSession {
public:
    static constexpr const char* kNodeName = "parlomat_mic";
    static constexpr const char* kNodeDescription = "Parlomat microphone";
    static constexpr const char* kPriority = "-1000"; // priority.session of the microphone
    static constexpr std::int32_t kMaxFrames = 8192;

    PwLiveSession();
    ~PwLiveSession() override; // stops
    PwLiveSession(const PwLiveSession&) = delete;
    PwLiveSession& operator=(const PwLiveSession&) = delete;

    bool start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
               std::string& error) override;
    bool begin(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
               std::string& error) override;
    void stop() override;
    // Begun and not stopped, also while waiting for the server or an input; false once FAILED.
    bool running() const override;
    bool setMonitor(bool on) override;
    bool monitor() const override;
    void setMonitorLevel(float level) override;
    float monitorLevel() const override { return monitorLevel_.load(std::memory_order_relaxed); }
    std::int32_t linkedApplications() const override;
    Osp::Core::LiveCounters counters() const override;
    Osp::Core::LiveStatus status() const override;

    // The microphone's node id in the graph (0 when it is not there).
    std::uint32_t micNodeId() const;
    // The file whose lock makes one virtual microphone per user.
    static std::string lockPath();

    // Everything the supervising thread and the callbacks share; in the source file.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::thread supervisor_;
    bool monitorWanted_ = false;
    std::atomic<float> monitorLevel_{1.0f};
    Osp::Core::LiveCounters last_; // the figures of the last run, once stopped
    Osp::Core::LiveStatus lastStatus_;
};

} // namespace Osp::Pipewire
