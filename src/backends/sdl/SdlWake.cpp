/*
 * Lets a thread that posts a callback rouse the event loop, with a user event in SDL's queue and a
 * post to a semaphore. install() must come first, as it makes the event type and the semaphore
 * that the hook and waitEvent() share. waitEvent() leaves the waiting to SDL where the driver
 * blocks; elsewhere it polls and sleeps on the semaphore in between.
 */
#include "sdl/SdlWake.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "Osp/App/CallbackQueue.h"

namespace Osp::Sdl {

namespace {
std::atomic<std::uint32_t> wakeType{0};
SDL_sem* sleeper = nullptr; // made by the first install(), lives for the process

// The video drivers whose SDL_WaitEventTimeout sleeps until an event comes.
bool driverBlocks() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && (std::strcmp(d, "x11") == 0 || std::strcmp(d, "wayland") == 0);
}
} // namespace

std::uint32_t SdlWake::install() {
    // A later install() keeps the type and semaphore and only sets the hook again.
    if (wakeType.load() == 0) {
        Uint32 t = SDL_RegisterEvents(1);
        if (t == static_cast<Uint32>(-1)) return 0;
        wakeType.store(t);
        sleeper = SDL_CreateSemaphore(0);
    }
    Osp::App::CallbackQueue::setWakeHook([] {
        SDL_Event e;
        SDL_zero(e);
        e.type = wakeType.load();
        // Pushed before the post, so that the woken loop finds the event when it polls.
        SDL_PushEvent(&e); // thread-safe
        if (sleeper) SDL_SemPost(sleeper);
    });
    return wakeType.load();
}

void SdlWake::uninstall() { Osp::App::CallbackQueue::setWakeHook(nullptr); }

std::uint32_t SdlWake::eventType() { return wakeType.load(); }

bool SdlWake::waitEvent(SDL_Event& event, std::int32_t timeoutMs) {
    if (!sleeper || driverBlocks())
        return (timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs)) == 1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (SDL_PollEvent(&event) == 1) return true;
        std::int32_t left = kPollCapMs;
        if (timeoutMs >= 0) {
            // Rounded up: 0.4 ms left counts as 1, not as a timeout.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            if (ms <= 0) return false;
            left = static_cast<std::int32_t>(std::min<decltype(ms)>(ms, kPollCapMs));
        }
        // Input doesn't post the semaphore, so the cap bounds how late it is noticed.
        SDL_SemWaitTimeout(sleeper, static_cast<Uint32>(left));
    }
}

} // namespace Osp::Sdl
