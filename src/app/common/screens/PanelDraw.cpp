/*
 * Draws straight onto the back buffer for panel screens, looking the font up by id at each call.
 * Nothing is flushed here, so the caller's flush shows the result.
 */
#include "PanelDraw.h"

#include "G.h"
#include "fonts/BitMapFont.h"
#include "painters/PaColor.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"

using Osp::Base::String;

void PanelDraw::text(const String* s, std::int32_t fnt, std::int32_t x, std::int32_t y, std::uint32_t argb) {
    BitMapFont* f = Res::getFont(fnt);
    // The cast is only there because the font takes a non-const pointer.
    if (f != nullptr && s != nullptr) f->drawString(const_cast<String*>(s), G::scr, x, y, argb);
}

std::int32_t PanelDraw::width(const String* s, std::int32_t fnt) {
    BitMapFont* f = Res::getFont(fnt);
    return f != nullptr && s != nullptr ? f->getStringWidth(const_cast<String*>(s)) : 0;
}

void PanelDraw::fill(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    if (w <= 0 || h <= 0) return;
    PaColor c(argb, x, y, w, h);
    c.paintOn(G::scr, 0, 0, G::scrB, nullptr);
}
