#pragma once
// The microphone recorder. Prepare() opens the capture device for one format; the application
// queues ByteBuffers (AddBuffer), Start() begins capturing, and each queued buffer, filled from
// position 0 to its capacity in queue order, comes back through
// IAudioInEventListener::OnAudioInBufferIsFilled on the application thread (see
// Osp::App::CallbackQueue). Captured sound for which no buffer is queued is dropped.
//
// States: INITIALIZED -> (Prepare) PREPARED -> (Start) RECORDING -> (Stop, Reset) STOPPED ->
// (Start) RECORDING ...; Unprepare from PREPARED, RECORDING or STOPPED -> UNPREPARED, which
// releases the device; Prepare may follow again. Stop hands back, before it returns and in state
// STOPPED, every buffer that the sound captured so far fills and then the buffer in progress,
// its limit at the bytes it holds: nothing captured before the stop is lost. Reset drops the
// sound not yet handed back and forgets the queued buffers.

#include <cstdint>
#include <memory>

#include "Osp/Base/ByteBuffer.h"
#include "Osp/Base/Result.h"
#include "Osp/Media/IAudioInEventListener.h"
#include "Osp/Media/MediaTypes.h"

namespace Osp::Media {

class AudioIn {
public:
    AudioIn();
    ~AudioIn();
    AudioIn(const AudioIn&) = delete;
    AudioIn& operator=(const AudioIn&) = delete;

    Osp::Base::result Construct(const IAudioInEventListener& listener);
    // Only the microphone, signed 16-bit little-endian, mono or stereo, 8000 .. 48000 Hz.
    // E_DEVICE_UNAVAILABLE when there is no capture device or it refuses the format.
    Osp::Base::result Prepare(AudioInputDevice device, AudioSampleType sampleType, AudioChannelType channelType,
                              int sampleRate);
    // Queues a buffer to be filled; the buffer stays the caller's and must outlive its use here.
    Osp::Base::result AddBuffer(const Osp::Base::ByteBuffer* buffer);
    Osp::Base::result Start();
    Osp::Base::result Stop();
    Osp::Base::result Reset();
    Osp::Base::result Unprepare();
    AudioInState GetState() const;

    // Bytes captured while no buffer was queued (or beyond the waiting limit), since Prepare.
    std::int64_t GetDroppedBytes() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace Osp::Media
