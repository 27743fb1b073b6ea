/*
 * Makes CallbackQueue's wake hook push an SDL event of a type of its own, which can wake a loop
 * waiting on SDL's queue.
 */
#include "sdl/SdlWake.h"

#include <SDL.h>

#include <atomic>

#include "Osp/App/CallbackQueue.h"

namespace Osp::Sdl {

namespace {
std::atomic<std::uint32_t> wakeType{0};
}

std::uint32_t SdlWake::install() {
    if (wakeType.load() == 0) {
        Uint32 t = SDL_RegisterEvents(1);
        // SDL has no event types left: 0 is returned and no hook is set.
        if (t == static_cast<Uint32>(-1)) return 0;
        wakeType.store(t);
    }
    Osp::App::CallbackQueue::setWakeHook([] {
        SDL_Event e;
        SDL_zero(e);
        e.type = wakeType.load();
        SDL_PushEvent(&e);  // thread-safe
    });
    return wakeType.load();
}

void SdlWake::uninstall() {
    Osp::App::CallbackQueue::setWakeHook(nullptr);
}

std::uint32_t SdlWake::eventType() {
    return wakeType.load();
}

} // namespace Osp::Sdl
