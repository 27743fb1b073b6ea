/*
 * Stands in for a sound device by letting the caller move the bytes: feedCapture() hands data to
 * the sink of the open capture stream, and pullPlayback() reads from the source of the open
 * playback stream. Whoever opens a stream owns it, while the backend keeps a bare pointer to the
 * latest one of each kind. One mutex in the backend guards those pointers and the streams' flags,
 * so the backend must outlive its streams.
 */
#include "testhost/FakeAudioBackend.h"

namespace Osp::Testhost {

using Osp::Core::AudioFormat;
using Osp::Core::AudioStream;
using Osp::Core::PlaybackSource;

class FakeAudioBackend::Capture : public AudioStream {
public:
    Capture(FakeAudioBackend* owner, CaptureSink sink) : owner_(owner), sink_(std::move(sink)) {}
    ~Capture() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        // Opening another capture replaces capture_ while the older stream may still exist. The
        // check keeps the older one's destructor from unregistering the newer one.
        if (owner_->capture_ == this) owner_->capture_ = nullptr;
    }
    bool start() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->startFails) return false;
        running = true;
        return true;
    }
    void stop() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        running = false;
    }
    FakeAudioBackend* owner_;
    CaptureSink sink_;
    bool running = false;
};

class FakeAudioBackend::Playback : public AudioStream {
public:
    Playback(FakeAudioBackend* owner, std::shared_ptr<PlaybackSource> source)
        : owner_(owner), source_(std::move(source)) {}
    ~Playback() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->playback_ == this) owner_->playback_ = nullptr;
    }
    bool start() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->startFails) return false;
        running = true;
        // A restart begins a new drain cycle: the source is read again and drained() can be called
        // once more.
        ended = false;
        silentPulls = 0;
        reported = false;
        return true;
    }
    void stop() override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        running = false;
    }
    FakeAudioBackend* owner_;
    std::shared_ptr<PlaybackSource> source_;
    bool running = false, ended = false, reported = false;
    int silentPulls = 0;
};

FakeAudioBackend::~FakeAudioBackend() = default;

std::unique_ptr<AudioStream> FakeAudioBackend::openCapture(const AudioFormat& format, CaptureSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasCaptureDevice) return nullptr;
    lastCapture_ = format;
    auto c = std::make_unique<Capture>(this, std::move(sink));
    capture_ = c.get();
    return c;
}

std::unique_ptr<AudioStream> FakeAudioBackend::openPlayback(const AudioFormat& format,
                                                            std::shared_ptr<PlaybackSource> source) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasPlaybackDevice) return nullptr;
    lastPlayback_ = format;
    auto p = std::make_unique<Playback>(this, std::move(source));
    playback_ = p.get();
    return p;
}

bool FakeAudioBackend::feedCapture(const void* data, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capture_ || !capture_->running) return false;
    // The sink runs with mutex_ held, and std::mutex is not recursive, so on this thread it must
    // not call back into the backend or start, stop or destroy one of its streams.
    capture_->sink_(static_cast<const std::uint8_t*>(data), bytes);
    return true;
}

std::vector<std::uint8_t> FakeAudioBackend::pullPlayback(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playback_ || !playback_->running) return {};
    Playback& p = *playback_;
    std::vector<std::uint8_t> out(bytes, 0);
    // With drainPulls at 2, a pull of 100 bytes for which the source gives 60 returns those plus
    // 40 zeros and sets ended, without counting as silent. The next pull counts 1, and the one
    // after counts 2 and calls drained(), still under the lock.
    if (!p.ended) {
        std::size_t n = p.source_->read(out.data(), bytes);
        if (n < bytes) p.ended = true;
    } else if (!p.reported && ++p.silentPulls >= drainPulls) {
        p.reported = true;
        p.source_->drained();
    }
    return out;
}

bool FakeAudioBackend::captureOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return capture_ != nullptr;
}
bool FakeAudioBackend::captureRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return capture_ && capture_->running;
}
bool FakeAudioBackend::playbackOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playback_ != nullptr;
}
bool FakeAudioBackend::playbackRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playback_ && playback_->running;
}
AudioFormat FakeAudioBackend::lastCaptureFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastCapture_;
}
AudioFormat FakeAudioBackend::lastPlaybackFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastPlayback_;
}

} // namespace Osp::Testhost
