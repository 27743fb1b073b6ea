/*
 * Plays and records 16-bit audio through SDL devices. The backend starts SDL's audio subsystem and
 * opens streams on the chosen devices; SDL then calls each stream from its audio thread, where
 * capture hands the bytes to a sink and playback pulls them from a source. A stream opens paused
 * and moves data only after start(). Streams are to be destroyed before the backend, whose
 * destructor gives up the subsystem.
 */
#include "sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace Osp::Sdl {

using Osp::Core::AudioFormat;
using Osp::Core::AudioStream;
using Osp::Core::PlaybackSource;

namespace {

// Device buffer of 64 to 128 ms: short enough for a prompt end of clip, long enough not to
// starve on a busy desktop.
Uint16 bufferFrames(int rate) {
    // Doubles until the buffer lasts at least a sixteenth of a second, within 256 to 8192 frames:
    // 48000 Hz passes 2048 (32768 < 48000) and stops at 4096, about 85 ms.
    Uint16 frames = 256;
    while (frames < 8192 && frames * 16 < rate) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// Owns one SDL device and routes its callback to the virtual onAudio(). A dev_ of 0 means no
// device is open, and start() and stop() then do nothing.
class SdlStream : public AudioStream {
public:
    ~SdlStream() override { closeDevice(); }
    bool start() override {
        if (!dev_) return false;
        // The lock keeps the callback out while onStart() resets the state it uses, which matters
        // when start() is called on a stream already running.
        SDL_LockAudioDevice(dev_);
        onStart();
        SDL_UnlockAudioDevice(dev_);
        SDL_PauseAudioDevice(dev_, 0);
        return SDL_GetAudioDeviceStatus(dev_) != SDL_AUDIO_STOPPED;
    }
    void stop() override {
        if (!dev_) return;
        SDL_PauseAudioDevice(dev_, 1);
        // Pausing takes the device lock, so no callback is running any more.
        SDL_LockAudioDevice(dev_);
        SDL_UnlockAudioDevice(dev_);
    }
    bool open(const AudioFormat& f, bool capture, const std::string& device) {
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = f.sampleRate;
        // The sample format is fixed at signed 16-bit little-endian; only the rate and channel
        // count come from the caller.
        want.format = AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(f.channels);
        want.samples = bufferFrames(f.sampleRate);
        want.callback = &SdlStream::callback;
        want.userdata = this;
        SDL_AudioSpec have;
        // No allowed changes: SDL converts between this format and the device's.
        dev_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), capture ? 1 : 0, &want, &have, 0);
        return dev_ != 0;
    }

protected:
    // Waits for a running callback; none follows. Each derived class calls it first in its
    // destructor, while the callback's object is still whole.
    void closeDevice() {
        if (dev_) SDL_CloseAudioDevice(dev_);
        // Zeroed so that the base destructor's second call, after the derived class has already
        // closed the device, does nothing.
        dev_ = 0;
    }
    // Runs with the device locked, before playback or capture resumes, so an override may reset
    // what onAudio() uses.
    virtual void onStart() {}
    virtual void onAudio(Uint8* stream, int len) = 0;

private:
    // SDL takes a plain function pointer, so the object travels as userdata; its address must stay
    // the same while the device is open.
    static void SDLCALL callback(void* self, Uint8* stream, int len) {
        static_cast<SdlStream*>(self)->onAudio(stream, len);
    }
    SDL_AudioDeviceID dev_ = 0;
};

class SdlCapture : public SdlStream {
public:
    explicit SdlCapture(Osp::Core::AudioBackend::CaptureSink sink) : sink_(std::move(sink)) {}
    ~SdlCapture() override { closeDevice(); }

protected:
    void onAudio(Uint8* stream, int len) override {
        if (len > 0) sink_(stream, static_cast<std::size_t>(len));
    }

private:
    Osp::Core::AudioBackend::CaptureSink sink_;
};

class SdlPlayback : public SdlStream {
public:
    explicit SdlPlayback(std::shared_ptr<PlaybackSource> source) : source_(std::move(source)) {}
    ~SdlPlayback() override { closeDevice(); }

protected:
    // Lets a stream be started again after its source ran out: reading resumes and the end can be
    // reported once more.
    void onStart() override {
        ended_ = false;
        reported_ = false;
        silentCallbacks_ = 0;
    }
    void onAudio(Uint8* stream, int len) override {
        std::size_t want = static_cast<std::size_t>(len);
        std::size_t got = 0;
        if (!ended_) {
            got = source_->read(stream, want);
            // One short read marks the end for good, until the next start(): the source is not
            // asked again even if it gets more data later.
            if (got < want) ended_ = true;
        } else if (!reported_ && ++silentCallbacks_ >= SdlAudioBackend::kDrainCallbacks) {
            reported_ = true;
            source_->drained();
        }
        // The rest of the buffer must be filled, as SDL plays all of it: 1000 bytes read of 4096
        // leave 3096 to set to zero, which is silence in this format.
        if (got < want) std::memset(stream + got, 0, want - got);
    }

private:
    std::shared_ptr<PlaybackSource> source_;
    bool ended_ = false, reported_ = false;
    int silentCallbacks_ = 0;
};

} // namespace

SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(Naming{}) {}

SdlAudioBackend::SdlAudioBackend(const Naming& naming) {
    // The hints are set before the subsystem starts, so they are in place when the driver and its
    // devices read them; an empty name leaves SDL's own choice.
    if (!naming.appName.empty()) {
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, naming.appName.c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, naming.appName.c_str());
    }
    if (!naming.role.empty()) SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, naming.role.c_str());
    // A failure is only remembered: name() then gives "none", the device list is empty and both
    // open calls return null.
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlAudioBackend::name() const {
    const char* driver = ok_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver ? driver : "none";
}

std::vector<std::string> SdlAudioBackend::deviceNames(bool capture) const {
    std::vector<std::string> names;
    // SDL may return -1 when it cannot tell the number; the loop then runs no times and the list
    // stays empty.
    int n = ok_ ? SDL_GetNumAudioDevices(capture ? 1 : 0) : 0;
    for (int i = 0; i < n; i++) {
        const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
        if (name) names.emplace_back(name);
    }
    return names;
}

// Takes effect at the next open; streams already open keep their device. An empty name selects the
// system's default.
void SdlAudioBackend::setDevices(const std::string& capture, const std::string& playback) {
    captureDevice_ = capture;
    playbackDevice_ = playback;
}

std::unique_ptr<AudioStream> SdlAudioBackend::openCapture(const AudioFormat& format, CaptureSink sink) {
    if (!ok_ || !sink) return nullptr;
    auto s = std::make_unique<SdlCapture>(std::move(sink));
    if (!s->open(format, true, captureDevice_)) return nullptr;
    return s;
}

std::unique_ptr<AudioStream> SdlAudioBackend::openPlayback(const AudioFormat& format,
                                                           std::shared_ptr<PlaybackSource> source) {
    if (!ok_ || !source) return nullptr;
    // The stream shares ownership of the source, so it outlives every callback that reads from it,
    // even if the caller lets go first.
    auto s = std::make_unique<SdlPlayback>(std::move(source));
    if (!s->open(format, false, playbackDevice_)) return nullptr;
    return s;
}

} // namespace Osp::Sdl
