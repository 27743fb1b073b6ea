/*
 * Combines several painters into one by forwarding painting, moving and refreshing to them in the
 * order they were added. The inherited rectangle is a cached union: add, setBounds and refresh
 * recompute it through updateBounds, so a painter that is moved directly does not change it until
 * one of those runs.
 */
#include "PainterArray.h"

#include "fmk/GnoArray.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"

PainterArray::PainterArray() : painters(nullptr), count(0) {}

PainterArray::~PainterArray() {
    for (std::int32_t i = 0; i < count; i++) delete painters[i];
    deleteArrFunc(painters);
}

void PainterArray::add(Painter* p) {
    if (p == nullptr) return;
    std::int32_t cap = painters != nullptr ? arrLen(painters) : 0;
    if (count == cap) {
        // Capacity goes 0, 4, 8, 16. Only the pointers move to the new array; the painters
        // themselves stay where they are.
        Painter** grown = newArr<Painter*>(cap == 0 ? 4 : cap * 2);
        if (grown == nullptr) {
            // Ownership of p has already passed to the array, so p must be deleted here or nobody
            // would.
            delete p;
            return;
        }
        for (std::int32_t i = 0; i < count; i++) grown[i] = painters[i];
        deleteArrFunc(painters);
        painters = grown;
    }
    painters[count++] = p;
    updateBounds();
}

std::int32_t PainterArray::size() { return count; }

Painter* PainterArray::get(std::int32_t index) { return index >= 0 && index < count ? painters[index] : nullptr; }

void PainterArray::updateBounds() {
    bool any = false;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::int32_t i = 0; i < count; i++) {
        Bounds b;
        painters[i]->getBounds(&b);
        // An empty painter must not stretch the union towards its position. If no painter has an
        // area, the result is 0, 0, 0, 0.
        if (b.w <= 0 || b.h <= 0) continue;
        std::int64_t bx1 = std::int64_t(b.x) + b.w, by1 = std::int64_t(b.y) + b.h;
        if (!any) {
            x0 = b.x, y0 = b.y, x1 = bx1, y1 = by1;
            any = true;
        } else {
            x0 = b.x < x0 ? b.x : x0;
            y0 = b.y < y0 ? b.y : y0;
            x1 = bx1 > x1 ? bx1 : x1;
            y1 = by1 > y1 ? by1 : y1;
        }
    }
    bounds->x = static_cast<std::int32_t>(x0);
    bounds->y = static_cast<std::int32_t>(y0);
    bounds->w = static_cast<std::int32_t>(x1 - x0);
    bounds->h = static_cast<std::int32_t>(y1 - y0);
}

void PainterArray::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    // The combined properties are obtained once for the whole run and given back only after the
    // last painter has used them.
    PixProps* p = combineProps(props);
    for (std::int32_t i = 0; i < count; i++) painters[i]->paintOn(target, offX, offY, clip, p);
    p->free();
}

bool PainterArray::setBounds(Bounds* b) {
    // With a union of 50 x 20 at (10, 10), asking for 100 x 20 at (30, 10) moves every painter by
    // 20. The union is then still 50 wide, so the result is false.
    std::int32_t dx = b->x - bounds->x;
    std::int32_t dy = b->y - bounds->y;
    for (std::int32_t i = 0; i < count; i++) Bounds::move(painters[i], dx, dy);
    updateBounds();
    return Bounds::equals(this, b);
}

void PainterArray::refresh() {
    for (std::int32_t i = 0; i < count; i++) painters[i]->refresh();
    updateBounds();
}
