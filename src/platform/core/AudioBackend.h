#pragma once
// The contract between the platform's media classes (Osp::Media::AudioIn, Osp::Media::Player) and
// a sound system. A backend opens capture and playback streams of signed 16-bit little-endian PCM
// in the format asked for, converting from and to whatever the device really does. Streams call
// back on the backend's own thread; the media classes hand everything on to the application
// thread through Osp::App::CallbackQueue.
//
// Backends: the SDL2 one (sdl/SdlAudioBackend.h) and a scripted one for tests
// (testhost/FakeAudioBackend.h). With none installed every open fails, as without a sound device.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Osp::Core {

struct AudioFormat {
    std::int32_t sampleRate = 16000;
    std::int32_t channels = 1; // interleaved, signed 16-bit little-endian
    std::int32_t bytesPerFrame() const { return 2 * channels; }
};

// A stream is created stopped. After its destructor returns, none of its callbacks runs any more.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Starts or resumes the flow; false when the device refuses.
    virtual bool start() = 0;
    // Pauses the flow; when it returns, no callback is running.
    virtual void stop() = 0;
};

// What a playback stream plays. Both operations are called on the backend's thread.
class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Fills out with up to bytes bytes and returns how many; fewer than asked means the clip has
    // ended (the backend plays silence after it).
    virtual std::size_t read(std::uint8_t* out, std::size_t bytes) = 0;
    // Called once per start, after the end of the clip has actually been played out by the device.
    virtual void drained() = 0;
};

class AudioBackend {
public:
    // Receives captured bytes on the backend's thread.
    using CaptureSink = std::function<void(const std::uint8_t* data, std::size_t bytes)>;

    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Null when there is no capture device or it cannot deliver the format.
    virtual std::unique_ptr<AudioStream> openCapture(const AudioFormat& format, CaptureSink sink) = 0;
    // Null when there is no playback device or it cannot take the format.
    virtual std::unique_ptr<AudioStream> openPlayback(const AudioFormat& format,
                                                      std::shared_ptr<PlaybackSource> source) = 0;

    // The backend the media classes use; not owned (null: none). Installed by the host (or a test)
    // before any media object is made, removed after the last is gone.
    static void install(AudioBackend* backend);
    static AudioBackend* current();
};

} // namespace Osp::Core
