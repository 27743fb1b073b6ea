#pragma once
// Asks the running Parlomat (see BusCommand.h) to do a command, as the commands of a desktop
// shortcut do (parlomat --effect robot). Over sd-bus on the user's session bus; waits at most
// timeoutMs for the answer.

#include <string>

#include "BusCommand.h"

namespace Osp::Dbus {

class BusClient {
public:
    enum class Result {
        Done,       // the running Parlomat did it; text says what is on now
        Refused,    // it could not; text says why
        NotRunning, // no Parlomat owns the name (or there is no session bus); text says so
        Failed,     // the call failed otherwise (no answer in time); text says how
    };
    static Result call(const BusCommand& command, std::string& text, int timeoutMs = 5000);
    // Whether a Parlomat owns the name now.
    static bool running();
};

} // namespace Osp::Dbus
