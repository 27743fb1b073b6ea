#pragma once
// A sound system driven by the test: captured sound is fed in by hand and the "device" takes
// played sound only when the test pulls it, so no hardware and no timing are involved. Each
// switch below makes one kind of device missing or refusing.

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/AudioBackend.h"

namespace Osp::Testhost {

class FakeAudioBackend : public Osp::Core::AudioBackend {
public:
    FakeAudioBackend() = default;
    ~FakeAudioBackend() override;

    const char* name() const override { return "fake"; }
    std::unique_ptr<Osp::Core::AudioStream> openCapture(const Osp::Core::AudioFormat& format,
                                                        CaptureSink sink) override;
    std::unique_ptr<Osp::Core::AudioStream> openPlayback(const Osp::Core::AudioFormat& format,
                                                         std::shared_ptr<Osp::Core::PlaybackSource> source) override;

    // Switches (set before opening).
    bool hasCaptureDevice = true;
    bool hasPlaybackDevice = true;
    bool startFails = false;
    // Pulls of silence after the end of a clip until it counts as played out.
    int drainPulls = 2;

    // Delivers bytes to the open, running capture stream (on the calling thread, as a device thread
    // would); returns false when none is running.
    bool feedCapture(const void* data, std::size_t bytes);
    // Takes up to bytes bytes from the running playback stream as the device would (silence after
    // the end). Empty when none is running.
    std::vector<std::uint8_t> pullPlayback(std::size_t bytes);

    bool captureOpen() const;
    bool captureRunning() const;
    bool playbackOpen() const;
    bool playbackRunning() const;
    Osp::Core::AudioFormat lastCaptureFormat() const;
    Osp::Core::AudioFormat lastPlaybackFormat() const;

    class Capture;
    class Playback;

private:
    friend class Capture;
    friend class Playback;
    mutable std::mutex mutex_;
    Capture* capture_ = nullptr;
    Playback* playback_ = nullptr;
    Osp::Core::AudioFormat lastCapture_, lastPlayback_;
};

} // namespace Osp::Testhost
