/*
 * Plays one WAV clip held wholly in memory. OpenFile parses the file and gives its samples to a
 * ClipSource, from which the audio stream pulls bytes through read; Play, Pause and Stop steer
 * that stream and the state in Player::Impl. Impl's fields are not atomic, so they belong to the
 * application thread; the playback thread shares just the atomics of ClipSource. When the clip
 * runs dry, drained posts a task that leads to endOfClip and the listener. Construct must come
 * first, then OpenFile, then Play.
 */
#include "Osp/Media/Player.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Osp/App/CallbackQueue.h"
#include "Osp/Io/File.h"
#include "core/AudioBackend.h"

namespace Osp::Media {

using namespace Osp::Base;

namespace {

// Larger files are refused rather than read into memory.
constexpr std::int32_t kMaxFileBytes = 64 * 1024 * 1024;

// The top byte is widened before its shift, since 0x80 or more shifted by 24 does not fit an int.
// The bytes 40 1F 00 00 give 0x1F40, that is 8000.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Use it only after readWav returned E_SUCCESS: format may already be filled in when a later chunk
// makes the read fail.
struct Clip {
    Osp::Core::AudioFormat format;
    std::vector<std::uint8_t> pcm;
};

// Reads a RIFF WAVE file: the "fmt " chunk must describe 16-bit PCM with one or two channels; the
// "data" chunk is cut to the bytes present and to whole frames.
result readWav(const String& path, Clip& clip) {
    Osp::Io::File f;
    if (!f.Construct(path, "rb")) return E_FILE_NOT_FOUND;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        std::int32_t n = f.Read(chunk, sizeof chunk);
        if (n < 0) return E_FILE_NOT_FOUND;
        if (n == 0) break;
        // Tested before the append, so bytes never grows past the limit.
        if (bytes.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxFileBytes))
            return E_UNSUPPORTED_FORMAT;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return E_UNSUPPORTED_FORMAT;
    bool haveFmt = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* h = bytes.data() + at;
        // The size comes from the file and may exceed what is there, so each use below is checked
        // against avail.
        std::size_t size = le32(h + 4);
        std::size_t body = at + 8;
        std::size_t avail = bytes.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return E_UNSUPPORTED_FORMAT;
            const std::uint8_t* p = bytes.data() + body;
            std::uint32_t tag = le16(p), channels = le16(p + 2), rate = le32(p + 4), bits = le16(p + 14);
            // Tag 0xFFFE is the extensible form of the header: the real format code then sits 24
            // bytes into the chunk body, which is why 40 bytes must be present.
            bool pcm = tag == 1 || (tag == 0xFFFE && size >= 40 && avail >= 40 && le16(p + 24) == 1);
            if (!pcm || bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 192000)
                return E_UNSUPPORTED_FORMAT;
            clip.format.channels = static_cast<std::int32_t>(channels);
            clip.format.sampleRate = static_cast<std::int32_t>(rate);
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            // The frame size needed for the cut below is known only once "fmt " has been read.
            if (!haveFmt) return E_UNSUPPORTED_FORMAT;
            std::size_t n = std::min(size, avail);
            // With 4-byte stereo frames, 1003 bytes are cut to 1000. An empty data chunk still
            // succeeds, with no samples.
            n -= n % static_cast<std::size_t>(clip.format.bytesPerFrame());
            clip.pcm.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                            bytes.begin() + static_cast<std::ptrdiff_t>(body + n));
            return E_SUCCESS;
        }
        if (size > avail) break;
        // Chunks are padded to an even length: one of 5 bytes with its body at 20 puts the next
        // header at 26.
        at = body + size + (size & 1);
    }
    return E_UNSUPPORTED_FORMAT;
}

} // namespace

// The clip as the playback thread reads it: the samples never change while a stream exists, the
// read position and the gain are atomic.
class ClipSource : public Osp::Core::PlaybackSource {
public:
    ClipSource(std::vector<std::uint8_t> pcm, std::weak_ptr<Player::Impl> owner)
        : pcm_(std::move(pcm)), owner_(std::move(owner)) {}

    std::size_t read(std::uint8_t* out, std::size_t bytes) override;
    void drained() override;

    void rewind() { pos_.store(0); }
    void setVolume(int v) { volume_.store(v); }
    void setGeneration(std::uint32_t g) { generation_.store(g); }

private:
    const std::vector<std::uint8_t> pcm_;
    // Weak, because Impl owns this source: a shared pointer back would keep both alive for good.
    std::weak_ptr<Player::Impl> owner_;
    // Byte offset into pcm_ of the next sample to hand out.
    std::atomic<std::size_t> pos_{0};
    std::atomic<int> volume_{100};
    std::atomic<std::uint32_t> generation_{0};
};

struct Player::Impl {
    IPlayerEventListener* listener = nullptr;
    PlayerState state = PLAYER_STATE_INITIALIZED;
    int volume = 100;
    std::int32_t durationMs = 0;
    std::shared_ptr<ClipSource> source;
    std::unique_ptr<Osp::Core::AudioStream> stream;
    // Counts the starts of the stream, so that an end reported for an earlier start is ignored.
    std::uint32_t generation = 0;

    void closeStream() {
        // The stream goes first because its callbacks read from the source.
        stream.reset(); // no playback callback runs after this
        source.reset();
        durationMs = 0;
    }

    void endOfClip(std::uint32_t gen) {
        // If the clip ends in start 1 and the application calls Stop and Play before the task
        // runs, generation is 2 and the old end is dropped. After a Pause or Close the state alone
        // rejects it.
        if (state != PLAYER_STATE_PLAYING || gen != generation) return;
        stream->stop();
        state = PLAYER_STATE_ENDOFCLIP;
        // Called last, with the state already set, so the listener may call Play or Close from
        // inside the callback.
        if (listener) listener->OnPlayerEndOfClip();
    }
};

std::size_t ClipSource::read(std::uint8_t* out, std::size_t bytes) {
    std::size_t pos = pos_.load();
    // Near the end fewer bytes than asked for are returned, and 0 once the clip is used up; the
    // rest of out is left untouched.
    std::size_t n = std::min(bytes, pcm_.size() - std::min(pos, pcm_.size()));
    n -= n % 2;
    int vol = volume_.load();
    for (std::size_t i = 0; i < n; i += 2) {
        auto s = static_cast<std::int16_t>(pcm_[pos + i] | (pcm_[pos + i + 1] << 8));
        // At volume 50 a sample of -1000 becomes -500. The product is formed in 32 bits, as -32768
        // * 99 would not fit in 16.
        std::int32_t v = vol >= 100 ? s : static_cast<std::int32_t>(s) * vol / 100;
        auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        out[i] = static_cast<std::uint8_t>(u & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    pos_.store(pos + n);
    return n;
}

void ClipSource::drained() {
    std::weak_ptr<Player::Impl> owner = owner_;
    // Taken now, not when the task runs: by then a new start may have changed it.
    std::uint32_t gen = generation_.load();
    Osp::App::CallbackQueue::post([owner, gen] {
        // The player may be gone before the task runs; lock then yields null and nothing is
        // called.
        if (auto self = owner.lock()) self->endOfClip(gen);
    });
}

Player::Player() : impl_(std::make_shared<Impl>()) {}

Player::~Player() {
    impl_->closeStream();
    // A task that is running right now can keep Impl alive beyond the player; without a listener
    // it has nobody left to call.
    impl_->listener = nullptr;
    impl_->state = PLAYER_STATE_CLOSED;
}

result Player::Construct(const IPlayerEventListener& listener, const void* videoBuffer) {
    if (videoBuffer) return E_UNSUPPORTED_OPERATION;
    if (impl_->listener) return E_INVALID_STATE;
    // Only the address is kept, so the listener must outlive the player. The cast is needed
    // because the callbacks are not const.
    impl_->listener = const_cast<IPlayerEventListener*>(&listener);
    return E_SUCCESS;
}

result Player::OpenFile(const String& path, bool isAsync) {
    Impl& m = *impl_;
    if (!m.listener) return E_INVALID_STATE;
    // An open clip must be closed first. These early returns post no OnPlayerOpened, even with
    // isAsync.
    if (m.state != PLAYER_STATE_INITIALIZED && m.state != PLAYER_STATE_CLOSED) return E_INVALID_STATE;
    Clip clip;
    result r = readWav(path, clip);
    if (r == E_SUCCESS) {
        std::int64_t frames = static_cast<std::int64_t>(clip.pcm.size()) / clip.format.bytesPerFrame();
        auto source = std::make_shared<ClipSource>(std::move(clip.pcm), impl_);
        // Set before the device is opened, so that the first samples already have the right gain.
        source->setVolume(m.volume);
        Osp::Core::AudioBackend* backend = Osp::Core::AudioBackend::current();
        std::unique_ptr<Osp::Core::AudioStream> stream = backend ? backend->openPlayback(clip.format, source) : nullptr;
        if (!stream) {
            r = E_DEVICE_UNAVAILABLE;
        } else {
            // The player changes only here, once everything has succeeded; after a failure the
            // state is as before and OpenFile can be tried again.
            m.source = source;
            m.stream = std::move(stream);
            // 12000 frames at 8000 Hz give 1500 ms. frames is 64 bits wide because a large clip
            // times 1000 exceeds 32 bits.
            m.durationMs = static_cast<std::int32_t>(frames * 1000 / clip.format.sampleRate);
            m.state = PLAYER_STATE_OPENED;
        }
    }
    // The file has been read by now in either mode; isAsync only adds the queued notification.
    if (isAsync) {
        std::weak_ptr<Impl> owner = impl_;
        Osp::App::CallbackQueue::post([owner, r] {
            if (auto self = owner.lock())
                if (self->listener) self->listener->OnPlayerOpened(static_cast<unsigned long>(r));
        });
    }
    return r;
}

result Player::Play() {
    Impl& m = *impl_;
    switch (m.state) {
    case PLAYER_STATE_STOPPED:
    // A paused clip skips the rewind and goes on where read stopped.
    case PLAYER_STATE_ENDOFCLIP: m.source->rewind(); [[fallthrough]];
    case PLAYER_STATE_OPENED:
    case PLAYER_STATE_PAUSED: break;
    default: return E_INVALID_STATE;
    }
    m.generation++;
    // Set before the start, so that even a very short clip reports its end with the new number.
    m.source->setGeneration(m.generation);
    if (!m.stream->start()) return E_DEVICE_UNAVAILABLE;
    m.state = PLAYER_STATE_PLAYING;
    return E_SUCCESS;
}

result Player::Pause() {
    Impl& m = *impl_;
    if (m.state != PLAYER_STATE_PLAYING) return E_INVALID_STATE;
    m.stream->stop();
    m.state = PLAYER_STATE_PAUSED;
    return E_SUCCESS;
}

result Player::Stop() {
    Impl& m = *impl_;
    if (m.state != PLAYER_STATE_PLAYING && m.state != PLAYER_STATE_PAUSED) return E_INVALID_STATE;
    m.stream->stop();
    // After the stop, because a read still running would store its own position over the 0.
    m.source->rewind();
    m.state = PLAYER_STATE_STOPPED;
    return E_SUCCESS;
}

result Player::Close() {
    Impl& m = *impl_;
    if (m.state == PLAYER_STATE_INITIALIZED || m.state == PLAYER_STATE_CLOSED) return E_INVALID_STATE;
    m.closeStream();
    m.state = PLAYER_STATE_CLOSED;
    return E_SUCCESS;
}

result Player::SetVolume(int volume) {
    if (volume < 0 || volume > 100) return E_OUT_OF_RANGE;
    // Kept here as well as in the source, so that a clip opened later starts with it.
    impl_->volume = volume;
    if (impl_->source) impl_->source->setVolume(volume);
    return E_SUCCESS;
}

int Player::GetVolume() const { return impl_->volume; }

PlayerState Player::GetState() const { return impl_->state; }

std::int32_t Player::GetDuration() const { return impl_->durationMs; }

} // namespace Osp::Media
