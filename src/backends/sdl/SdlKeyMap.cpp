/*
 * Turns an SDL key symbol into a phone key through one stateless switch, several symbols often
 * sharing a key; a symbol it doesn't list gives Key::None.
 */
#include "sdl/SdlKeyMap.h"

#include <SDL.h>

namespace Osp::Sdl {

SdlKeyMap::Key SdlKeyMap::map(std::int32_t sdlKeycode) {
    switch (sdlKeycode) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return Key::MiddleSoft;
    case SDLK_F1: return Key::LeftSoft;
    case SDLK_F2:
    case SDLK_ESCAPE: return Key::RightSoft;
    case SDLK_PLUS:
    case SDLK_EQUALS: // the + key of layouts that put + on shift and =
    case SDLK_KP_PLUS:
    case SDLK_VOLUMEUP: return Key::VolumeUp;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_VOLUMEDOWN: return Key::VolumeDown;
    case SDLK_AUDIOMUTE:
    case SDLK_MUTE:
    // SDL names letter keys by their lowercase symbol whatever Shift or Caps Lock does, so one
    // case each is enough here and for Y and N.
    case SDLK_m: return Key::Mute;
    case SDLK_F11: return Key::Fullscreen;
    case SDLK_y: return Key::Yes;
    case SDLK_n: return Key::No;
    case SDLK_PAGEUP: return Key::PitchUp;
    case SDLK_PAGEDOWN: return Key::PitchDown;
    default: return Key::None;
    }
}

} // namespace Osp::Sdl
