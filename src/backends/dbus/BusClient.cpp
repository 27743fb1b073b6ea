/*
 * Sends one command to the running Parlomat as a blocking D-Bus method call and turns the outcome
 * into a Result and a line of text. Each function opens a session bus connection of its own and
 * closes it before returning, so no state is kept between calls. The command's kind picks the
 * method name and decides whether its string argument is appended.
 */
#include "BusClient.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace Osp::Dbus {

namespace {

const char* memberOf(BusCommand::Kind k, bool& takesArg) {
    takesArg = false;
    switch (k) {
    case BusCommand::Kind::SetEffect: takesArg = true; return "SetEffect";
    case BusCommand::Kind::NextEffect: return "NextEffect";
    case BusCommand::Kind::PreviousEffect: return "PreviousEffect";
    case BusCommand::Kind::Mute: return "Mute";
    case BusCommand::Kind::Unmute: return "Unmute";
    case BusCommand::Kind::ToggleMute: return "ToggleMute";
    case BusCommand::Kind::PlayIntoMic: takesArg = true; return "PlayIntoMic";
    case BusCommand::Kind::StopPlaying: return "StopPlaying";
    case BusCommand::Kind::Import: takesArg = true; return "Import";
    }
    return "NextEffect";
}

const char* kNotRunning = "Parlomat is not running";

} // namespace

bool BusClient::running() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    const int r = sd_bus_get_name_creds(bus, BUS_NAME, 0, nullptr);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}

BusClient::Result BusClient::call(const BusCommand& command, std::string& text, int timeoutMs) {
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        text = std::string(kNotRunning) + " (there is no session bus: " + std::strerror(-r) + ")";
        return Result::NotRunning;
    }
    bool takesArg = false;
    const char* member = memberOf(command.kind, takesArg);
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Result result = Result::Failed;
    r = sd_bus_message_new_method_call(bus, &m, BUS_NAME, OBJECT_PATH, INTERFACE, member);
    // With auto-start off the bus does not launch a service for the name, so an absent Parlomat
    // ends in an error here and not in a new process.
    if (r >= 0) r = sd_bus_message_set_auto_start(m, 0);
    if (r >= 0 && takesArg) r = sd_bus_message_append(m, "s", command.arg.c_str());
    if (r >= 0) r = sd_bus_call(bus, m, static_cast<std::uint64_t>(timeoutMs) * 1000, &error, &reply);
    if (r >= 0) {
        const char* said = nullptr;
        // said points into reply, so it is copied before reply is released. A reply without a
        // string leaves text as it was and still counts as Done.
        if (sd_bus_message_read(reply, "s", &said) >= 0 && said != nullptr) text = said;
        result = Result::Done;
    } else if (sd_bus_error_has_name(&error, ERROR_REFUSED)) {
        text = error.message != nullptr ? error.message : "refused";
        result = Result::Refused;
    } else if (sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER,
                                      "org.freedesktop.DBus.Error.UnknownObject")) {
        text = kNotRunning;
        result = Result::NotRunning;
    } else {
        // result is still Failed here, a timeout included. Without a message in error, r gives the
        // reason.
        text = std::string("no answer from Parlomat: ") +
               (error.message != nullptr ? error.message : std::strerror(r < 0 ? -r : EIO));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    sd_bus_flush_close_unref(bus);
    return result;
}

} // namespace Osp::Dbus
