/*
 * Carries out bus commands on a LiveVoice, one per call, and answers each with a success flag and
 * a text. Choosing an effect by name and stepping to a neighbour both end in the same switching
 * method, which also keeps the index of the current effect. That index is atomic because status()
 * may read it on another thread while a command changes it.
 */
#include "LiveCommands.h"

#include <string>
#include <vector>

#include "audiofile/AudioFileReader.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

using Osp::Dbus::BusCommand;
using Osp::Dbus::BusReply;

// Takes over the effect the voice already has, so the voice must be given its starting effect
// first.
LiveCommands::LiveCommands(LiveVoice& voice) : voice_(voice), effect_(voice.effect()) {}

BusReply LiveCommands::setEffect(std::int32_t fx) {
    const std::string name = FxTable::englishName(fx);
    if (!LiveVoice::availableLive(fx)) return {false, name + " is not available live"};
    if (!voice_.setEffect(fx)) {
        // A switch still under way: the chain it retired is freed, then it is tried once more.
        voice_.collect();
        if (!voice_.setEffect(fx)) return {false, name + " cannot be started now"};
    }
    // Stored only once the voice has accepted, so a refused switch leaves status() and the next
    // step on the old effect.
    effect_.store(fx);
    return {true, name};
}

BusReply LiveCommands::run(const BusCommand& c) {
    switch (c.kind) {
    case BusCommand::Kind::SetEffect: {
        const std::int32_t fx = FxTable::indexOfName(c.arg.c_str());
        if (fx < 0) return {false, "unknown effect: " + c.arg};
        return setEffect(fx);
    }
    case BusCommand::Kind::NextEffect:
    case BusCommand::Kind::PreviousEffect: {
        // Stepping back adds COUNT - 1 modulo COUNT, which never goes negative: with 5 effects, 0
        // becomes (0 + 4) % 5 = 4, the last one.
        const std::int32_t step = c.kind == BusCommand::Kind::NextEffect ? 1 : FxTable::COUNT - 1;
        std::int32_t fx = effect_.load();
        do fx = (fx + step) % FxTable::COUNT;
        while (!LiveVoice::availableLive(fx));
        return setEffect(fx);
    }
    case BusCommand::Kind::Mute: voice_.setMuted(true); return {true, "muted"};
    case BusCommand::Kind::Unmute: voice_.setMuted(false); return {true, "not muted"};
    case BusCommand::Kind::ToggleMute:
        voice_.setMuted(!voice_.muted());
        return {true, voice_.muted() ? "muted" : "not muted"};
    case BusCommand::Kind::PlayIntoMic: {
        std::vector<std::int16_t> samples;
        std::string error;
        // A file that cannot be read returns here, before the voice is touched. The rate asked for
        // here and the one given to playTake() must stay equal, or the pitch would shift.
        if (!AudioFileReader::readMono(c.arg, 16000, MAX_TAKE_SECONDS, samples, error)) return {false, error};
        if (!voice_.playTake(samples.data(), static_cast<std::int32_t>(samples.size()), 16000))
            return {false, "cannot play " + c.arg + " into the microphone now"};
        return {true, "playing " + c.arg + " into the microphone"};
    }
    case BusCommand::Kind::StopPlaying: voice_.stopTake(); return {true, "stopped"};
    case BusCommand::Kind::Import:
        return {false, "parlomat-live has no recording to replace; open the file in Parlomat"};
    }
    return {false, "unknown command"};
}

Osp::Dbus::BusStatus LiveCommands::status() const {
    Osp::Dbus::BusStatus s;
    s.effect = FxTable::key(effect_.load());
    s.muted = voice_.muted();
    s.playingIntoMic = voice_.takePlaying();
    s.live = true;
    s.semitones = voice_.voiceOf(effect_.load()).semitones;
    s.naturalVoice = voice_.voiceOf(FxTable::HIGH_PITCH).keepFormants;
    return s;
}
