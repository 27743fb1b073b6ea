#pragma once
// Platform callbacks that happen on other threads (the audio device's) are queued here and run on
// the application's thread, between loop iterations, when the host calls DispatchPendingCallbacks().
// Nothing of the application ever runs on another thread.
//
// The host installs a wake-up hook (for example one that pushes an SDL user event) so that a
// sleeping loop notices new callbacks; it is called from any thread whenever the queue goes from
// empty to not empty, and must be cheap and thread-safe.

#include <cstdint>
#include <functional>

namespace Osp::App {

class CallbackQueue {
public:
    // Any thread.
    static void post(std::function<void()> callback);
    // Application thread: runs, in posting order, the callbacks that were queued when called (those
    // they post in turn wait for the next call). Returns how many ran.
    static std::int32_t dispatch();
    static bool hasPending();
    // Drops every queued callback without running it.
    static void clear();
    // An empty function removes the hook.
    static void setWakeHook(std::function<void()> hook);
};

// The host's call between loop iterations: CallbackQueue::dispatch().
std::int32_t DispatchPendingCallbacks();

} // namespace Osp::App
