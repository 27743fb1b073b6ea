#pragma once
// The one place that touches sound hardware: records the microphone into a growing WAV file and
// plays a WAV file back, announcing the end of the clip as an application event. Everything is
// static: there is one recorder and one player.
//
// Recording: recRate mono signed 16-bit PCM (16000 Hz, or 48000 Hz at full quality) in three
// buffers of 0.75 s each (24000 bytes at 16000 Hz) that the recorder fills in turn; every filled buffer is appended to the file, which starts with 44 zero
// bytes and gets its WAV header when the recording stops normally.
//
// All entry points, the platform callbacks included, run on the application thread.

#include <cstdint>

#include "Osp/Base/ByteBuffer.h"
#include "Osp/Base/String.h"
#include "Osp/Io/File.h"
#include "Osp/Media/AudioIn.h"
#include "Osp/Media/IAudioInEventListener.h"
#include "Osp/Media/IPlayerEventListener.h"
#include "Osp/Media/Player.h"

class AudioDev {
public:
    static constexpr std::int32_t STATE_READY = 1;
    static constexpr std::int32_t STATE_REC_PREPARED = 2;
    static constexpr std::int32_t STATE_RECORDING = 3;
    static constexpr std::int32_t STATE_PLAYING = 4;

    static constexpr std::int32_t REC_SAMPLE_RATE = 16000;
    static constexpr std::int32_t REC_BUFFER_BYTES = 24000;
    static constexpr std::int32_t VOLUME_STEP = 10;
    static constexpr std::int32_t VOLUME_MAX = 90;

    class AudioInListener : public Osp::Media::IAudioInEventListener {
    public:
        ~AudioInListener() override = default;
        void OnAudioInBufferIsFilled(Osp::Base::ByteBuffer* buffer) override;
        void OnAudioInInterrupted() override {}
        void OnAudioInReleased() override {}
        void OnAudioInErrorOccurred(unsigned long) override {}
    };

    class PlayerListener : public Osp::Media::IPlayerEventListener {
    public:
        ~PlayerListener() override = default;
        void OnPlayerOpened(unsigned long r) override;
        void OnPlayerEndOfClip() override;
        void OnPlayerBuffering(int) override {}
        void OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason reason) override;
        void OnPlayerInterrupted() override {}
        void OnPlayerReleased() override {}
    };

    virtual ~AudioDev() = default;

    // State READY, volume 50, not silent, not muted; both listeners and an empty msg.
    static void static_ctor();
    // Releases the player, the listeners, the recorder, the buffers, the file, the header and msg.
    static void static_dtor();

    // Prepares the recorder and creates the recording file (full virtual path) with room for the
    // header. Only in READY; ends in REC_PREPARED. False when the recorder or the file cannot be
    // set up; recordFileError then tells a failure of the file (0 for the recorder's). What is
    // at the name is removed (a link too, never followed; a folder stays and is refused), then
    // the file is created new ("wb+x": nothing put at the name meanwhile is opened or
    // followed); one that cannot take its header is removed again.
    static bool initRec(Osp::Base::String* path);
    // Starts capturing. Only in REC_PREPARED; ends in RECORDING.
    static bool startRec();
    // Stops capturing, writes the header (unless the application is paused) and closes the file.
    // Everything captured up to the stop is in the file, also the part of a buffer not yet full.
    // In REC_PREPARED or RECORDING; ends in READY.
    static bool stopRec();
    // Plays the WAV file; at the end of the clip an event of the given type (not owned) is
    // scheduled. Only in READY; ends in PLAYING. Refused with msg "NOT_STATE_READY" otherwise.
    static bool startPlay(Osp::Base::String* path, Osp::Base::String* eventType);
    // Stops playback if it still runs. Only in PLAYING; ends in READY.
    static bool stopPlay();
    // d >= 0 raises the volume one step (at most 90), d < 0 lowers it (at least 0); a step ends
    // the mute. The player, unless silent, plays at the new level.
    static void changeVolume(int d);
    // Mutes playback (the level is kept) or ends the mute; the player follows unless silent.
    static void toggleMute();
    // The volume the player is given: 0 when silent or muted, else volumeLevel.
    static std::int32_t playVolume();
    // Appends one filled buffer (its limit is the byte count) to the recording; recordLength counts
    // only the bytes that reached the file, capturedLength every byte delivered. After a failed
    // append (writeFailed) nothing more is appended.
    static void ConsumeBuffer(Osp::Base::ByteBuffer* buffer);
    // The input level for a meter: the peak (0 .. 32768) of the LEVEL_MS slice of the last buffer
    // delivered that plays at the millisecond clock's now, as if the buffer were heard from its
    // arrival on (a buffer late by its own length); 0 once it is over or before any sound.
    static std::int32_t inputPeak();
    static constexpr std::int32_t LEVEL_MS = 50;
    static constexpr std::int32_t LEVEL_SLOTS = REC_BUFFER_BYTES / 2 / (REC_SAMPLE_RATE / 1000 * LEVEL_MS);

    static std::int32_t state;
    static Osp::Media::AudioIn* pRecorder;
    static AudioInListener* pRecorderListener;
    static Osp::Io::File* record;
    static signed char* recordFileHeader;
    static std::int32_t recordLength;
    // Bytes the recorder has delivered since initRec (written or not).
    static std::int32_t capturedLength;
    // An append to the recording failed (the disk is full) since initRec: from then on nothing
    // more is appended, so that the file holds the take up to the last buffer written.
    static bool writeFailed;
    // The errno of the last initRec's failure to make the recording file; 0 when the file was
    // made or the recorder failed.
    static int recordFileError;
    // The peaks of the last buffer's slices, how many it filled, and the clock at its arrival.
    static std::int32_t levelPeaks[LEVEL_SLOTS];
    static std::int32_t levelSlots;
    static std::int32_t levelAtMs;
    // The recorder's three buffers (initRec), handed round between it and the file.
    static Osp::Base::ByteBuffer* pRecBuffer1;
    static Osp::Base::ByteBuffer* pRecBuffer2;
    static Osp::Base::ByteBuffer* pRecBuffer3;
    // A copy of a filled buffer while it is appended to the file.
    static Osp::Base::ByteBuffer* pTempBuffer;
    static Osp::Media::Player* pPlayer;
    static PlayerListener* pPlayerListener;
    static Osp::Base::String* endOfMediaEventType;
    static std::int32_t volumeLevel;
    static bool isSilent;
    static bool muted; // the user's mute (the Mute key); false at class initialisation
    // The rate of the next recording, REC_SAMPLE_RATE at class initialisation; the recording
    // file's header states it.
    static std::int32_t recRate;
    // The host found no sound device at all (set by the host; not reset by static_ctor).
    static bool noSoundDevice;
    static Osp::Base::String* msg;

private:
    static void releaseBuffers();
    // Writes the header for the bytes recorded so far at offset 0.
    static bool writeHeader();
};
