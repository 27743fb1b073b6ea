/*
 * Translates SDL key codes into game keys or volume steps through one stateless switch, in which
 * several desktop keys can share a result.
 */
#include "sdl/SdlKeyMap.h"

#include <SDL.h>

#include "GameInterface.h"

namespace Osp::Sdl {

SdlKeyMap::Action SdlKeyMap::map(std::int32_t sdlKeycode) {
    auto key = [](std::int32_t code) { return Action{Kind::GameKey, code}; };
    switch (sdlKeycode) {
    case SDLK_UP: return key(GameInterface::KEY_UP);
    case SDLK_DOWN: return key(GameInterface::KEY_DOWN);
    case SDLK_LEFT: return key(GameInterface::KEY_LEFT);
    case SDLK_RIGHT: return key(GameInterface::KEY_RIGHT);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return key(GameInterface::KEY_MSK);
    case SDLK_F1: return key(GameInterface::KEY_LSK);
    case SDLK_F2:
    case SDLK_ESCAPE: return key(GameInterface::KEY_RSK);
    case SDLK_PLUS:
    case SDLK_EQUALS:  // the + key of layouts that put + on shift and =
    case SDLK_KP_PLUS:
    case SDLK_VOLUMEUP: return Action{Kind::Volume, 1};
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_VOLUMEDOWN: return Action{Kind::Volume, -1};
    // A default Action has Kind::None and value 0, so a key without a case, such as F11, comes
    // back as no action instead of a game key.
    default: return Action{};
    }
}

} // namespace Osp::Sdl
