#pragma once
// The sound system over SDL2 audio: the capture and playback devices of whatever driver SDL picks
// (PulseAudio, PipeWire, ALSA; "disk" for headless tests), the desktop's default ones unless
// named. SDL converts between the format asked for and the device's own. Callbacks run on SDL's
// audio threads.

#include <memory>
#include <string>
#include <vector>

#include "core/AudioBackend.h"

namespace Osp::Sdl {

class SdlAudioBackend : public Osp::Core::AudioBackend {
public:
    // How the streams appear in the desktop's mixer (SDL's application name, stream name and
    // stream role hints); set before the subsystem starts. Empty texts leave SDL's defaults.
    struct Naming {
        std::string appName;
        std::string role; // "music", "game", "production", ...
    };

    // Starts SDL's audio subsystem; ok() tells whether that worked.
    SdlAudioBackend();
    explicit SdlAudioBackend(const Naming& naming);
    // Ends the subsystem; every stream must be gone before.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool ok() const { return ok_; }
    const char* name() const override;
    // The devices the driver reports (empty when it lists none or the subsystem is down).
    std::vector<std::string> deviceNames(bool capture) const;
    // The devices later streams open, by the names deviceNames() gives; empty: the default.
    void setDevices(const std::string& capture, const std::string& playback);
    std::unique_ptr<Osp::Core::AudioStream> openCapture(const Osp::Core::AudioFormat& format,
                                                        CaptureSink sink) override;
    std::unique_ptr<Osp::Core::AudioStream> openPlayback(const Osp::Core::AudioFormat& format,
                                                         std::shared_ptr<Osp::Core::PlaybackSource> source) override;

    // Device callbacks of silence after the end of a clip before it counts as played out: the
    // buffer holding the last samples has then been taken over by the device and played.
    static constexpr int kDrainCallbacks = 3;

private:
    bool ok_ = false;
    std::string captureDevice_, playbackDevice_;
};

} // namespace Osp::Sdl
