#pragma once
// The desktop keyboard as the phone's keys: the arrows are the game keys, Enter and Space the
// middle soft key, F1 the left one, F2 and Escape the right one; + and - (main block or keypad)
// and the media volume keys are the side volume keys.

#include <cstdint>

namespace Osp::Sdl {

class SdlKeyMap {
public:
    enum class Kind { None, GameKey, Volume };
    struct Action {
        Kind kind = Kind::None;
        std::int32_t value = 0;  // GameKey: the canvas's game-key code (-1 .. -7); Volume: +1 or -1
    };
    // The action of an SDL key symbol (SDL_Keycode).
    static Action map(std::int32_t sdlKeycode);
};

} // namespace Osp::Sdl
