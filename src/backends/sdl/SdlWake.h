#pragma once
// Wakes an SDL event loop when platform callbacks are waiting (see Osp::App::CallbackQueue): each
// time the queue goes from empty to not empty, an SDL user event of a type of its own is pushed,
// from whatever thread posted. The loop then calls Osp::App::DispatchPendingCallbacks(). SDL's
// event subsystem must be running.

#include <cstdint>

union SDL_Event;

namespace Osp::Sdl {

class SdlWake {
public:
    // Registers the event type and installs the hook; returns the type, or 0 when SDL has no
    // event type left (then no hook is installed).
    static std::uint32_t install();
    // Removes the hook.
    static void uninstall();
    // The registered type (0 before install).
    static std::uint32_t eventType();
    // Waits up to timeoutMs (-1: without limit) for the next SDL event; true with it in event.
    static bool waitEvent(SDL_Event& event, std::int32_t timeoutMs);

    static constexpr std::int32_t kPollCapMs = 100;
};

} // namespace Osp::Sdl
