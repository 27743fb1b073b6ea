/*
 * Runs a voice processor live between a capture stream and a virtual microphone, with an optional
 * stream to hear oneself. begin() takes the per-user lock and starts the supervisor thread, which
 * connects, builds the streams, watches them and rebuilds them when the server or the rate
 * changes. PipeWire's loop thread records events in Impl and wakes the supervisor; the capture
 * callback processes each block, fills the FIFOs and triggers the outputs that read them. opMu
 * covers making and destroying streams, the loop's lock the PipeWire objects and maps. stop()
 * joins the supervisor before the final teardown.
 */
#include "pipewire/PwLiveSession.h"

#include <fcntl.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/latency-utils.h>
#include <spa/utils/json.h>
#include <spa/utils/result.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "pipewire/SampleFifo.h"

namespace Osp::Pipewire {

using Osp::Core::LiveState;

namespace {

constexpr std::uint32_t kFifoFrames = 4 * PwLiveSession::kMaxFrames;
// Bounds each single wait for the server, not the whole start: connect() waits twice and
// makeStreams() once, so a start can take up to about 9 s.
constexpr int kStartTimeoutMs = 3000;
// How long a capture stream may stay unfed before the session says there is no microphone.
constexpr int kUnfedMs = 1500;
// The supervisor's look at the session, and the back-off of its tries to reach the server.
constexpr int kWatchMs = 20;
// The wait doubles after each failed try up to the longest: 50, 100, 200, then 250 ms from there
// on.
constexpr int kFirstRetryMs = 50;
constexpr int kLongestRetryMs = 250;

// Monotonic time, so setting the system clock does not disturb the intervals measured with it.
std::uint64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The result points into props or is the fallback itself, so a caller that keeps it beyond the
// callback must copy it, as the registry handlers do into std::string.
const char* propOr(const spa_dict* props, const char* key, const char* fallback) {
    const char* v = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return v != nullptr ? v : fallback;
}

// Gives 0 for null, empty or non-numeric text, and callers read 0 as "not set". Text after the
// digits is ignored, so the lock file's "4711" with its line break gives 4711.
std::uint32_t parseU32(const char* v) {
    if (v == nullptr) return 0;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return end != v ? static_cast<std::uint32_t>(n) : 0;
}

std::uint32_t propU32(const spa_dict* props, const char* key) { return parseU32(propOr(props, key, nullptr)); }

// The node name in a default-node metadata value: {"name":"alsa_input.usb-..."}.
std::string nameOfDefault(const char* json) {
    // Null means that the property was removed; the empty result then reads as "no default".
    if (json == nullptr) return {};
    spa_json it[2];
    spa_json_init(&it[0], json, std::strlen(json));
    if (spa_json_enter_object(&it[0], &it[1]) <= 0) return {};
    char key[64];
    while (spa_json_get_string(&it[1], key, sizeof key) > 0) {
        char value[512];
        if (std::strcmp(key, "name") == 0) {
            if (spa_json_get_string(&it[1], value, sizeof value) > 0) return value;
            return {};
        }
        // Steps over the value of a key other than "name", so that the next string read is a key
        // again.
        const char* skip = nullptr;
        if (spa_json_next(&it[1], &skip) <= 0) break;
    }
    return {};
}

// Monotonic maximum of an atomic written by one thread only.
void raiseTo(std::atomic<std::int32_t>& a, std::int32_t v) {
    if (v > a.load(std::memory_order_relaxed)) a.store(v, std::memory_order_relaxed);
}

void bump(std::atomic<std::uint64_t>& a, std::uint64_t by = 1) {
    // A separate load and store in place of an atomic addition. That is enough while one thread
    // writes the counter; with two writers, additions could be lost.
    a.store(a.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

// The one format every stream of the session takes: mono 32-bit floats at the graph's rate.
const spa_pod* monoFloatFormat(spa_pod_builder& b, std::int32_t rate) {
    // The finished pod lies in the builder's buffer, so that buffer must live until the stream has
    // been connected with it.
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = 1;
    info.rate = static_cast<std::uint32_t>(rate);
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    return spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info);
}

// The exclusive lock of one virtual microphone per user; the descriptor, or -1 with the reason.
int takeLock(std::string& error) {
    const std::string path = PwLiveSession::lockPath();
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited one would
    // hold the lock after the session has closed its own.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    // LOCK_NB fails at once when another session holds the lock. The kernel drops the lock when
    // its holder ends, even by a crash, so a file left behind blocks nobody; the number in it
    // serves only the message.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        close(fd);
        const std::uint32_t pid = n > 0 ? parseU32(buf) : 0;
        error = "Parlomat microphone is already in use by process " + (pid != 0 ? std::to_string(pid) : "?");
        return -1;
    }
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the number; a second session then names no process.
    }
    // The lock lasts as long as this descriptor is open, so the caller must keep it until the
    // microphone is gone.
    return fd;
}

} // namespace

// The state of one run, made by begin() and destroyed by stop(). It is shared by the supervisor,
// PipeWire's loop thread, its real-time data thread and the callers of the public methods, so a
// new member needs an owner among the locks below or must be atomic.
struct PwLiveSession::Impl {
    struct Node {
        std::string name;
        std::string serial;
        // The process id, else the application's name, else the client id; empty when the node
        // gives none of them.
        std::string appKey;  // which application the node belongs to
        bool source = false; // a microphone: Audio/Source..., Audio/Duplex (not a sink's monitor)
    };
    struct Link {
        // The ids of the two nodes, not of their ports: a stereo connection shows up as two links
        // between the same nodes.
        std::uint32_t out = 0;
        std::uint32_t in = 0;
    };
    struct Port {
        std::uint32_t node = 0;
        bool output = false;
        bool monitor = false;
        std::string channel;
    };
    // A bound metadata object: "default" (the default nodes) or "settings" (the clock).
    struct Meta {
        Impl* s = nullptr;
        bool clock = false;
        std::uint32_t id = 0; // its global
        pw_proxy* proxy = nullptr;
        spa_hook hook{};
    };
    // An output's trimming of what its FIFO always holds (its own callback only).
    struct Trim {
        // The smallest fill seen after a read in the current window; UINT32_MAX stands for "no
        // read yet".
        std::uint32_t minLeft = UINT32_MAX;
        std::uint32_t frames = 0;
    };

    Impl(Osp::Core::LiveProcessor* p, const Osp::Core::LiveSettings& st)
        : proc(p), settings(st), micFifo(kFifoFrames), monFifo(kFifoFrames), scratch(kMaxFrames),
          monScratch(kMaxFrames) {
        defaults.s = this;
        clockSettings.s = this;
        clockSettings.clock = true;
        // Keeps the asked block within 16 and kMaxFrames frames, so 8 becomes 16.
        quantumAsked = std::clamp<std::int32_t>(settings.quantum, 16, kMaxFrames);
        // Nodes with the same group are scheduled together under one driver. The three streams
        // carry this name, which keeps capture and outputs in the same graph cycle.
        group = "parlomat-live-" + std::to_string(static_cast<long>(getpid()));
    }

    Osp::Core::LiveProcessor* proc;
    Osp::Core::LiveSettings settings;
    std::int32_t quantumAsked = 256;
    std::string group;
    int lockFd = -1;

    // The supervisor: woken by the callbacks and by stop().
    std::mutex wakeMu;
    std::condition_variable wake;
    std::atomic<bool> quit{false};
    // Held by whoever makes or destroys streams or connections (the supervisor, setMonitor).
    std::mutex opMu;
    // What was asked for last; monitorStream is what exists. watch() brings the second in line
    // with the first.
    std::atomic<bool> monitorWanted{false};

    // What status() reports.
    mutable std::mutex statusMu;
    std::condition_variable statusCv;
    Osp::Core::LiveStatus status;

    // The connection (the thread loop's thread, or another thread holding its lock).
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreHook{};
    spa_hook registryHook{};
    Meta defaults;
    Meta clockSettings;
    // The number of the last sync sent. Only a done event with this number sets synced.
    int pendingSeq = -1;
    bool synced = false;
    std::string serverError;
    std::atomic<bool> serverLost{false};
    std::int32_t coreRate = 0;
    std::int32_t clockRate = 0;
    std::int32_t forcedRate = 0;
    std::string defaultSource;
    std::map<std::uint32_t, Node> nodes;
    std::map<std::uint32_t, Link> links;
    std::map<std::uint32_t, Port> ports;

    pw_stream* capture = nullptr;
    pw_stream* mic = nullptr;
    pw_stream* monitorStream = nullptr;
    spa_hook captureHook{};
    spa_hook micHook{};
    spa_hook monitorHook{};
    // The name or the serial of the captured node, as the settings gave it or the default source
    // was called; it is therefore compared with both.
    std::string captureTarget;
    std::uint64_t captureMadeNs = 0;
    bool captureFailed = false;
    // The capture linked by the session itself, where the session manager does not: made so
    // (not for the session manager to link), and the link made.
    bool captureOwnLink = false;
    pw_proxy* ownLink = nullptr;
    bool micFailed = false;
    std::string streamError;
    // 0 until the processor has been prepared. disconnect() leaves it alone, so a reconnection at
    // the same rate keeps the processor and its state.
    std::int32_t runRate = 0;
    // The latency last told to the graph, in milliseconds. The -1 differs from any real latency,
    // so the first publishLatency() after a connection sends.
    double published = -1.0;
    std::atomic<std::uint32_t> micNodeId{0};
    std::atomic<std::int32_t> linkedApps{0};

    // Real-time side. An output is triggered (and fed) only while it is streaming: triggering a
    // stream that is still being set up crashes inside PipeWire.
    std::atomic<bool> micLive{false};
    std::atomic<pw_stream*> monitorLive{nullptr};
    std::atomic<bool> captureStreaming{false};
    SampleFifo micFifo;
    SampleFifo monFifo;
    std::vector<float> scratch;
    std::vector<float> monScratch;                   // the voice at the level of Hear myself
    const std::atomic<float>* monitorGain = nullptr; // the session's level of Hear myself
    Trim micTrim;
    Trim monTrim;
    std::atomic<std::uint32_t> trimWindow{4800};
    // Set by the first block with samples. Until then an empty FIFO is not counted as starvation
    // of the microphone.
    std::atomic<bool> captured{false};
    std::atomic<std::uint64_t> inputMissing{0};
    std::atomic<std::uint64_t> outputStarved{0};
    std::atomic<std::uint64_t> fifoOverruns{0};
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::int32_t> longestUs{0};
    std::atomic<std::int32_t> quantum{0};
    std::atomic<std::int32_t> buffered{0};
    std::atomic<std::int32_t> rate{0};
    // Since the start.
    std::atomic<std::uint32_t> reconnects{0};
    std::atomic<std::uint64_t> msWithoutInput{0};

    // Takes no lock, so it can be called from callbacks. The supervisor's waits are timed: a
    // notification that finds it not waiting costs at most one period, 20 ms in watch().
    void poke() { wake.notify_one(); }
    void setStatus(LiveState state, const std::string& message);
    LiveState state() const {
        std::lock_guard<std::mutex> g(statusMu);
        return status.state;
    }
    // A forced rate wins over the clock's rate, and that over the rate in the server's properties;
    // 0 means unknown at each step. With forced 0, clock 48000 and core 44100 the result is 48000.
    // Call it with the loop locked, as the loop thread writes all three.
    std::int32_t graphRate() const {
        if (forcedRate > 0) return forcedRate;
        if (clockRate > 0) return clockRate;
        return coreRate > 0 ? coreRate : 48000;
    }

    // The supervisor.
    void supervise();
    // SERVER also covers a failed microphone stream: both end in a whole new connection. RATE
    // leads to a rebuild at once, without a back-off and without counting as a reconnection.
    enum class Loss { QUIT, SERVER, RATE };
    Loss watch();
    bool connect(std::string& error);
    void disconnect();
    bool makeStreams(bool first, std::string& error);
    pw_stream* makeOutput(bool isMic, std::string& error);
    bool makeCapture(const std::string& target, bool managerLinks = true);
    void destroyCapture();
    void destroyMonitor();
    void linkCaptureItself();
    std::string inputTarget() const;
    bool inputGone() const;
    bool captureLinked() const; // some link goes into the capture
    void publishLatency();

    void recountLinks();
    void dropMeta(Meta& m);
    void captureProcess() noexcept;
    void outputProcess(pw_stream* stream, SampleFifo& fifo, Trim& trim, bool counted) noexcept;
};

void PwLiveSession::Impl::setStatus(LiveState state, const std::string& message) {
    {
        std::lock_guard<std::mutex> g(statusMu);
        // watch() calls this on every pass; without this test, status.changes would count passes
        // and not changes.
        if (status.state == state && status.message == message) return;
        status.state = state;
        status.message = message;
        status.reconnects = reconnects.load();
        status.changes++;
    }
    // Wakes start(), which sleeps until the state is no longer STARTING.
    statusCv.notify_all();
}

// Counts applications, not links, by collecting keys in a set. Links from the microphone to nodes
// 50 and 51 of process 812 and to node 60 without a key give two entries, "812" and "node:60". As
// long as the microphone's id is unknown the count is 0.
void PwLiveSession::Impl::recountLinks() {
    const std::uint32_t micId = micNodeId.load();
    std::set<std::string> apps;
    if (micId != 0) {
        for (const auto& [id, l] : links) {
            if (l.out != micId) continue;
            auto n = nodes.find(l.in);
            apps.insert(n != nodes.end() && !n->second.appKey.empty() ? n->second.appKey
                                                                      : "node:" + std::to_string(l.in));
        }
    }
    linkedApps.store(static_cast<std::int32_t>(apps.size()));
}

// Runs on the data thread once per cycle, so nothing here may lock, allocate or wait. It takes the
// captured block, lets the processor write the voice into scratch, copies that into the FIFO of
// each live output and then triggers the outputs.
void PwLiveSession::Impl::captureProcess() noexcept {
    const std::uint64_t t0 = nowNs();
    std::uint32_t n = 0;
    // Both outputs are looked up once, so that feeding and triggering rest on the same answer even
    // if a state changes during the cycle.
    const bool toMic = micLive.load(std::memory_order_acquire);
    pw_stream* mon = monitorLive.load(std::memory_order_acquire);
    if (pw_buffer* b = pw_stream_dequeue_buffer(capture)) {
        spa_data& d = b->buffer->datas[0];
        if (d.data != nullptr && d.chunk != nullptr) {
            // Offset and size are cut to the mapped memory. With maxsize 8192, offset 8000 and
            // size 512, only 192 bytes remain, which is 48 samples.
            const std::uint32_t off = std::min(d.chunk->offset, d.maxsize);
            n = std::min(d.chunk->size, d.maxsize - off) / sizeof(float);
            const float* in = SPA_PTROFF(d.data, off, const float);
            bool overrun = false;
            for (std::uint32_t done = 0; done < n;) {
                // scratch holds kMaxFrames samples and the processor was prepared for no more, so
                // a longer block goes through in pieces.
                const std::uint32_t k = std::min<std::uint32_t>(n - done, kMaxFrames);
                proc->process(in + done, scratch.data(), static_cast<std::int32_t>(k));
                // A short write means the FIFO is full and the rest of the piece is lost to that
                // output. The flag is collected over the pieces and both outputs, so a cycle
                // counts at most once as an overrun.
                if (toMic) overrun |= micFifo.write(scratch.data(), k) < k;
                if (mon != nullptr) {
                    const float g = monitorGain != nullptr ? monitorGain->load(std::memory_order_relaxed) : 1.0f;
                    const float* heard = scratch.data();
                    if (g != 1.0f) {
                        for (std::uint32_t i = 0; i < k; i++) monScratch[i] = scratch[i] * g;
                        heard = monScratch.data();
                    }
                    overrun |= monFifo.write(heard, k) < k;
                }
                done += k;
            }
            if (overrun) bump(fifoOverruns);
        }
        // Given back even without usable data, or the stream would run out of buffers.
        pw_stream_queue_buffer(capture, b);
    }
    // Reached both without a buffer and with an empty one; either way the cycle brought no input.
    if (n == 0) {
        bump(inputMissing);
    } else {
        bump(frames, n);
        quantum.store(static_cast<std::int32_t>(n), std::memory_order_relaxed);
        captured.store(true, std::memory_order_relaxed);
    }
    // After the FIFOs are filled, so that the outputs can read this cycle's block. They are
    // triggered without input too, which keeps the microphone running on silence.
    if (toMic) pw_stream_trigger_process(mic);
    if (mon != nullptr) pw_stream_trigger_process(mon);
    const std::uint64_t us = (nowNs() - t0) / 1000u;
    // Capped at 2^30, so that the value fits the 32-bit counter.
    raiseTo(longestUs, static_cast<std::int32_t>(std::min<std::uint64_t>(us, 1u << 30)));
}

// Fills one buffer of an output from its FIFO, for the microphone and for hearing oneself alike.
// counted is true for the microphone only, so outputStarved and buffered describe that stream,
// while dropped adds up both.
void PwLiveSession::Impl::outputProcess(pw_stream* stream, SampleFifo& fifo, Trim& trim, bool counted) noexcept {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data == nullptr || d.chunk == nullptr) {
        pw_stream_queue_buffer(stream, b);
        return;
    }
    const std::uint32_t room = d.maxsize / sizeof(float);
    // Gives what PipeWire requests, else the size of the last captured block, else whatever the
    // FIFO holds, but no more than fits the buffer.
    std::uint32_t want = b->requested != 0 ? static_cast<std::uint32_t>(b->requested)
                                           : static_cast<std::uint32_t>(quantum.load(std::memory_order_relaxed));
    if (want == 0) want = fifo.size();
    want = std::min(want, room);
    float* out = static_cast<float*>(d.data);
    const std::uint32_t got = fifo.read(out, want);
    if (got < want) {
        // The missing part is filled with silence, since the whole of want is handed on below.
        std::fill(out + got, out + want, 0.0f);
        if (counted && captured.load(std::memory_order_relaxed)) bump(outputStarved);
    }
    // What the FIFO held after every cycle of a tenth of a second is delay that a change of
    // block size left behind: dropped, so the output is back to the processor's own delay.
    const std::uint32_t left = fifo.size();
    // At 48000 Hz and 256 frames a cycle the window closes after 19 cycles (4864 frames, the first
    // total to reach 4800). If at least 128 frames were left after each read, those 128 are
    // lasting delay and are discarded; if the FIFO ran empty even once, minLeft is 0 and nothing
    // goes.
    trim.minLeft = std::min(trim.minLeft, left);
    trim.frames += want;
    if (trim.frames >= trimWindow.load(std::memory_order_relaxed)) {
        if (trim.minLeft != UINT32_MAX && trim.minLeft > 0) bump(dropped, fifo.discard(trim.minLeft));
        trim.minLeft = UINT32_MAX;
        trim.frames = 0;
    }
    if (counted) buffered.store(static_cast<std::int32_t>(fifo.size()), std::memory_order_relaxed);
    d.chunk->offset = 0;
    d.chunk->stride = sizeof(float);
    d.chunk->size = want * sizeof(float);
    pw_stream_queue_buffer(stream, b);
}

namespace {

using Impl = PwLiveSession::Impl;

void onCoreInfo(void* data, const pw_core_info* info) {
    auto* s = static_cast<Impl*>(data);
    // A missing property reads as 0 and leaves the rate known so far.
    if (std::uint32_t r = propU32(info->props, "default.clock.rate"); r != 0)
        s->coreRate = static_cast<std::int32_t>(r);
}

void onCoreDone(void* data, std::uint32_t id, int seq) {
    auto* s = static_cast<Impl*>(data);
    if (id == PW_ID_CORE && seq == s->pendingSeq) {
        s->synced = true;
        pw_thread_loop_signal(s->loop, false);
    }
}

void onCoreError(void* data, std::uint32_t id, int, int res, const char* message) {
    auto* s = static_cast<Impl*>(data);
    // The connection's loss is fatal; other errors (an operation on an object the server has just
    // removed, such as a capture node the session manager took away) are noted and survived.
    if (id == PW_ID_CORE) {
        s->serverError = std::string(message != nullptr ? message : "error") + " (" + spa_strerror(res) + ")";
        // -EPIPE means that the connection is broken, which makes the supervisor start over.
        // Another error of the core only leaves its text.
        if (res == -EPIPE) s->serverLost.store(true);
        pw_thread_loop_signal(s->loop, false);
        s->poke();
    }
}

const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.info = onCoreInfo;
    e.done = onCoreDone;
    e.error = onCoreError;
    return e;
}();

// Keeps the default source and the clock rates as the server's metadata gives them. m tells which
// of the two objects speaks, so a key counts only from the object it belongs to.
int onMetadataProperty(void* data, std::uint32_t subject, const char* key, const char*, const char* value) {
    auto* m = static_cast<Impl::Meta*>(data);
    Impl* s = m->s;
    // Default nodes and clock settings are stored under the core's id; entries about other objects
    // are skipped.
    if (subject != PW_ID_CORE) return 0;
    if (key == nullptr) { // everything cleared
        if (m->clock)
            s->clockRate = s->forcedRate = 0;
        else
            s->defaultSource.clear();
    } else if (!m->clock && std::strcmp(key, "default.audio.source") == 0) {
        s->defaultSource = nameOfDefault(value);
    } else if (m->clock && std::strcmp(key, "clock.rate") == 0) {
        s->clockRate = static_cast<std::int32_t>(parseU32(value));
    } else if (m->clock && std::strcmp(key, "clock.force-rate") == 0) {
        s->forcedRate = static_cast<std::int32_t>(parseU32(value));
    } else {
        // Other keys change nothing here, so the supervisor is not woken for them.
        return 0;
    }
    s->poke();
    return 0;
}

const pw_metadata_events kMetadataEvents = [] {
    pw_metadata_events e{};
    e.version = PW_VERSION_METADATA_EVENTS;
    e.property = onMetadataProperty;
    return e;
}();

// Binds one object per Meta; a second of the same name is passed over while the first is held. The
// listener keeps the address of m, which therefore has to be a member of Impl and not a copy.
void bindMeta(Impl* s, Impl::Meta& m, std::uint32_t id, const char* type) {
    if (m.proxy != nullptr) return;
    m.id = id;
    m.proxy = static_cast<pw_proxy*>(pw_registry_bind(s->registry, id, type, PW_VERSION_METADATA, 0));
    if (m.proxy != nullptr)
        pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(m.proxy), &m.hook, &kMetadataEvents, &m);
}

// Called on the loop thread for each object that exists at the connection and for each that
// appears later. Nodes, ports and links are filed under their ids, which is all that the input
// choice and the link count work from.
void onGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t, const spa_dict* props) {
    auto* s = static_cast<Impl*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        Impl::Node n;
        n.name = propOr(props, PW_KEY_NODE_NAME, "");
        n.serial = propOr(props, PW_KEY_OBJECT_SERIAL, "");
        // From the most to the least telling: several streams of one process share its id and so
        // count as one application.
        const char* app = propOr(props, PW_KEY_APP_PROCESS_ID, nullptr);
        if (app == nullptr) app = propOr(props, PW_KEY_APP_NAME, nullptr);
        if (app == nullptr) app = propOr(props, PW_KEY_CLIENT_ID, nullptr);
        n.appKey = app != nullptr ? app : "";
        const char* cls = propOr(props, PW_KEY_MEDIA_CLASS, "");
        // Compares the first 12 characters, so that "Audio/Source/Virtual" counts as a microphone
        // too, while "Audio/Sink" does not.
        n.source = std::strncmp(cls, "Audio/Source", 12) == 0 || std::strcmp(cls, "Audio/Duplex") == 0;
        s->nodes[id] = std::move(n);
        s->poke();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        Impl::Port p;
        p.node = propU32(props, PW_KEY_NODE_ID);
        p.output = std::strcmp(propOr(props, PW_KEY_PORT_DIRECTION, ""), "out") == 0;
        p.monitor = std::strcmp(propOr(props, PW_KEY_PORT_MONITOR, ""), "true") == 0;
        p.channel = propOr(props, PW_KEY_AUDIO_CHANNEL, "");
        s->ports[id] = std::move(p);
        s->poke();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        s->links[id] = Impl::Link{propU32(props, PW_KEY_LINK_OUTPUT_NODE), propU32(props, PW_KEY_LINK_INPUT_NODE)};
        s->recountLinks();
        s->poke();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        const char* name = propOr(props, PW_KEY_METADATA_NAME, "");
        if (std::strcmp(name, "default") == 0) bindMeta(s, s->defaults, id, type);
        if (std::strcmp(name, "settings") == 0) bindMeta(s, s->clockSettings, id, type);
    }
}

void onGlobalRemove(void* data, std::uint32_t id) {
    auto* s = static_cast<Impl*>(data);
    // The event does not say what kind of object went, so each map is tried; erasing an id that is
    // not there does nothing.
    if (s->nodes.erase(id) != 0) s->poke();
    s->ports.erase(id);
    if (s->links.erase(id) != 0) s->recountLinks();
    // The session manager's metadata goes with it; a new one is bound when it is back.
    for (Impl::Meta* m : {&s->defaults, &s->clockSettings})
        if (m->proxy != nullptr && id == m->id) {
            s->dropMeta(*m);
            if (!m->clock) s->defaultSource.clear();
        }
}

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = onGlobal;
    e.global_remove = onGlobalRemove;
    return e;
}();

void onCaptureState(void* data, pw_stream_state old, pw_stream_state state, const char* error) {
    auto* s = static_cast<Impl*>(data);
    s->captureStreaming.store(state == PW_STREAM_STATE_STREAMING);
    // UNCONNECTED counts as a failure only when the stream comes from another state. The stream is
    // not destroyed inside its own callback: the flag makes inputGone() true, and watch() destroys
    // it.
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && old != state)) {
        s->captureFailed = true;
        if (state == PW_STREAM_STATE_ERROR) s->streamError = error != nullptr ? error : "stream error";
    }
    pw_thread_loop_signal(s->loop, false);
    s->poke();
}

void onMicState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<Impl*>(data);
    s->micLive.store(state == PW_STREAM_STATE_STREAMING);
    // Makes waitFor() give up and watch() return SERVER, so the whole connection is rebuilt.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        s->micFailed = true;
        s->streamError = error != nullptr ? error : "the microphone's stream was disconnected";
    } else if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
        // The node's id is known from this point on, and makeStreams() waits for it. Links may
        // have been reported before the id was, hence the recount.
        std::uint32_t id = pw_stream_get_node_id(s->mic);
        if (id != SPA_ID_INVALID) s->micNodeId.store(id);
        s->recountLinks();
    }
    pw_thread_loop_signal(s->loop, false);
    s->poke();
}

void onMonitorState(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* s = static_cast<Impl*>(data);
    s->monitorLive.store(state == PW_STREAM_STATE_STREAMING ? s->monitorStream : nullptr);
    pw_thread_loop_signal(s->loop, false);
}

void onCaptureProcess(void* data) { static_cast<Impl*>(data)->captureProcess(); }
void onMicProcess(void* data) {
    auto* s = static_cast<Impl*>(data);
    s->outputProcess(s->mic, s->micFifo, s->micTrim, true);
}
void onMonitorProcess(void* data) {
    auto* s = static_cast<Impl*>(data);
    // Not monitorStream: the control thread clears that one before it destroys the stream.
    if (pw_stream* st = s->monitorLive.load(std::memory_order_acquire))
        s->outputProcess(st, s->monFifo, s->monTrim, false);
}

// Events not set here stay null, and PipeWire passes over those.
pw_stream_events streamEvents(void (*state)(void*, pw_stream_state, pw_stream_state, const char*),
                              void (*process)(void*)) {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = state;
    e.process = process;
    return e;
}

const pw_stream_events kCaptureEvents = streamEvents(onCaptureState, onCaptureProcess);
const pw_stream_events kMicEvents = streamEvents(onMicState, onMicProcess);
const pw_stream_events kMonitorEvents = streamEvents(onMonitorState, onMonitorProcess);

// Waits (the loop locked) until done() holds, the server or the microphone failed, or the time
// is up.
template <typename Done> bool waitFor(Impl* s, Done done) {
    // One deadline for the whole wait: signals for other events wake the loop but do not extend
    // it.
    timespec until{};
    pw_thread_loop_get_time(s->loop, &until, static_cast<std::int64_t>(kStartTimeoutMs) * SPA_NSEC_PER_MSEC);
    while (!done()) {
        if (s->serverLost.load() || s->micFailed) return false;
        // Looks once more at the deadline, since the condition may have come true just then.
        if (pw_thread_loop_timed_wait_full(s->loop, &until) == -ETIMEDOUT) return done();
    }
    return true;
}

// The server handles requests in order, so its answer to the sync means that the events caused by
// earlier requests have arrived. Call it with the loop locked; the wait gives up the lock
// meanwhile, so the callbacks can run.
bool roundTrip(Impl* s) {
    s->synced = false;
    s->pendingSeq = pw_core_sync(s->core, PW_ID_CORE, 0);
    return waitFor(s, [s] { return s->synced; });
}

int syncWithData(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void*) { return 0; }

std::once_flag pwInitOnce;

} // namespace

// On failure it leaves what was already made in place. The caller must then call disconnect(),
// which copes with a connection made in part.
bool PwLiveSession::Impl::connect(std::string& error) {
    std::call_once(pwInitOnce, [] { pw_init(nullptr, nullptr); });
    serverLost.store(false);
    serverError.clear();
    loop = pw_thread_loop_new("parlomat-live", nullptr);
    if (loop == nullptr) {
        error = "cannot make the PipeWire loop";
        return false;
    }
    // The client-rt configuration: the data thread asks for real-time priority.
    context = pw_context_new(pw_thread_loop_get_loop(loop),
                             pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (context == nullptr || pw_thread_loop_start(loop) != 0) {
        error = "cannot start the PipeWire client";
        return false;
    }
    // The loop's thread is running from here on, so the calls to PipeWire below need its lock.
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, pw_properties_new(PW_KEY_APP_NAME, "Parlomat", nullptr), 0);
    if (core == nullptr) {
        // Saved before the unlock, which may change errno.
        int e = errno;
        pw_thread_loop_unlock(loop);
        error = std::string("no PipeWire server (") + std::strerror(e) + ")";
        return false;
    }
    pw_core_add_listener(core, &coreHook, &kCoreEvents, this);
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry, &registryHook, &kRegistryEvents, this);
    // The first round trip brings the globals (and binds the metadata), the second the
    // metadata's values.
    bool ok = roundTrip(this) && roundTrip(this);
    // Copied under the lock, because onCoreError() writes the string on the loop thread.
    std::string why = serverError;
    pw_thread_loop_unlock(loop);
    if (!ok) {
        error = "the PipeWire server does not answer" + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    return true;
}

// Takes down whatever connect() and makeStreams() have made, in an order where nothing still
// running uses what has gone. It can follow a failed connect() or an earlier disconnect(). The
// counters, the FIFOs and runRate stay for the next connection.
void PwLiveSession::Impl::disconnect() {
    if (loop != nullptr && core != nullptr) {
        pw_thread_loop_lock(loop);
        // The capture first: once it is gone nothing triggers the outputs.
        destroyCapture();
        micLive.store(false);
        monitorLive.store(nullptr);
        if (mic != nullptr) {
            // Removed first, so that destroying the stream does not call back into onMicState()
            // and report a failure.
            spa_hook_remove(&micHook);
            pw_stream_destroy(mic);
        }
        if (monitorStream != nullptr) {
            spa_hook_remove(&monitorHook);
            pw_stream_destroy(monitorStream);
        }
        mic = monitorStream = nullptr;
        for (Meta* m : {&defaults, &clockSettings}) dropMeta(*m);
        if (registry != nullptr) {
            spa_hook_remove(&registryHook);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            registry = nullptr;
        }
        spa_hook_remove(&coreHook);
        pw_core_disconnect(core);
        core = nullptr;
        pw_thread_loop_unlock(loop);
    }
    // Outside the lock, since stopping waits for the loop's thread and that thread may need the
    // lock to finish. The context goes after the thread has ended, and before the loop it was made
    // on.
    if (loop != nullptr) pw_thread_loop_stop(loop);
    if (context != nullptr) pw_context_destroy(context);
    if (loop != nullptr) pw_thread_loop_destroy(loop);
    context = nullptr;
    loop = nullptr;
    nodes.clear();
    links.clear();
    ports.clear();
    defaultSource.clear();
    coreRate = clockRate = forcedRate = 0;
    micFailed = false;
    streamError.clear();
    published = -1.0;
    micNodeId.store(0);
    linkedApps.store(0);
}

// Makes the microphone or the stream to hear oneself; call it with the loop locked. Both are
// outputs that run only when captureProcess() triggers them.
pw_stream* PwLiveSession::Impl::makeOutput(bool isMic, std::string& error) {
    char latency[32];
    // The block size wished for, as a fraction of a second: "256/48000" asks for about 5.3 ms.
    std::snprintf(latency, sizeof latency, "%d/%d", quantumAsked, runRate);
    // The class Audio/Source is what makes other programs list the microphone as an input. It is
    // not connected to anything by itself, as recorders link to it; the playback stream asks the
    // session manager for an output device through AUTOCONNECT.
    pw_properties* props =
        isMic ? pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, "Audio/Source", PW_KEY_NODE_NAME,
                                  kNodeName, PW_KEY_NODE_DESCRIPTION, kNodeDescription, PW_KEY_NODE_LATENCY, latency,
                                  PW_KEY_NODE_GROUP, group.c_str(), PW_KEY_PRIORITY_SESSION, kPriority, nullptr)
              : pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
                                  "Communication", PW_KEY_NODE_NAME, "parlomat_monitor", PW_KEY_NODE_DESCRIPTION,
                                  "Parlomat (hear myself)", PW_KEY_NODE_LATENCY, latency, PW_KEY_NODE_GROUP,
                                  group.c_str(), nullptr);
    // The stream takes over props, also when making it fails, so they are not freed here.
    pw_stream* st = pw_stream_new(core, isMic ? "Parlomat microphone" : "Parlomat hear myself", props);
    if (st == nullptr) {
        error = "cannot make the output stream";
        return nullptr;
    }
    // Stored before connecting, because the state callbacks read the member and not st.
    if (isMic)
        mic = st;
    else
        monitorStream = st;
    pw_stream_add_listener(st, isMic ? &micHook : &monitorHook, isMic ? &kMicEvents : &kMonitorEvents, this);
    std::uint8_t podBuf[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(podBuf, sizeof podBuf);
    const spa_pod* params[1] = {monoFloatFormat(b, runRate)};
    auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
                                              PW_STREAM_FLAG_TRIGGER | (isMic ? 0 : PW_STREAM_FLAG_AUTOCONNECT));
    if (pw_stream_connect(st, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
        spa_hook_remove(isMic ? &micHook : &monitorHook);
        pw_stream_destroy(st);
        (isMic ? mic : monitorStream) = nullptr;
        error = "cannot connect the output stream";
        return nullptr;
    }
    return st;
}

// Makes the capture stream for target. With managerLinks the session manager connects it to the
// node; without it the stream stays unlinked until linkCaptureItself() makes the link. The
// dont-reconnect property keeps the session manager from moving it to another source when its own
// goes, so that the choice stays with inputTarget().
bool PwLiveSession::Impl::makeCapture(const std::string& target, bool managerLinks) {
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", quantumAsked, runRate);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Communication",
        PW_KEY_NODE_NAME, "parlomat_capture", PW_KEY_NODE_DESCRIPTION, "Parlomat (live input)", PW_KEY_NODE_LATENCY,
        latency, PW_KEY_NODE_GROUP, group.c_str(), PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
    if (managerLinks) pw_properties_set(props, PW_KEY_TARGET_OBJECT, target.c_str());
    capture = pw_stream_new(core, "Parlomat capture", props);
    if (capture == nullptr) return false;
    // Reset before the listener is added, or a failure of the previous stream would make
    // inputGone() reject the new one.
    captureFailed = false;
    captureStreaming.store(false);
    captureTarget = target;
    captureMadeNs = nowNs();
    pw_stream_add_listener(capture, &captureHook, &kCaptureEvents, this);
    std::uint8_t podBuf[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(podBuf, sizeof podBuf);
    const spa_pod* params[1] = {monoFloatFormat(b, runRate)};
    auto flags = static_cast<pw_stream_flags>((managerLinks ? PW_STREAM_FLAG_AUTOCONNECT : 0) |
                                              PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(capture, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) {
        // Also clears captureTarget and the hook, so the next pass of watch() can try from a clean
        // start.
        destroyCapture();
        return false;
    }
    return true;
}

void PwLiveSession::Impl::dropMeta(Meta& m) {
    if (m.proxy == nullptr) return;
    spa_hook_remove(&m.hook);
    pw_proxy_destroy(m.proxy);
    m.proxy = nullptr;
    m.id = 0;
}

// Call it with the loop locked. The session's own link goes before the stream it leads to;
// captureTarget is emptied as well, so a caller that needs the target must copy it first.
void PwLiveSession::Impl::destroyCapture() {
    if (capture == nullptr) return;
    if (ownLink != nullptr) pw_proxy_destroy(ownLink);
    ownLink = nullptr;
    captureOwnLink = false;
    spa_hook_remove(&captureHook);
    pw_stream_destroy(capture);
    capture = nullptr;
    captureStreaming.store(false);
    captureTarget.clear();
}

void PwLiveSession::Impl::destroyMonitor() {
    if (monitorStream == nullptr) return;
    pw_stream* going = monitorStream;
    monitorStream = nullptr; // its state changes from now on leave monitorLive alone
    monitorLive.store(nullptr, std::memory_order_release);
    spa_hook_remove(&monitorHook);
    // Once the data thread has run this, no capture callback still holds the stream.
    pw_data_loop_invoke(pw_context_get_data_loop(context), syncWithData, SPA_ID_INVALID, nullptr, 0, true, nullptr);
    pw_stream_destroy(going);
}

// The session manager leaves the capture unlinked (WirePlumber 0.4 started again after a crash
// links nothing while it waits on the sources the crashed one had configured, whose ports never
// change again): the capture is made again as a stream that the session manager only
// configures (its ports) and does not link, and the session links it to the input's first output
// port (MONO, else FL, else the first; a source's own port before a monitor) by a link of its own
// client, gone with the capture. Called again until the link is made (the ports appear in the
// registry).
void PwLiveSession::Impl::linkCaptureItself() {
    if (capture == nullptr || ownLink != nullptr) return;
    if (!captureOwnLink) {
        // A copy, since destroyCapture() empties captureTarget.
        const std::string target = captureTarget;
        destroyCapture();
        if (makeCapture(target, false)) captureOwnLink = true;
        // The new stream has no ports in the registry yet, so the link is left to a later call.
        return;
    }
    const std::uint32_t captureId = pw_stream_get_node_id(capture);
    std::uint32_t inPort = 0, outPort = 0, targetId = 0;
    for (const auto& [id, n] : nodes)
        if (n.name == captureTarget || n.serial == captureTarget) targetId = id;
    int best = 0;
    for (const auto& [id, p] : ports) {
        if (p.node == captureId && !p.output) inPort = id;
        if (p.node != targetId || targetId == 0 || !p.output) continue;
        // A source's own ports rank 5 to 7 and monitor ports 1 to 3, so an own FR (5) beats a
        // monitor's MONO (3), and an own FL (6) beats both. Only a higher rank replaces the
        // choice, so among equals the port with the lowest id stays.
        const int rank = (p.monitor ? 0 : 4) + (p.channel == "MONO" ? 3 : p.channel == "FL" ? 2 : 1);
        if (rank > best) {
            best = rank;
            outPort = id;
        }
    }
    // Some part has not been reported yet; the next pass of watch() tries again.
    if (captureId == SPA_ID_INVALID || inPort == 0 || outPort == 0) return;
    const std::string on = std::to_string(targetId), op = std::to_string(outPort), in = std::to_string(captureId),
                      ip = std::to_string(inPort);
    pw_properties* props = pw_properties_new(PW_KEY_LINK_OUTPUT_NODE, on.c_str(), PW_KEY_LINK_OUTPUT_PORT, op.c_str(),
                                             PW_KEY_LINK_INPUT_NODE, in.c_str(), PW_KEY_LINK_INPUT_PORT, ip.c_str(),
                                             PW_KEY_OBJECT_LINGER, "false", nullptr);
    ownLink = static_cast<pw_proxy*>(
        pw_core_create_object(core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    // Unlike pw_stream_new(), creating the object only reads the properties, so they are freed
    // here.
    pw_properties_free(props);
}

// The node to capture now: the one the settings name, else the default source when it is a
// microphone (not a sink's monitor, as the session manager's fallback "auto_null" is); never the
// session's own microphone. Empty when there is none.
std::string PwLiveSession::Impl::inputTarget() const {
    const bool named = !settings.input.empty();
    const std::string& want = named ? settings.input : defaultSource;
    // Capturing the session's own microphone would feed the changed voice back into the processor.
    if (want.empty() || want == kNodeName) return {};
    // A node named in the settings is taken by name or serial whatever its class, so a sink can be
    // named too. The default counts only if it is a microphone.
    for (const auto& [id, n] : nodes)
        if (named ? n.name == want || n.serial == want : n.name == want && n.source) return want;
    return {};
}

bool PwLiveSession::Impl::captureLinked() const {
    if (capture == nullptr) return false;
    // The id is invalid until the server has made the node, and no link can lead to it before
    // that.
    const std::uint32_t id = pw_stream_get_node_id(capture);
    return id != SPA_ID_INVALID &&
           std::any_of(links.begin(), links.end(), [&](const auto& l) { return l.second.in == id; });
}

// True when the stream failed or its target has left the registry; watch() then destroys it and
// chooses an input anew. Without a capture there is nothing to lose, so the answer is false.
bool PwLiveSession::Impl::inputGone() const {
    if (capture == nullptr) return false;
    if (captureFailed) return true;
    return std::none_of(nodes.begin(), nodes.end(), [&](const auto& n) {
        return n.second.name == captureTarget || n.second.serial == captureTarget;
    });
}

void PwLiveSession::Impl::publishLatency() {
    if (mic == nullptr) return;
    const double ms = proc->latencyMs();
    // watch() calls this on each pass, so changes under 0.01 ms are not sent to the graph.
    if (std::fabs(ms - published) < 0.01) return;
    published = ms;
    // The capture latency the microphone's port carries downstream (direction output: how long
    // ago what the port gives now entered the graph); a recorder's input port then shows it.
    // PipeWire 0.3.65 takes it from a stream once the stream is set up (this runs once the node
    // is in the graph); it does not take SPA_PARAM_ProcessLatency from a stream, so that one is
    // not set (where a later version adds it to the port's latency, it would count twice).
    const std::uint64_t ns = static_cast<std::uint64_t>(std::llround(ms * 1e6));
    spa_latency_info port = SPA_LATENCY_INFO(SPA_DIRECTION_OUTPUT);
    port.min_ns = port.max_ns = ns;
    std::uint8_t podBuf[512];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(podBuf, sizeof podBuf);
    const spa_pod* params[1] = {spa_latency_build(&b, SPA_PARAM_Latency, &port)};
    pw_stream_update_params(mic, params, 1);
}

// Builds the streams on a fresh connection, the microphone first and the capture last, so the
// voice starts to flow only when there is somewhere to put it. Without any input it still
// succeeds: the session then runs with no microphone until watch() finds one. On failure the
// caller disconnects.
bool PwLiveSession::Impl::makeStreams(bool first, std::string& error) {
    pw_thread_loop_lock(loop);
    const std::int32_t r = graphRate();
    bool named = true;
    // A wrong name is an error only at the first start. At a later rebuild the node may just not
    // be back yet, and watch() picks it up when it appears.
    if (first && !settings.input.empty())
        named = std::any_of(nodes.begin(), nodes.end(), [&](const auto& n) {
            return n.second.name == settings.input || n.second.serial == settings.input;
        });
    pw_thread_loop_unlock(loop);
    if (!named) {
        error = "no PipeWire node named \"" + settings.input + "\" (pw-cli ls Node lists them)";
        return false;
    }
    // The processor is made again only for another rate: it keeps its state over a reconnection.
    if (r != runRate) {
        // The loop is unlocked while the voice prepares, which may take time. No capture exists at
        // this point, so process() cannot run at the same time.
        if (!proc->prepare(r, kMaxFrames)) {
            error = "the voice cannot run at " + std::to_string(r) + " Hz";
            return false;
        }
        runRate = r;
    }
    rate.store(runRate);
    // A tenth of a second: 4800 frames at 48000 Hz, 1600 at 16000 Hz.
    trimWindow.store(static_cast<std::uint32_t>(std::max(runRate / 10, 256)));
    // No stream exists here, so nobody reads or writes the FIFOs while they are emptied; sound
    // left from the last connection is not played.
    micFifo.clear();
    monFifo.clear();
    micTrim = Trim();
    monTrim = Trim();

    pw_thread_loop_lock(loop);
    bool ok = makeOutput(true, error) != nullptr;
    if (ok && monitorWanted.load()) ok = makeOutput(false, error) != nullptr;
    if (ok) {
        // The id arrives through onMicState(), which runs while the wait has given up the loop's
        // lock.
        ok = waitFor(this, [this] { return micNodeId.load() != 0; });
        if (!ok)
            error = !streamError.empty() ? streamError
                    : serverLost.load()  ? "PipeWire went away: " + serverError
                                         : "the microphone did not appear";
    }
    if (ok) {
        publishLatency();
        const std::string target = inputTarget();
        if (!target.empty() && !makeCapture(target)) {
            error = "cannot make the capture stream";
            ok = false;
        }
    }
    pw_thread_loop_unlock(loop);
    return ok;
}

// Passes at least every 20 ms, sooner after a poke(). Each pass compares what should exist with
// what does and repairs the difference, so a missed event or a failed repair is made good in a
// later pass. It returns only when the session ends, the connection has to be rebuilt or the rate
// has changed, and holds no lock then.
PwLiveSession::Impl::Loss PwLiveSession::Impl::watch() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    bool retrying = false; // a capture was left unlinked since one was last fed
    // When the capture was last linked to its input: one whose links went (the session manager
    // ended) goes on streaming, on silence, until something suspends it.
    std::uint64_t lastLinkedNs = nowNs();
    for (;;) {
        {
            std::unique_lock<std::mutex> g(wakeMu);
            wake.wait_for(g, std::chrono::milliseconds(kWatchMs));
        }
        if (quit.load()) return Loss::QUIT;
        const Clock::time_point now = Clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        last = now;
        if (serverLost.load()) return Loss::SERVER;

        // opMu before the loop's lock, the same order as in setMonitor(); the reverse could
        // deadlock the two.
        std::lock_guard<std::mutex> op(opMu);
        pw_thread_loop_lock(loop);
        if (micFailed) {
            pw_thread_loop_unlock(loop);
            return Loss::SERVER;
        }
        if (graphRate() != runRate) {
            pw_thread_loop_unlock(loop);
            return Loss::RATE;
        }
        // The session manager took the microphone for the default source: not while this runs.
        if (defaults.proxy != nullptr && defaultSource == kNodeName) {
            // A null value removes the entry, so the session manager's choice is cleared. The
            // local copy is cleared at once as well, so that this pass does not go by the old
            // name.
            pw_metadata_set_property(reinterpret_cast<pw_metadata*>(defaults.proxy), PW_ID_CORE, "default.audio.source",
                                     nullptr, nullptr);
            defaultSource.clear();
        }
        // Left unlinked for a while (the session manager links nothing, or not this one): the
        // session links it itself.
        const std::uint64_t t = nowNs();
        const bool linked = captureLinked();
        if (linked) lastLinkedNs = t;
        // Counted from the later of the stream's creation and its last link. Made at 2.0 s and
        // last linked at 8.4 s, it is unfed from 9.9 s on.
        const bool unfed =
            capture != nullptr && t - std::max(captureMadeNs, lastLinkedNs) >= kUnfedMs * SPA_NSEC_PER_MSEC;
        // The capture destroyed here can be replaced further down in the same pass, if there is
        // another input.
        if (inputGone()) {
            destroyCapture();
        } else if (unfed) {
            retrying = true;
            linkCaptureItself();
        }
        // Its own link gives way to one the session manager made after all.
        if (ownLink != nullptr && capture != nullptr) {
            const std::uint32_t captureId = pw_stream_get_node_id(capture), own = pw_proxy_get_bound_id(ownLink);
            // Its own link can be told from others only once the server has given it an id.
            if (own != SPA_ID_INVALID && std::any_of(links.begin(), links.end(), [&](const auto& l) {
                    return l.first != own && l.second.in == captureId;
                })) {
                // captureOwnLink stays set, so if the other link goes too, linkCaptureItself() can
                // link this stream again without making it anew.
                pw_proxy_destroy(ownLink);
                ownLink = nullptr;
            }
        }
        if (capture == nullptr) {
            const std::string target = inputTarget();
            if (!target.empty()) makeCapture(target);
        }
        // "Hear myself" as last asked (setMonitor leaves it here while the streams were being made).
        if (monitorWanted.load() && monitorStream == nullptr) {
            monFifo.clear();
            monTrim = Trim();
            std::string ignored;
            // A failure withdraws the wish, or the stream would be tried again every 20 ms.
            if (makeOutput(false, ignored) == nullptr) monitorWanted.store(false);
        } else if (!monitorWanted.load() && monitorStream != nullptr) {
            destroyMonitor();
        }
        publishLatency();
        const bool streaming = captureStreaming.load() && captureLinked();
        if (streaming) retrying = false;
        // A new capture counts as fed while the session manager links it, unless one was left
        // unlinked before it.
        const bool fed =
            capture != nullptr && (streaming || (!retrying && nowNs() - captureMadeNs < kUnfedMs * SPA_NSEC_PER_MSEC));
        pw_thread_loop_unlock(loop);
        // The time since the last pass is added whole, so the total is as fine as the passes.
        if (!fed) bump(msWithoutInput, static_cast<std::uint64_t>(ms));
        setStatus(fed ? LiveState::RUNNING : LiveState::NO_INPUT, fed ? "" : "No microphone");
    }
}

// The body of the supervisor thread: connect, build, watch, take down, and round again. A failure
// at the first try ends it with FAILED, as there is nothing to come back to; after a first success
// it goes on trying until quit is set, or stops at the first loss when the settings forbid
// reconnecting.
void PwLiveSession::Impl::supervise() {
    using Clock = std::chrono::steady_clock;
    bool first = true;
    bool lost = false; // the server went away since the streams were last up
    int retryMs = kFirstRetryMs;
    Clock::time_point lostAt{};
    while (!quit.load()) {
        std::string error;
        bool up;
        {
            std::lock_guard<std::mutex> op(opMu);
            up = connect(error) && makeStreams(first, error);
            if (!up) disconnect();
        }
        if (!up) {
            if (first) {
                setStatus(LiveState::FAILED, error);
                return;
            }
            std::unique_lock<std::mutex> g(wakeMu);
            // The predicate makes the back-off last its full time although callbacks may notify;
            // only quit cuts it short.
            wake.wait_for(g, std::chrono::milliseconds(retryMs), [this] { return quit.load(); });
            retryMs = std::min(2 * retryMs, kLongestRetryMs);
            if (lost) {
                const auto now = Clock::now();
                bump(msWithoutInput, static_cast<std::uint64_t>(
                                         std::chrono::duration_cast<std::chrono::milliseconds>(now - lostAt).count()));
                // Moved forward with each addition, so that no stretch of the outage is counted
                // twice.
                lostAt = now;
            }
            continue;
        }
        if (lost) {
            // lost is set only after a loss of the server, so a change of rate is not counted as a
            // reconnection.
            reconnects.fetch_add(1);
            bump(msWithoutInput,
                 static_cast<std::uint64_t>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lostAt).count()));
        }
        first = false;
        lost = false;
        retryMs = kFirstRetryMs;
        {
            pw_thread_loop_lock(loop);
            const bool fed = capture != nullptr;
            pw_thread_loop_unlock(loop);
            setStatus(fed ? LiveState::RUNNING : LiveState::NO_INPUT, fed ? "" : "No microphone");
        }
        const Loss loss = watch();
        std::string why;
        {
            std::lock_guard<std::mutex> op(opMu);
            // Copied before disconnect(), which clears streamError.
            why = serverLost.load() && !serverError.empty() ? serverError : streamError;
            disconnect();
        }
        if (loss == Loss::QUIT) return;
        if (loss == Loss::RATE) continue; // made again at once at the new rate
        if (!settings.reconnect) {
            setStatus(LiveState::FAILED, "PipeWire went away" + (why.empty() ? std::string() : ": " + why));
            return;
        }
        lost = true;
        lostAt = Clock::now();
        setStatus(LiveState::RECONNECTING, "PipeWire went away; waiting for it to come back");
    }
}

PwLiveSession::PwLiveSession() = default;

PwLiveSession::~PwLiveSession() { stop(); }

// One path per user, so that two sessions of one user meet at the same lock: the runtime directory
// is the user's own, and the fallback in /tmp carries the user id.
std::string PwLiveSession::lockPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir != nullptr && dir[0] != '\0') return std::string(dir) + "/parlomat-live.lock";
    return "/tmp/parlomat-live-" + std::to_string(static_cast<unsigned long>(getuid())) + ".lock";
}

// Returns as soon as the supervisor thread has started; whether the connection succeeds shows
// later in status(). The processor is kept by pointer, so it must live until stop() has returned.
bool PwLiveSession::begin(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
                          std::string& error) {
    stop();
    if (processor == nullptr) {
        error = "no voice to run";
        return false;
    }
    // Taken before Impl is made: on failure impl_ stays null, and status() answers from
    // lastStatus_.
    const int fd = takeLock(error);
    if (fd < 0) {
        lastStatus_ = Osp::Core::LiveStatus();
        lastStatus_.state = LiveState::FAILED;
        lastStatus_.message = error;
        return false;
    }
    impl_ = std::make_unique<Impl>(processor, settings);
    impl_->monitorGain = &monitorLevel_;
    impl_->lockFd = fd;
    // A wish made before the start is carried over, so makeStreams() builds that stream along with
    // the microphone.
    impl_->monitorWanted.store(monitorWanted_);
    impl_->setStatus(LiveState::STARTING, "Starting...");
    Impl* s = impl_.get();
    supervisor_ = std::thread([s] { s->supervise(); });
    return true;
}

// begin() followed by a wait for the first result. A session without an input counts as started;
// only FAILED gives false.
bool PwLiveSession::start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
                          std::string& error) {
    if (!begin(processor, settings, error)) return false;
    Osp::Core::LiveStatus st;
    {
        std::unique_lock<std::mutex> g(impl_->statusMu);
        impl_->statusCv.wait(g, [this] { return impl_->status.state != LiveState::STARTING; });
        st = impl_->status;
    }
    if (st.state == LiveState::FAILED) {
        error = st.message;
        // The supervisor has ended by itself, but Impl and the lock are still held until this
        // call.
        stop();
        lastStatus_ = st;
        return false;
    }
    return true;
}

// Ends the run from the calling thread; a second call does nothing. The counters and the status
// are saved before Impl goes, so they can still be read after the end. A FAILED status keeps its
// message.
void PwLiveSession::stop() {
    if (impl_ == nullptr) return;
    impl_->quit.store(true);
    impl_->poke();
    // After this no other thread of the session touches impl_->status, so it is read below without
    // its lock.
    if (supervisor_.joinable()) supervisor_.join();
    last_ = counters();
    lastStatus_ = impl_->status;
    if (lastStatus_.state != LiveState::FAILED) {
        lastStatus_.state = LiveState::STOPPED;
        lastStatus_.message.clear();
    }
    {
        std::lock_guard<std::mutex> op(impl_->opMu);
        impl_->disconnect();
    }
    // Closing the descriptor frees the lock, and that comes after the microphone is gone, so
    // another session cannot put up a second one beside it.
    if (impl_->lockFd >= 0) close(impl_->lockFd);
    impl_.reset();
}

bool PwLiveSession::running() const {
    if (impl_ == nullptr) return false;
    const LiveState st = impl_->state();
    return st != LiveState::FAILED && st != LiveState::STOPPED;
}

// Notes the wish first and then tries to fulfil it at once. It gives false only when the stream
// could not be made; true can also mean that the supervisor will see to it.
bool PwLiveSession::setMonitor(bool on) {
    monitorWanted_ = on;
    if (impl_ == nullptr) return true;
    Impl* s = impl_.get();
    s->monitorWanted.store(on);
    // While the supervisor connects (or the server is away) it makes the stream itself.
    std::unique_lock<std::mutex> op(s->opMu, std::try_to_lock);
    if (!op.owns_lock() || s->core == nullptr || s->mic == nullptr) return true;
    bool ok = true;
    pw_thread_loop_lock(s->loop);
    if (on && s->monitorStream == nullptr) {
        s->monFifo.clear(); // no producer or consumer exists now
        s->monTrim = Impl::Trim();
        std::string error;
        ok = s->makeOutput(false, error) != nullptr;
    } else if (!on && s->monitorStream != nullptr) {
        s->destroyMonitor();
    }
    pw_thread_loop_unlock(s->loop);
    if (!ok) {
        // Withdrawn in both places, or watch() and the next start would try again.
        monitorWanted_ = false;
        s->monitorWanted.store(false);
    }
    return ok;
}

bool PwLiveSession::monitor() const { return impl_ != nullptr ? impl_->monitorWanted.load() : monitorWanted_; }

std::int32_t PwLiveSession::linkedApplications() const {
    return impl_ != nullptr ? impl_->linkedApps.load(std::memory_order_relaxed) : 0;
}

std::uint32_t PwLiveSession::micNodeId() const { return impl_ != nullptr ? impl_->micNodeId.load() : 0; }

Osp::Core::LiveStatus PwLiveSession::status() const {
    if (impl_ == nullptr) return lastStatus_;
    std::lock_guard<std::mutex> g(impl_->statusMu);
    Osp::Core::LiveStatus st = impl_->status;
    // status.reconnects was copied at the last change of state, so the live count replaces it.
    st.reconnects = impl_->reconnects.load();
    return st;
}

// Each counter is read by itself while the callbacks go on, so the values may come from slightly
// different moments. After stop() the saved ones are returned.
Osp::Core::LiveCounters PwLiveSession::counters() const {
    if (impl_ == nullptr) return last_;
    const Impl* s = impl_.get();
    Osp::Core::LiveCounters c;
    c.inputMissing = s->inputMissing.load();
    c.outputStarved = s->outputStarved.load();
    c.fifoOverruns = s->fifoOverruns.load();
    c.frames = s->frames.load();
    c.longestCallbackUs = s->longestUs.load();
    c.rate = s->rate.load();
    c.quantum = s->quantum.load();
    c.bufferedFrames = s->buffered.load();
    c.droppedFrames = s->dropped.load();
    c.reconnects = s->reconnects.load();
    c.msWithoutInput = s->msWithoutInput.load();
    return c;
}

// Cut to 0..1. The level belongs to the session object and not to Impl, so it can be set before a
// start and survives a stop; captureProcess() reads it through monitorGain for each piece it
// handles.
void PwLiveSession::setMonitorLevel(float level) {
    monitorLevel_.store(level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level, std::memory_order_relaxed);
}

} // namespace Osp::Pipewire
