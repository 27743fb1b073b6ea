#pragma once
// The live voice over PipeWire. start() connects to the PipeWire server of the session
// ($XDG_RUNTIME_DIR), asks it for the graph's rate and makes, in one node group:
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
// size (1 to 8192 frames): nothing is added to the graph's latency.
//
// The client uses the client-rt.conf configuration, so its data thread runs with real-time
// priority where the system allows it. The callbacks allocate nothing, take no lock and log
// nothing; everything they use is made by start(). The counters are atomics written by the
// real-time thread and read by any other.
//
// The node.latency asked for is QUANTUM/RATE (LiveSettings::quantum at the graph's rate). The
// session counts the applications recording from the microphone from the registry's links.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LiveSession.h"
#include "pipewire/SampleFifo.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;
struct pw_stream;
struct pw_proxy;

namespace Osp::Pipewire {

class PwLiveSession final : public Osp::Core::LiveSession {
public:
    static constexpr const char* kNodeName = "parlomat_mic";
    static constexpr const char* kNodeDescription = "Parlomat microphone";
    static constexpr std::int32_t kMaxFrames = 8192;

    PwLiveSession();
    ~PwLiveSession() override; // stops
    PwLiveSession(const PwLiveSession&) = delete;
    PwLiveSession& operator=(const PwLiveSession&) = delete;

    bool start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
               std::string& error) override;
    void stop() override;
    bool running() const override { return core_ != nullptr; }
    bool setMonitor(bool on) override;
    bool monitor() const override { return monitorWanted_; }
    std::int32_t linkedApplications() const override { return linkedApps_.load(std::memory_order_relaxed); }
    Osp::Core::LiveCounters counters() const override;

    // The microphone's node id in the graph (0 when not running).
    std::uint32_t micNodeId() const { return micNodeId_.load(); }

    // Everything the callbacks of the server and the streams need; in the source file.
    struct Impl;

private:
    bool connect(std::string& error);
    void disconnect();
    pw_stream* makeOutput(bool mic, std::string& error);

    std::unique_ptr<Impl> impl_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    bool monitorWanted_ = false;
    std::int32_t quantum_ = 256;
    std::string group_;
    Osp::Core::LiveCounters last_; // the figures of the last run, once stopped
    std::atomic<std::uint32_t> micNodeId_{0};
    std::atomic<std::int32_t> linkedApps_{0};
};

} // namespace Osp::Pipewire
