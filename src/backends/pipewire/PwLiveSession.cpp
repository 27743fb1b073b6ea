#include "pipewire/PwLiveSession.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/utils/json.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <unistd.h>

namespace Osp::Pipewire {

namespace {

constexpr std::uint32_t kFifoFrames = 4 * PwLiveSession::kMaxFrames;
constexpr int kStartTimeoutMs = 3000;

std::uint64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

const char* propOr(const spa_dict* props, const char* key, const char* fallback) {
    const char* v = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return v != nullptr ? v : fallback;
}

std::uint32_t propU32(const spa_dict* props, const char* key) {
    const char* v = propOr(props, key, nullptr);
    if (v == nullptr) return 0;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return end != v ? static_cast<std::uint32_t>(n) : 0;
}

// The node name in a default-node metadata value: {"name":"alsa_input.usb-..."}.
std::string nameOfDefault(const char* json) {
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
        const char* skip = nullptr;
        if (spa_json_next(&it[1], &skip) <= 0) break;
    }
    return {};
}

// Monotonic maximum of an atomic written by one thread only.
void raiseTo(std::atomic<std::int32_t>& a, std::int32_t v) {
    if (v > a.load(std::memory_order_relaxed)) a.store(v, std::memory_order_relaxed);
}

void bump(std::atomic<std::uint64_t>& a) { a.store(a.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

// The one format every stream of the session takes: mono 32-bit floats at the graph's rate.
const spa_pod* monoFloatFormat(spa_pod_builder& b, std::int32_t rate) {
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = 1;
    info.rate = static_cast<std::uint32_t>(rate);
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    return spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info);
}

} // namespace

struct PwLiveSession::Impl {
    struct Node {
        std::string name;
        std::string serial;
        std::string appKey; // which application the node belongs to
    };
    struct Link {
        std::uint32_t out = 0;
        std::uint32_t in = 0;
    };

    explicit Impl(PwLiveSession* o) : owner(o), micFifo(kFifoFrames), monFifo(kFifoFrames), scratch(kMaxFrames) {}

    PwLiveSession* owner;
    Osp::Core::LiveProcessor* proc = nullptr;
    pw_thread_loop* loop = nullptr;

    // Control side (the thread loop's thread, or the control thread holding its lock).
    pw_registry* registry = nullptr;
    spa_hook coreHook{};
    spa_hook registryHook{};
    pw_proxy* metadata = nullptr;
    spa_hook metadataHook{};
    int pendingSeq = -1;
    bool synced = false;
    std::string serverError;
    std::int32_t rate = 0;
    std::string defaultSource;
    std::map<std::uint32_t, Node> nodes;
    std::map<std::uint32_t, Link> links;

    pw_stream* capture = nullptr;
    pw_stream* mic = nullptr;
    pw_stream* monitorStream = nullptr;
    spa_hook captureHook{};
    spa_hook micHook{};
    spa_hook monitorHook{};
    std::string streamError;

    // Real-time side. An output is triggered (and fed) only while it is streaming: triggering a
    // stream that is still being set up crashes inside PipeWire.
    std::atomic<bool> micLive{false};
    std::atomic<pw_stream*> monitorLive{nullptr};
    SampleFifo micFifo;
    SampleFifo monFifo;
    std::vector<float> scratch;
    std::atomic<bool> captured{false};
    std::atomic<std::uint64_t> inputMissing{0};
    std::atomic<std::uint64_t> outputStarved{0};
    std::atomic<std::uint64_t> fifoOverruns{0};
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::int32_t> longestUs{0};
    std::atomic<std::int32_t> quantum{0};
    std::atomic<std::int32_t> buffered{0};

    void recountLinks();
    void setMicNode(std::uint32_t id) { owner->micNodeId_.store(id); }
    void captureProcess() noexcept;
    void outputProcess(pw_stream* stream, SampleFifo& fifo, bool counted) noexcept;
};

void PwLiveSession::Impl::recountLinks() {
    const std::uint32_t mic = owner->micNodeId_.load();
    std::set<std::string> apps;
    if (mic != 0) {
        for (const auto& [id, l] : links) {
            if (l.out != mic) continue;
            auto n = nodes.find(l.in);
            apps.insert(n != nodes.end() && !n->second.appKey.empty() ? n->second.appKey
                                                                      : "node:" + std::to_string(l.in));
        }
    }
    owner->linkedApps_.store(static_cast<std::int32_t>(apps.size()));
}

void PwLiveSession::Impl::captureProcess() noexcept {
    const std::uint64_t t0 = nowNs();
    std::uint32_t n = 0;
    const bool toMic = micLive.load(std::memory_order_acquire);
    pw_stream* mon = monitorLive.load(std::memory_order_acquire);
    if (pw_buffer* b = pw_stream_dequeue_buffer(capture)) {
        spa_data& d = b->buffer->datas[0];
        if (d.data != nullptr && d.chunk != nullptr) {
            const std::uint32_t off = std::min(d.chunk->offset, d.maxsize);
            n = std::min(d.chunk->size, d.maxsize - off) / sizeof(float);
            const float* in = SPA_PTROFF(d.data, off, const float);
            bool overrun = false;
            for (std::uint32_t done = 0; done < n;) {
                const std::uint32_t k = std::min<std::uint32_t>(n - done, kMaxFrames);
                proc->process(in + done, scratch.data(), static_cast<std::int32_t>(k));
                if (toMic) overrun |= micFifo.write(scratch.data(), k) < k;
                if (mon != nullptr) overrun |= monFifo.write(scratch.data(), k) < k;
                done += k;
            }
            if (overrun) bump(fifoOverruns);
        }
        pw_stream_queue_buffer(capture, b);
    }
    if (n == 0) {
        bump(inputMissing);
    } else {
        frames.store(frames.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
        quantum.store(static_cast<std::int32_t>(n), std::memory_order_relaxed);
        captured.store(true, std::memory_order_relaxed);
    }
    if (toMic) pw_stream_trigger_process(mic);
    if (mon != nullptr) pw_stream_trigger_process(mon);
    const std::uint64_t us = (nowNs() - t0) / 1000u;
    raiseTo(longestUs, static_cast<std::int32_t>(std::min<std::uint64_t>(us, 1u << 30)));
}

void PwLiveSession::Impl::outputProcess(pw_stream* stream, SampleFifo& fifo, bool counted) noexcept {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data == nullptr || d.chunk == nullptr) {
        pw_stream_queue_buffer(stream, b);
        return;
    }
    const std::uint32_t room = d.maxsize / sizeof(float);
    std::uint32_t want = b->requested != 0 ? static_cast<std::uint32_t>(b->requested)
                                           : static_cast<std::uint32_t>(quantum.load(std::memory_order_relaxed));
    if (want == 0) want = fifo.size();
    want = std::min(want, room);
    float* out = static_cast<float*>(d.data);
    const std::uint32_t got = fifo.read(out, want);
    if (got < want) {
        std::fill(out + got, out + want, 0.0f);
        if (counted && captured.load(std::memory_order_relaxed)) bump(outputStarved);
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
    if (std::uint32_t r = propU32(info->props, "default.clock.rate"); r != 0) s->rate = static_cast<std::int32_t>(r);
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
    if (id == PW_ID_CORE) {
        s->serverError = std::string(message != nullptr ? message : "error") + " (" + spa_strerror(res) + ")";
        pw_thread_loop_signal(s->loop, false);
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

int onMetadataProperty(void* data, std::uint32_t subject, const char* key, const char*, const char* value) {
    auto* s = static_cast<Impl*>(data);
    if (subject == PW_ID_CORE && key != nullptr && std::strcmp(key, "default.audio.source") == 0)
        s->defaultSource = nameOfDefault(value);
    return 0;
}

const pw_metadata_events kMetadataEvents = [] {
    pw_metadata_events e{};
    e.version = PW_VERSION_METADATA_EVENTS;
    e.property = onMetadataProperty;
    return e;
}();

void onGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t, const spa_dict* props) {
    auto* s = static_cast<Impl*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        Impl::Node n;
        n.name = propOr(props, PW_KEY_NODE_NAME, "");
        n.serial = propOr(props, PW_KEY_OBJECT_SERIAL, "");
        const char* app = propOr(props, PW_KEY_APP_PROCESS_ID, nullptr);
        if (app == nullptr) app = propOr(props, PW_KEY_APP_NAME, nullptr);
        if (app == nullptr) app = propOr(props, PW_KEY_CLIENT_ID, nullptr);
        n.appKey = app != nullptr ? app : "";
        s->nodes[id] = std::move(n);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        s->links[id] = Impl::Link{propU32(props, PW_KEY_LINK_OUTPUT_NODE), propU32(props, PW_KEY_LINK_INPUT_NODE)};
        s->recountLinks();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && s->metadata == nullptr &&
               std::strcmp(propOr(props, PW_KEY_METADATA_NAME, ""), "default") == 0) {
        s->metadata = static_cast<pw_proxy*>(pw_registry_bind(s->registry, id, type, PW_VERSION_METADATA, 0));
        if (s->metadata != nullptr)
            pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(s->metadata), &s->metadataHook, &kMetadataEvents,
                                     s);
    }
}

void onGlobalRemove(void* data, std::uint32_t id) {
    auto* s = static_cast<Impl*>(data);
    s->nodes.erase(id);
    if (s->links.erase(id) != 0) s->recountLinks();
}

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = onGlobal;
    e.global_remove = onGlobalRemove;
    return e;
}();

void onStreamState(Impl* s, pw_stream* stream, pw_stream_state state, const char* error) {
    if (stream != nullptr && stream == s->mic) s->micLive.store(state == PW_STREAM_STATE_STREAMING);
    if (stream != nullptr && stream == s->monitorStream)
        s->monitorLive.store(state == PW_STREAM_STATE_STREAMING ? stream : nullptr);
    if (state == PW_STREAM_STATE_ERROR) {
        s->streamError = error != nullptr ? error : "stream error";
    } else if (stream == s->mic && (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)) {
        std::uint32_t id = pw_stream_get_node_id(stream);
        if (id != SPA_ID_INVALID) s->setMicNode(id);
        s->recountLinks();
    }
    pw_thread_loop_signal(s->loop, false);
}

void onCaptureState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<Impl*>(data);
    onStreamState(s, s->capture, state, error);
}
void onMicState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<Impl*>(data);
    onStreamState(s, s->mic, state, error);
}
void onMonitorState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<Impl*>(data);
    onStreamState(s, s->monitorStream, state, error);
}

void onCaptureProcess(void* data) { static_cast<Impl*>(data)->captureProcess(); }
void onMicProcess(void* data) {
    auto* s = static_cast<Impl*>(data);
    s->outputProcess(s->mic, s->micFifo, true);
}
void onMonitorProcess(void* data) {
    auto* s = static_cast<Impl*>(data);
    // Not monitorStream: the control thread clears that one before it destroys the stream.
    if (pw_stream* st = s->monitorLive.load(std::memory_order_acquire)) s->outputProcess(st, s->monFifo, false);
}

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

// Waits (the loop locked) until done() holds, the server or a stream failed, or the time is up.
template <typename Done> bool waitFor(Impl* s, Done done) {
    timespec until{};
    pw_thread_loop_get_time(s->loop, &until, static_cast<std::int64_t>(kStartTimeoutMs) * SPA_NSEC_PER_MSEC);
    while (!done()) {
        if (!s->serverError.empty() || !s->streamError.empty()) return false;
        if (pw_thread_loop_timed_wait_full(s->loop, &until) == -ETIMEDOUT) return done();
    }
    return true;
}

bool roundTrip(Impl* s, pw_core* core) {
    s->synced = false;
    s->pendingSeq = pw_core_sync(core, PW_ID_CORE, 0);
    return waitFor(s, [s] { return s->synced; });
}

int syncWithData(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void*) { return 0; }

std::once_flag pwInitOnce;

} // namespace

PwLiveSession::PwLiveSession() = default;

PwLiveSession::~PwLiveSession() { stop(); }

bool PwLiveSession::connect(std::string& error) {
    std::call_once(pwInitOnce, [] { pw_init(nullptr, nullptr); });
    loop_ = pw_thread_loop_new("parlomat-live", nullptr);
    if (loop_ == nullptr) {
        error = "cannot make the PipeWire loop";
        return false;
    }
    impl_ = std::make_unique<Impl>(this);
    impl_->loop = loop_;
    // The client-rt configuration: the data thread asks for real-time priority.
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_),
                              pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (context_ == nullptr || pw_thread_loop_start(loop_) != 0) {
        error = "cannot start the PipeWire client";
        disconnect();
        return false;
    }
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, pw_properties_new(PW_KEY_APP_NAME, "Parlomat", nullptr), 0);
    if (core_ == nullptr) {
        int e = errno;
        pw_thread_loop_unlock(loop_);
        error = std::string("no PipeWire server (") + std::strerror(e) + ")";
        disconnect();
        return false;
    }
    pw_core_add_listener(core_, &impl_->coreHook, &kCoreEvents, impl_.get());
    impl_->registry = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(impl_->registry, &impl_->registryHook, &kRegistryEvents, impl_.get());
    // The first round trip brings the globals (and binds the default-node metadata), the second
    // the metadata's values.
    bool ok = roundTrip(impl_.get(), core_) && roundTrip(impl_.get(), core_);
    std::string why = impl_->serverError;
    pw_thread_loop_unlock(loop_);
    if (!ok) {
        error = "the PipeWire server does not answer" + (why.empty() ? std::string() : ": " + why);
        disconnect();
        return false;
    }
    if (impl_->rate <= 0) impl_->rate = 48000;
    return true;
}

void PwLiveSession::disconnect() {
    if (loop_ != nullptr && core_ != nullptr) {
        pw_thread_loop_lock(loop_);
        // The capture first: once it is gone nothing triggers the outputs.
        if (impl_->capture != nullptr) pw_stream_destroy(impl_->capture);
        impl_->capture = nullptr;
        impl_->micLive.store(false);
        impl_->monitorLive.store(nullptr);
        if (impl_->mic != nullptr) pw_stream_destroy(impl_->mic);
        if (impl_->monitorStream != nullptr) pw_stream_destroy(impl_->monitorStream);
        impl_->capture = impl_->mic = impl_->monitorStream = nullptr;
        if (impl_->metadata != nullptr) {
            spa_hook_remove(&impl_->metadataHook);
            pw_proxy_destroy(impl_->metadata);
        }
        if (impl_->registry != nullptr) {
            spa_hook_remove(&impl_->registryHook);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(impl_->registry));
        }
        spa_hook_remove(&impl_->coreHook);
        pw_core_disconnect(core_);
        core_ = nullptr;
        pw_thread_loop_unlock(loop_);
    }
    if (loop_ != nullptr) pw_thread_loop_stop(loop_);
    if (context_ != nullptr) pw_context_destroy(context_);
    if (loop_ != nullptr) pw_thread_loop_destroy(loop_);
    context_ = nullptr;
    loop_ = nullptr;
    micNodeId_.store(0);
    linkedApps_.store(0);
}

pw_stream* PwLiveSession::makeOutput(bool mic, std::string& error) {
    Impl* s = impl_.get();
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", quantum_, s->rate);
    pw_properties* props =
        mic ? pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, "Audio/Source", PW_KEY_NODE_NAME,
                                kNodeName, PW_KEY_NODE_DESCRIPTION, kNodeDescription, PW_KEY_NODE_LATENCY, latency,
                                PW_KEY_NODE_GROUP, group_.c_str(), nullptr)
            : pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
                                "Communication", PW_KEY_NODE_NAME, "parlomat_monitor", PW_KEY_NODE_DESCRIPTION,
                                "Parlomat (hear myself)", PW_KEY_NODE_LATENCY, latency, PW_KEY_NODE_GROUP,
                                group_.c_str(), nullptr);
    pw_stream* st = pw_stream_new(core_, mic ? "Parlomat microphone" : "Parlomat hear myself", props);
    if (st == nullptr) {
        error = "cannot make the output stream";
        return nullptr;
    }
    pw_stream_add_listener(st, mic ? &s->micHook : &s->monitorHook, mic ? &kMicEvents : &kMonitorEvents, s);
    std::uint8_t podBuf[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(podBuf, sizeof podBuf);
    const spa_pod* params[1] = {monoFloatFormat(b, s->rate)};
    auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
                                              PW_STREAM_FLAG_TRIGGER | (mic ? 0 : PW_STREAM_FLAG_AUTOCONNECT));
    if (pw_stream_connect(st, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
        pw_stream_destroy(st);
        error = "cannot connect the output stream";
        return nullptr;
    }
    return st;
}

bool PwLiveSession::start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
                          std::string& error) {
    stop();
    if (processor == nullptr) {
        error = "no voice to run";
        return false;
    }
    if (!connect(error)) return false;
    Impl* s = impl_.get();
    s->proc = processor;
    quantum_ = std::clamp<std::int32_t>(settings.quantum, 16, kMaxFrames);
    group_ = "parlomat-live-" + std::to_string(static_cast<long>(getpid()));

    std::string target = settings.input.empty() ? s->defaultSource : settings.input;
    if (!settings.input.empty()) {
        pw_thread_loop_lock(loop_);
        bool found = std::any_of(s->nodes.begin(), s->nodes.end(), [&](const auto& n) {
            return n.second.name == settings.input || n.second.serial == settings.input;
        });
        pw_thread_loop_unlock(loop_);
        if (!found) {
            error = "no PipeWire node named \"" + settings.input + "\" (pw-cli ls Node lists them)";
            disconnect();
            return false;
        }
    }
    if (!processor->prepare(s->rate, kMaxFrames)) {
        error = "the voice cannot run at " + std::to_string(s->rate) + " Hz";
        disconnect();
        return false;
    }

    pw_thread_loop_lock(loop_);
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", quantum_, s->rate);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Communication",
        PW_KEY_NODE_NAME, "parlomat_capture", PW_KEY_NODE_DESCRIPTION, "Parlomat (live input)", PW_KEY_NODE_LATENCY,
        latency, PW_KEY_NODE_GROUP, group_.c_str(), PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
    if (!target.empty()) pw_properties_set(props, PW_KEY_TARGET_OBJECT, target.c_str());
    s->capture = pw_stream_new(core_, "Parlomat capture", props);
    bool ok = s->capture != nullptr;
    if (ok) {
        pw_stream_add_listener(s->capture, &s->captureHook, &kCaptureEvents, s);
        std::uint8_t podBuf[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(podBuf, sizeof podBuf);
        const spa_pod* params[1] = {monoFloatFormat(b, s->rate)};
        auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                  PW_STREAM_FLAG_RT_PROCESS);
        ok = pw_stream_connect(s->capture, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) >= 0;
        if (!ok) error = "cannot connect the capture stream";
    } else {
        error = "cannot make the capture stream";
    }
    if (ok) ok = (s->mic = makeOutput(true, error)) != nullptr;
    if (ok && monitorWanted_) {
        s->monitorStream = makeOutput(false, error);
        ok = s->monitorStream != nullptr;
    }
    if (ok) {
        ok = waitFor(s, [this] { return micNodeId_.load() != 0; });
        if (!ok) error = s->streamError.empty() ? "the microphone did not appear" : s->streamError;
    }
    pw_thread_loop_unlock(loop_);
    if (!ok) {
        disconnect();
        impl_.reset();
        return false;
    }
    return true;
}

void PwLiveSession::stop() {
    if (impl_ == nullptr) return;
    if (core_ != nullptr) {
        last_ = counters();
        disconnect();
    }
    impl_.reset();
}

bool PwLiveSession::setMonitor(bool on) {
    monitorWanted_ = on;
    if (!running()) return true;
    Impl* s = impl_.get();
    bool ok = true;
    pw_thread_loop_lock(loop_);
    if (on && s->monitorStream == nullptr) {
        s->monFifo.clear(); // no producer or consumer exists now
        std::string error;
        s->monitorStream = makeOutput(false, error);
        ok = s->monitorStream != nullptr;
    } else if (!on && s->monitorStream != nullptr) {
        pw_stream* going = s->monitorStream;
        s->monitorStream = nullptr; // its state changes from now on leave monitorLive alone
        s->monitorLive.store(nullptr, std::memory_order_release);
        // Once the data thread has run this, no capture callback still holds the stream.
        pw_data_loop_invoke(pw_context_get_data_loop(context_), syncWithData, SPA_ID_INVALID, nullptr, 0, true,
                            nullptr);
        pw_stream_destroy(going);
    }
    pw_thread_loop_unlock(loop_);
    if (!ok) monitorWanted_ = false;
    return ok;
}

Osp::Core::LiveCounters PwLiveSession::counters() const {
    if (impl_ == nullptr || core_ == nullptr) return last_;
    const Impl* s = impl_.get();
    Osp::Core::LiveCounters c;
    c.inputMissing = s->inputMissing.load();
    c.outputStarved = s->outputStarved.load();
    c.fifoOverruns = s->fifoOverruns.load();
    c.frames = s->frames.load();
    c.longestCallbackUs = s->longestUs.load();
    c.rate = s->rate;
    c.quantum = s->quantum.load();
    c.bufferedFrames = s->buffered.load();
    return c;
}

} // namespace Osp::Pipewire
