#pragma once
// What parlomat-live does with the commands of the session bus (Osp::Dbus::BusCommand), on its
// control thread: the effect by name or the next / previous one that can be live, the mute, a
// file played into the microphone over the voice (read with AudioFileReader, at most
// MAX_TAKE_SECONDS) and its stop. Import is refused: parlomat-live has no recording to replace.
// status() may be called from any thread (the bus thread reads the properties through it).

#include <atomic>
#include <cstdint>

#include "dbus/BusCommand.h"

class LiveVoice;

class LiveCommands {
public:
    static constexpr double MAX_TAKE_SECONDS = 120.0;

    explicit LiveCommands(LiveVoice& voice);
    Osp::Dbus::BusReply run(const Osp::Dbus::BusCommand& command);
    Osp::Dbus::BusStatus status() const;

private:
    Osp::Dbus::BusReply setEffect(std::int32_t fx);
    LiveVoice& voice_;
    std::atomic<std::int32_t> effect_;
};
