#include "Osp/Media/AudioIn.h"

#include <deque>
#include <mutex>
#include <vector>

#include "Osp/App/CallbackQueue.h"
#include "core/AudioBackend.h"

namespace Osp::Media {

using namespace Osp::Base;

namespace {

// At most this many captured bytes wait for the application thread; more is dropped. Ten seconds
// of 16 kHz mono: the application thread would have to stall for that long.
constexpr std::size_t kMaxWaitingBytes = 320000;

} // namespace

// Bytes on their way from the capture thread to the application thread.
struct CaptureFifo {
    std::mutex mutex;
    std::vector<std::uint8_t> bytes;
    bool accepting = false;
    bool pumpPosted = false;
    std::int64_t dropped = 0;
    std::weak_ptr<AudioIn::Impl> owner;
};

struct AudioIn::Impl {
    IAudioInEventListener* listener = nullptr;
    AudioInState state = AUDIOIN_STATE_INITIALIZED;
    std::unique_ptr<Osp::Core::AudioStream> stream;
    std::deque<ByteBuffer*> queue;
    std::shared_ptr<CaptureFifo> fifo = std::make_shared<CaptureFifo>();
    std::int64_t droppedHere = 0;

    void setAccepting(bool on) {
        std::lock_guard<std::mutex> lock(fifo->mutex);
        fifo->accepting = on;
        fifo->bytes.clear();
        // A pump dropped unrun (a cleared callback queue) must not block the next ones; an extra
        // pump finds nothing to do.
        if (on) fifo->pumpPosted = false;
    }

    void closeStream() {
        setAccepting(false);
        stream.reset(); // no capture callback runs after this
    }

    // Application thread: moves the waiting bytes into the queued buffers and hands back each one
    // that is full.
    void pump(const std::shared_ptr<Impl>& self) { fill(self, takeWaiting(false), AUDIOIN_STATE_RECORDING); }

    // The bytes waiting for the application thread; with last, the capture side takes no more.
    std::vector<std::uint8_t> takeWaiting(bool last) {
        std::vector<std::uint8_t> data;
        std::lock_guard<std::mutex> lock(fifo->mutex);
        data.swap(fifo->bytes);
        if (last)
            fifo->accepting = false;
        else
            fifo->pumpPosted = false;
        return data;
    }

    // Moves data into the queued buffers while the recorder stays in state `in`, handing back each
    // buffer that is full. The listener may stop, re-queue or release anything meanwhile; self
    // keeps this alive while it runs.
    void fill(const std::shared_ptr<Impl>& self, const std::vector<std::uint8_t>& data, AudioInState in) {
        (void)self;
        std::size_t at = 0;
        while (at < data.size()) {
            if (state != in) return;
            if (queue.empty()) {
                droppedHere += static_cast<std::int64_t>(data.size() - at);
                return;
            }
            ByteBuffer* buf = queue.front();
            std::int32_t room = buf->GetCapacity() - buf->GetPosition();
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(room), data.size() - at);
            buf->SetLimit(buf->GetCapacity());
            buf->SetArray(data.data(), static_cast<std::int32_t>(at), static_cast<std::int32_t>(n));
            at += n;
            if (buf->GetPosition() == buf->GetCapacity()) handBack();
        }
    }

    // Hands the first queued buffer back with its limit at the captured bytes.
    void handBack() {
        ByteBuffer* buf = queue.front();
        queue.pop_front();
        buf->SetLimit(buf->GetPosition());
        if (listener) listener->OnAudioInBufferIsFilled(buf);
    }

    // At a stop: the sound still waiting for the application thread goes into the buffers, and the
    // buffer in progress comes back with what it holds, so that a recording keeps its last words.
    void drain(const std::shared_ptr<Impl>& self) {
        fill(self, takeWaiting(true), AUDIOIN_STATE_STOPPED);
        if (state == AUDIOIN_STATE_STOPPED && !queue.empty() && queue.front()->GetPosition() > 0) handBack();
    }
};

AudioIn::AudioIn() : impl_(std::make_shared<Impl>()) { impl_->fifo->owner = impl_; }

AudioIn::~AudioIn() {
    impl_->closeStream();
    impl_->listener = nullptr;
    impl_->queue.clear();
    impl_->state = AUDIOIN_STATE_UNPREPARED;
}

result AudioIn::Construct(const IAudioInEventListener& listener) {
    if (impl_->listener) return E_INVALID_STATE;
    impl_->listener = const_cast<IAudioInEventListener*>(&listener);
    return E_SUCCESS;
}

result AudioIn::Prepare(AudioInputDevice device, AudioSampleType sampleType, AudioChannelType channelType,
                        int sampleRate) {
    Impl& m = *impl_;
    if (!m.listener) return E_INVALID_STATE;
    if (m.state != AUDIOIN_STATE_INITIALIZED && m.state != AUDIOIN_STATE_UNPREPARED) return E_INVALID_STATE;
    if (device != AUDIO_INPUT_DEVICE_MIC || sampleType != AUDIO_TYPE_PCM_S16_LE ||
        (channelType != AUDIO_CHANNEL_TYPE_MONO && channelType != AUDIO_CHANNEL_TYPE_STEREO) || sampleRate < 8000 ||
        sampleRate > 48000)
        return E_INVALID_ARG;
    Osp::Core::AudioBackend* backend = Osp::Core::AudioBackend::current();
    if (!backend) return E_DEVICE_UNAVAILABLE;
    Osp::Core::AudioFormat format;
    format.sampleRate = sampleRate;
    format.channels = channelType == AUDIO_CHANNEL_TYPE_STEREO ? 2 : 1;
    std::shared_ptr<CaptureFifo> fifo = m.fifo;
    auto sink = [fifo](const std::uint8_t* data, std::size_t bytes) {
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(fifo->mutex);
            if (!fifo->accepting) return;
            std::size_t take = std::min(bytes, kMaxWaitingBytes - std::min(kMaxWaitingBytes, fifo->bytes.size()));
            fifo->bytes.insert(fifo->bytes.end(), data, data + take);
            fifo->dropped += static_cast<std::int64_t>(bytes - take);
            if (!fifo->pumpPosted && !fifo->bytes.empty()) fifo->pumpPosted = post = true;
        }
        if (post) {
            std::weak_ptr<AudioIn::Impl> owner = fifo->owner;
            Osp::App::CallbackQueue::post([owner] {
                if (auto self = owner.lock()) self->pump(self);
            });
        }
    };
    m.stream = backend->openCapture(format, sink);
    if (!m.stream) return E_DEVICE_UNAVAILABLE;
    {
        std::lock_guard<std::mutex> lock(m.fifo->mutex);
        m.fifo->dropped = 0;
    }
    m.droppedHere = 0;
    m.state = AUDIOIN_STATE_PREPARED;
    return E_SUCCESS;
}

result AudioIn::AddBuffer(const ByteBuffer* buffer) {
    Impl& m = *impl_;
    if (!buffer || buffer->GetCapacity() <= 0) return E_INVALID_ARG;
    if (m.state != AUDIOIN_STATE_PREPARED && m.state != AUDIOIN_STATE_RECORDING && m.state != AUDIOIN_STATE_STOPPED)
        return E_INVALID_STATE;
    auto* b = const_cast<ByteBuffer*>(buffer);
    for (ByteBuffer* q : m.queue)
        if (q == b) return E_INVALID_ARG; // already queued
    b->Clear();
    m.queue.push_back(b);
    return E_SUCCESS;
}

result AudioIn::Start() {
    Impl& m = *impl_;
    if (m.state != AUDIOIN_STATE_PREPARED && m.state != AUDIOIN_STATE_STOPPED) return E_INVALID_STATE;
    m.setAccepting(true);
    if (!m.stream->start()) {
        m.setAccepting(false);
        return E_DEVICE_UNAVAILABLE;
    }
    m.state = AUDIOIN_STATE_RECORDING;
    return E_SUCCESS;
}

result AudioIn::Stop() {
    Impl& m = *impl_;
    if (m.state != AUDIOIN_STATE_RECORDING) return E_INVALID_STATE;
    std::shared_ptr<Impl> self = impl_;
    m.stream->stop(); // no capture callback runs after this
    m.state = AUDIOIN_STATE_STOPPED;
    m.drain(self);
    return E_SUCCESS;
}

result AudioIn::Reset() {
    Impl& m = *impl_;
    if (m.state != AUDIOIN_STATE_RECORDING && m.state != AUDIOIN_STATE_STOPPED && m.state != AUDIOIN_STATE_PREPARED)
        return E_INVALID_STATE;
    m.stream->stop();
    m.setAccepting(false);
    m.queue.clear();
    m.state = AUDIOIN_STATE_STOPPED;
    return E_SUCCESS;
}

result AudioIn::Unprepare() {
    Impl& m = *impl_;
    if (m.state != AUDIOIN_STATE_PREPARED && m.state != AUDIOIN_STATE_RECORDING && m.state != AUDIOIN_STATE_STOPPED)
        return E_INVALID_STATE;
    m.closeStream();
    m.queue.clear();
    m.state = AUDIOIN_STATE_UNPREPARED;
    return E_SUCCESS;
}

AudioInState AudioIn::GetState() const { return impl_->state; }

std::int64_t AudioIn::GetDroppedBytes() const {
    std::lock_guard<std::mutex> lock(impl_->fifo->mutex);
    return impl_->fifo->dropped + impl_->droppedHere;
}

} // namespace Osp::Media
