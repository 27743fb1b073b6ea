/*
 * Fills the painter's rectangle, moved by the caller's offset, with one colour through
 * ImageOps::blend, using properties combined for that call and freed afterwards.
 */
#include "PaColor.h"

#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"

PaColor::PaColor() : argb(0) {}

PaColor::PaColor(std::uint32_t c, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) : argb(c) {
    // The base constructor has already created bounds, so the rectangle can be set here.
    Bounds::set(this, x, y, w, h);
}

PaColor::~PaColor() = default;

void PaColor::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    if (target == nullptr || bounds->w <= 0 || bounds->h <= 0) return;
    PixProps* p = combineProps(props);
    ImageOps::blend(target, argb, bounds->x + offX, bounds->y + offY, bounds->w, bounds->h, clip, p);
    p->free();
}

void PaColor::setArgb(std::uint32_t c) { argb = c; }

std::uint32_t PaColor::getArgb() { return argb; }
