#pragma once
// The sound system over SDL2 audio: the default capture and playback devices of whatever driver
// SDL picks (PulseAudio, PipeWire, ALSA; "disk" for headless tests). SDL converts between the
// format asked for and the device's own. Callbacks run on SDL's audio threads.

#include <memory>

#include "core/AudioBackend.h"

namespace Osp::Sdl {

class SdlAudioBackend : public Osp::Core::AudioBackend {
public:
    // Starts SDL's audio subsystem; ok() tells whether that worked.
    SdlAudioBackend();
    // Ends the subsystem; every stream must be gone before.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool ok() const { return ok_; }
    const char* name() const override;
    std::unique_ptr<Osp::Core::AudioStream> openCapture(const Osp::Core::AudioFormat& format,
                                                        CaptureSink sink) override;
    std::unique_ptr<Osp::Core::AudioStream> openPlayback(const Osp::Core::AudioFormat& format,
                                                         std::shared_ptr<Osp::Core::PlaybackSource> source) override;

    // Device callbacks of silence after the end of a clip before it counts as played out: the
    // buffer holding the last samples has then been taken over by the device and played.
    static constexpr int kDrainCallbacks = 3;

private:
    bool ok_ = false;
};

} // namespace Osp::Sdl
