#pragma once
// What the screens that paint their own panels (Live, My recordings) draw with, straight onto
// the back buffer G::scr: one line of text in a registered font (its top left at x, y), that
// text's width, and a filled rectangle. A font that is not registered or a null text draws
// nothing and measures 0; an empty rectangle draws nothing. The texts stay the caller's.

#include <cstdint>

#include "Osp/Base/String.h"

class PanelDraw {
public:
    static void text(const Osp::Base::String* s, std::int32_t fnt, std::int32_t x, std::int32_t y, std::uint32_t argb);
    static std::int32_t width(const Osp::Base::String* s, std::int32_t fnt);
    static void fill(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
};
