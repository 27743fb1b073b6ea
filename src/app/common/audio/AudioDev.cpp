/*
 * Drives one microphone recorder and one WAV player through a single static state value, so
 * recording and playback exclude each other. A take runs initRec, startRec, stopRec; each filled
 * buffer reaches the listener, is copied, and goes through ConsumeBuffer into the level meter and
 * the file, before returning to the recorder. The WAV header is written over its placeholder once
 * the byte count is known. Playback runs from startPlay to stopPlay, and the player's end-of-clip
 * callback schedules the caller's event without changing the state. static_ctor must come first,
 * because it creates the listeners both devices are constructed with.
 */
#include "AudioDev.h"

#include <cerrno>

#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "fmk/System.h"
#include "voice/WavProps.h"

using Osp::Base::ByteBuffer;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;
using namespace Osp::Media;

std::int32_t AudioDev::state = AudioDev::STATE_READY;
AudioIn* AudioDev::pRecorder = nullptr;
AudioDev::AudioInListener* AudioDev::pRecorderListener = nullptr;
Osp::Io::File* AudioDev::record = nullptr;
signed char* AudioDev::recordFileHeader = nullptr;
std::int32_t AudioDev::recordLength = 0;
std::int32_t AudioDev::capturedLength = 0;
bool AudioDev::writeFailed = false;
int AudioDev::recordFileError = 0;
std::int32_t AudioDev::levelPeaks[AudioDev::LEVEL_SLOTS] = {};
std::int32_t AudioDev::levelSlots = 0;
std::int32_t AudioDev::levelAtMs = 0;
ByteBuffer* AudioDev::pRecBuffer1 = nullptr;
ByteBuffer* AudioDev::pRecBuffer2 = nullptr;
ByteBuffer* AudioDev::pRecBuffer3 = nullptr;
ByteBuffer* AudioDev::pTempBuffer = nullptr;
Player* AudioDev::pPlayer = nullptr;
AudioDev::PlayerListener* AudioDev::pPlayerListener = nullptr;
String* AudioDev::endOfMediaEventType = nullptr;
std::int32_t AudioDev::volumeLevel = 50;
bool AudioDev::isSilent = false;
bool AudioDev::muted = false;
std::int32_t AudioDev::recRate = AudioDev::REC_SAMPLE_RATE;
bool AudioDev::noSoundDevice = false;
String* AudioDev::msg = nullptr;

// Pointers are overwritten, not freed, so a second call needs static_dtor in between. The rate
// falls back to 16000 Hz here, so another rate has to be set after this call and before initRec.
void AudioDev::static_ctor() {
    state = STATE_READY;
    volumeLevel = 50;
    isSilent = false;
    muted = false;
    recRate = REC_SAMPLE_RATE;
    pRecorderListener = new AudioInListener();
    pPlayerListener = new PlayerListener();
    msg = new String();
    pRecorder = nullptr;
    record = nullptr;
    recordFileHeader = nullptr;
    recordLength = 0;
    capturedLength = 0;
    writeFailed = false;
    levelSlots = 0;
    pRecBuffer1 = pRecBuffer2 = pRecBuffer3 = pTempBuffer = nullptr;
    pPlayer = nullptr;
    endOfMediaEventType = nullptr;
}

// Each device goes before the listener it was constructed with, and the recorder before the
// buffers it was given. The event type is only forgotten, because the caller owns it.
void AudioDev::static_dtor() {
    delete pPlayer;
    pPlayer = nullptr;
    delete pPlayerListener;
    pPlayerListener = nullptr;
    delete pRecorder; // stops capturing before the buffers go
    pRecorder = nullptr;
    delete pRecorderListener;
    pRecorderListener = nullptr;
    releaseBuffers();
    delete pTempBuffer;
    pTempBuffer = nullptr;
    delete record;
    record = nullptr;
    deleteArrFunc(recordFileHeader);
    recordFileHeader = nullptr;
    delete msg;
    msg = nullptr;
    endOfMediaEventType = nullptr;
    state = STATE_READY;
}

void AudioDev::releaseBuffers() {
    delete pRecBuffer1;
    delete pRecBuffer2;
    delete pRecBuffer3;
    pRecBuffer1 = pRecBuffer2 = pRecBuffer3 = nullptr;
}

// Halving turns bytes into 16-bit samples: 24000 bytes give 12000. The rate is read now, so
// recRate must not change between initRec and the end of the take. The file position is left just
// behind the header, so a caller that goes on appending has to seek first.
bool AudioDev::writeHeader() {
    if (!record || !recordFileHeader) return false;
    WavProps props(recordLength >> 1, recRate);
    props.toByteArray(recordFileHeader, 0);
    return record->Seek(Osp::Io::FileSeekPosition::Begin, 0) &&
           record->Write(recordFileHeader, WavProps::HEADER_SIZE) == WavProps::HEADER_SIZE;
}

// The state stays READY on every failure, so the call can be repeated; whatever a failed attempt
// left in the static pointers is replaced by the next one.
bool AudioDev::initRec(String* path) {
    recordFileError = 0;
    if (state != STATE_READY) return false;
    delete pRecorder;
    pRecorder = new AudioIn();
    if (pRecorder->Construct(*pRecorderListener) != E_SUCCESS) return false;
    if (pRecorder->Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, recRate) !=
        E_SUCCESS)
        return false;

    // The old buffers may go only now, after the recorder that was given them has been deleted
    // above.
    releaseBuffers();
    pRecBuffer1 = new ByteBuffer();
    pRecBuffer2 = new ByteBuffer();
    pRecBuffer3 = new ByteBuffer();
    // 0.75 s each at any rate (REC_BUFFER_BYTES at 16000 Hz).
    const std::int32_t bufferBytes =
        static_cast<std::int32_t>(static_cast<std::int64_t>(REC_BUFFER_BYTES) * recRate / REC_SAMPLE_RATE) & ~1;
    // At 48000 Hz the size is 24000 * 48000 / 16000 = 72000 bytes. Clearing the lowest bit keeps
    // it even, so no 16-bit sample is split between two buffers.
    pRecBuffer1->Construct(bufferBytes);
    pRecBuffer2->Construct(bufferBytes);
    pRecBuffer3->Construct(bufferBytes);
    pRecorder->AddBuffer(pRecBuffer1);
    pRecorder->AddBuffer(pRecBuffer2);
    if (pRecorder->AddBuffer(pRecBuffer3) != E_SUCCESS) return false;

    delete record;
    record = new Osp::Io::File();
    deleteArrFunc(recordFileHeader);
    recordFileHeader = newArr<signed char>(WavProps::HEADER_SIZE);
    recordLength = 0;
    capturedLength = 0;
    writeFailed = false;
    recordFileError = 0;
    levelSlots = 0;
    // A file that cannot be created (or take its first bytes) would swallow the whole recording:
    // refuse at once so that the screen reports the failure before the user speaks. The file is
    // made new (nothing at the name is opened, a link is never followed) and a file made but
    // unable to take its header goes again: no empty take is left.
    if (path) Osp::Io::File::Remove(*path); // an old take (a link there is removed, not followed)
    if (!path || !record->Construct(*path, "wb+x")) {
        // EIO stands in when there is no path or no error number, since 0 would tell the caller
        // that the recorder failed.
        recordFileError = path && record->errorNumber() != 0 ? record->errorNumber() : EIO;
        delete record;
        record = nullptr;
        return false;
    }
    // Cleared so that an errno left by an earlier call is not reported as the reason; if the
    // failed write sets none, ENOSPC is used.
    errno = 0;
    if (record->Write(recordFileHeader, WavProps::HEADER_SIZE) != WavProps::HEADER_SIZE || !record->Flush()) {
        recordFileError = errno != 0 ? errno : ENOSPC;
        delete record;
        record = nullptr;
        Osp::Io::File::Remove(*path);
        return false;
    }
    state = STATE_REC_PREPARED;
    return true;
}

// A failed start leaves REC_PREPARED, from which stopRec can still clean up.
bool AudioDev::startRec() {
    if (state != STATE_REC_PREPARED) return false;
    if (!pRecorder) {
        state = STATE_RECORDING;
        return true;
    }
    if (pRecorder->Start() != E_SUCCESS) return false;
    state = STATE_RECORDING;
    return true;
}

// A buffer arriving while the application is paused is neither stored nor queued again. Otherwise
// the data is copied first, and the buffer is cleared and handed back only after the copy has been
// consumed.
void AudioDev::AudioInListener::OnAudioInBufferIsFilled(ByteBuffer* buffer) {
    if (Tf::paused || !pRecorder || !buffer) return;
    buffer->SetPosition(0);
    pTempBuffer = new ByteBuffer();
    pTempBuffer->Construct(buffer->GetLimit());
    pTempBuffer->CopyFrom(*buffer);
    ConsumeBuffer(pTempBuffer);
    buffer->Clear();
    delete pTempBuffer;
    pTempBuffer = nullptr;
    if (pRecorder) pRecorder->AddBuffer(buffer);
}

// The limit, not the capacity, is the byte count, so a partly filled last buffer works too. At
// 16000 Hz a slice is 800 samples or 1600 bytes, and a full buffer of 24000 bytes fills 15 slots.
void AudioDev::ConsumeBuffer(ByteBuffer* buffer) {
    std::int32_t n = buffer->GetLimit();
    capturedLength += n;
    // The meter's peaks, slice by slice (little-endian 16-bit samples).
    const std::uint8_t* b = buffer->GetPointer();
    constexpr std::int32_t SLICE = REC_SAMPLE_RATE / 1000 * LEVEL_MS;
    levelSlots = 0;
    for (std::int32_t at = 0; at + 1 < n && levelSlots < LEVEL_SLOTS; levelSlots++) {
        std::int32_t peak = 0;
        for (std::int32_t k = 0; k < SLICE && at + 1 < n; k++, at += 2) {
            // The bytes 0x00 0x80 form 0x8000, which is -32768; negated in 32 bits it becomes
            // 32768 without overflow.
            std::int32_t v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
            if (v < 0) v = -v;
            if (v > peak) peak = v;
        }
        levelPeaks[levelSlots] = peak;
    }
    levelAtMs = System::currentTimeMillis();
    // Only bytes that reached the file count, so that the header never claims more samples than
    // the file holds. Each append is flushed to find that out; after a failed one (a full disk)
    // nothing more is appended: the take ends with the last buffer written (a later buffer that
    // happened to fit would leave a gap in the speech).
    if (record && record->IsOpen() && !writeFailed) {
        if (record->Write(buffer->GetPointer(), n) == n && record->Flush()) {
            recordLength += n;
        } else {
            writeFailed = true;
            // A failed append may have written some bytes, so the position returns to the end of
            // the counted data: with 48000 bytes counted, offset 48044.
            record->Seek(Osp::Io::FileSeekPosition::Begin, WavProps::HEADER_SIZE + recordLength);
        }
    }
    // A recorder that has already stopped marks this as a late buffer, so the header is brought up
    // to date with it at once.
    if (pRecorder) {
        AudioInState s = pRecorder->GetState();
        if (s == AUDIOIN_STATE_STOPPED || s == AUDIOIN_STATE_UNPREPARED) {
            writeHeader();
            // Later appends follow the counted bytes (the end of the file unless an append failed).
            if (record) record->Seek(Osp::Io::FileSeekPosition::Begin, WavProps::HEADER_SIZE + recordLength);
        }
    }
}

// The recorder and file pointers stay set until the end, so a buffer delivered during Stop still
// passes through ConsumeBuffer and is counted before the header is written. When paused, the
// recorder is reset and this method writes no header.
bool AudioDev::stopRec() {
    if (state != STATE_REC_PREPARED && state != STATE_RECORDING) return false;
    state = STATE_READY;
    if (!pRecorder) return true;
    if (pRecorder->GetState() == AUDIOIN_STATE_RECORDING) {
        if (Tf::paused)
            pRecorder->Reset();
        else
            pRecorder->Stop();
    }
    pRecorder->Unprepare();
    AudioInState s = pRecorder->GetState();
    if (!Tf::paused && (s == AUDIOIN_STATE_STOPPED || s == AUDIOIN_STATE_UNPREPARED)) {
        writeHeader();
        if (record) record->Flush();
    }
    delete record;
    record = nullptr;
    delete pRecorder;
    pRecorder = nullptr;
    return true;
}

bool AudioDev::startPlay(String* path, String* eventType) {
    if (state != STATE_READY) {
        if (msg) *msg = String("NOT_STATE_READY");
        return false;
    }
    delete pPlayer;
    pPlayer = new Player();
    if (pPlayer->Construct(*pPlayerListener, nullptr) != E_SUCCESS) return false;
    if (!path || pPlayer->OpenFile(*path, false) != E_SUCCESS) return false;
    pPlayer->SetVolume(playVolume());
    if (pPlayer->Play() != E_SUCCESS) return false;
    // Only the pointer is kept, so the caller's string must outlive the clip.
    endOfMediaEventType = eventType;
    state = STATE_PLAYING;
    return true;
}

void AudioDev::PlayerListener::OnPlayerOpened(unsigned long r) {
    if (r != 0 && pPlayer) pPlayer->Close();
}

// The state remains PLAYING after the clip ends; stopPlay has to be called before the next
// startPlay or initRec is accepted.
void AudioDev::PlayerListener::OnPlayerEndOfClip() {
    if (pPlayer) pPlayer->Close();
    Tf::schedEvent(endOfMediaEventType, nullptr, nullptr, 0);
}

void AudioDev::PlayerListener::OnPlayerErrorOccurred(PlayerErrorReason) {
    if (pPlayer) pPlayer->Close();
}

// A player whose clip has already ended is not deleted here but by the next startPlay or
// static_dtor. The state returns to READY either way.
bool AudioDev::stopPlay() {
    if (state != STATE_PLAYING) return false;
    if (pPlayer) {
        PlayerState s = pPlayer->GetState();
        if ((s == PLAYER_STATE_PLAYING || s == PLAYER_STATE_PAUSED) && pPlayer->Stop() == E_SUCCESS) {
            pPlayer->Close();
            delete pPlayer;
            pPlayer = nullptr;
        }
    }
    state = STATE_READY;
    return true;
}

// Only the sign of d counts. Starting from 50, the level moves in tens between 0 and 90, and the
// test against 9 lets 10 drop to 0 but no lower.
void AudioDev::changeVolume(int d) {
    if (d >= 0 && volumeLevel < VOLUME_MAX)
        volumeLevel += VOLUME_STEP;
    else if (d < 0 && volumeLevel > 9)
        volumeLevel -= VOLUME_STEP;
    muted = false;
    if (pPlayer && !isSilent) pPlayer->SetVolume(volumeLevel);
}

void AudioDev::toggleMute() {
    muted = !muted;
    if (pPlayer && !isSilent) pPlayer->SetVolume(playVolume());
}

std::int32_t AudioDev::playVolume() { return isSilent || muted ? 0 : volumeLevel; }

// Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps. After 120
// ms the slot is 120 / 50 = 2; with 15 slots filled, the result is 0 from 750 ms on.
std::int32_t AudioDev::inputPeak() {
    std::uint32_t since =
        static_cast<std::uint32_t>(System::currentTimeMillis()) - static_cast<std::uint32_t>(levelAtMs);
    std::uint32_t slot = since / LEVEL_MS;
    if (levelSlots == 0 || slot >= static_cast<std::uint32_t>(levelSlots)) return 0;
    return levelPeaks[slot];
}
