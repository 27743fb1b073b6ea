#pragma once
// The desktop keyboard as the phone's keys: the arrows are the game keys, Enter and Space the
// middle soft key, F1 the left one, F2 and Escape the right one; + and - (main block or keypad)
// and the media volume keys are the side volume keys; the Mute key (or M) mutes, F11 switches
// fullscreen; Y and N answer Yes and No to the discard question (the host sends them there only;
// elsewhere N switches the Natural voice); Page Up and Page Down step the amount of the pitch
// effects.

#include <cstdint>

namespace Osp::Sdl {

class SdlKeyMap {
public:
    // The phone's keys (the host turns them into the canvas's game-key codes or volume steps).
    enum class Key {
        None,
        Up,
        Down,
        Left,
        Right,
        MiddleSoft,
        LeftSoft,
        RightSoft,
        VolumeUp,
        VolumeDown,
        Mute,
        Fullscreen,
        Yes,
        No,
        PitchUp,
        PitchDown
    };
    // The key of an SDL key symbol (SDL_Keycode).
    static Key map(std::int32_t sdlKeycode);
};

} // namespace Osp::Sdl
