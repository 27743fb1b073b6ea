#pragma once
// Plays one WAV file (PCM, signed 16-bit, mono or stereo, any rate; the sound system converts to
// the device's rate). Every listener callback arrives on the application thread (see
// Osp::App::CallbackQueue); OnPlayerEndOfClip comes when the device has played the last sample,
// not when it was handed over.
//
// States: INITIALIZED -> (OpenFile) OPENED -> (Play) PLAYING <-> (Pause) PAUSED; PLAYING or
// PAUSED -> (Stop) STOPPED; PLAYING -> (end of the clip) ENDOFCLIP; Play from STOPPED or
// ENDOFCLIP starts again from the beginning; Close from any opened state -> CLOSED, after which
// OpenFile may follow again.

#include <cstdint>
#include <memory>

#include "Osp/Base/Result.h"
#include "Osp/Base/String.h"
#include "Osp/Media/IPlayerEventListener.h"
#include "Osp/Media/MediaTypes.h"

namespace Osp::Media {

class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Audio only: a video buffer is not supported (E_UNSUPPORTED_OPERATION).
    Osp::Base::result Construct(const IPlayerEventListener& listener, const void* videoBuffer = nullptr);
    // Reads the file (a virtual path, see Osp::Io::File) and opens the playback device.
    // E_FILE_NOT_FOUND, E_UNSUPPORTED_FORMAT (not a 16-bit PCM WAV), E_DEVICE_UNAVAILABLE. With
    // isAsync the result also comes through OnPlayerOpened.
    Osp::Base::result OpenFile(const Osp::Base::String& path, bool isAsync = false);
    Osp::Base::result Play();
    Osp::Base::result Pause();
    Osp::Base::result Stop();
    Osp::Base::result Close();
    // 0 .. 100, applied as a linear gain of volume / 100; the default is 100.
    Osp::Base::result SetVolume(int volume);
    int GetVolume() const;
    PlayerState GetState() const;
    // Length of the open clip in milliseconds; 0 when none is open.
    std::int32_t GetDuration() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace Osp::Media
