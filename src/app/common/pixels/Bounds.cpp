/*
 * Does rectangle geometry on any Bounded by copying its rectangle into a temporary Bounds,
 * computing there and, for changes, handing the result to the object's own setBounds. The
 * temporaries come from a list of recycled objects that alloc takes from and free returns to, so
 * each alloc needs one matching free. As the object may accept only part of a change, the
 * modifying functions return what its setBounds reported.
 */
#include "Bounds.h"

#include "Point.h"
#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"

// Edge sums are formed in 64 bits so that extreme values cannot overflow; results are stored
// back as 32-bit values.
using Wide = std::int64_t;

// Head of the list of recycled objects, linked through nextRecycled. It is shared by all callers
// and has no lock, so these functions must not run on two threads at once.
Bounds* Bounds::firstRecycled = nullptr;

Bounds::Bounds() { dynamic_ctor(0, 0, 0, 0); }
Bounds::Bounds(std::int32_t w, std::int32_t h) { dynamic_ctor(0, 0, w, h); }
Bounds::Bounds(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { dynamic_ctor(x, y, w, h); }
Bounds::Bounds(Bounded* b) {
    dynamic_ctor(0, 0, 0, 0);
    b->getBounds(this);
}
Bounds::~Bounds() { dynamic_dtor(); }

void Bounds::dynamic_ctor(std::int32_t px, std::int32_t py, std::int32_t pw, std::int32_t ph) {
    x = px;
    y = py;
    w = pw;
    h = ph;
    nextRecycled = nullptr;
}

void Bounds::dynamic_dtor() {}

Osp::Base::String* Bounds::toString() {
    StringBuffer sb;
    sb.append("Bounds ");
    StrUtils::appendHexInt(&sb, hashCode());
    sb.append(": x = ")->append(x)->append(", y = ")->append(y)->append(", w = ")->append(w)->append(", h = ")->append(
        h);
    return sb.toString();
}

bool Bounds::setBounds(Bounds* b) {
    x = b->x;
    y = b->y;
    w = b->w;
    h = b->h;
    return true;
}

void Bounds::getBounds(Bounds* b) {
    b->x = x;
    b->y = y;
    b->w = w;
    b->h = h;
}

void Bounds::free() {
    // The object is kept for reuse, not deleted. It must come from the heap, must not be used
    // afterwards, and must not be freed twice, which would link the list into a loop.
    nextRecycled = firstRecycled;
    firstRecycled = this;
}

static Bounds* takeHead() {
    // A recycled object still holds its last rectangle, so callers have to set all four fields.
    Bounds* b = Bounds::firstRecycled;
    if (b == nullptr) return new Bounds();
    Bounds::firstRecycled = b->nextRecycled;
    b->nextRecycled = nullptr;
    return b;
}

Bounds* Bounds::alloc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Bounds* b = takeHead();
    b->x = x;
    b->y = y;
    b->w = w;
    b->h = h;
    return b;
}

Bounds* Bounds::alloc() { return alloc(0, 0, 0, 0); }
Bounds* Bounds::alloc(Bounds* b) { return alloc(b->x, b->y, b->w, b->h); }

Bounds* Bounds::alloc(Bounded* b) {
    Bounds* r = takeHead();
    b->getBounds(r);
    return r;
}

// Writes t back into b, frees t and returns what b's setBounds said.
static bool writeBack(Bounded* b, Bounds* t) {
    // t goes back to the list only after setBounds returns. A setBounds that itself takes
    // temporaries, as one moving several children does, therefore cannot be handed t while still
    // reading it.
    bool result = b->setBounds(t);
    t->free();
    return result;
}

bool Bounds::contains(Bounded* b, std::int32_t px, std::int32_t py) {
    Bounds* t = alloc(b);
    // The last column is x + w - 1: x = 10 with w = 5 covers 10 to 14. A width or height of 0 or
    // less contains no point.
    bool in = t->x <= px && px <= Wide(t->x) + t->w - 1 && t->y <= py && py <= Wide(t->y) + t->h - 1;
    t->free();
    return in;
}

bool Bounds::contains(Bounded* a, Bounded* b) {
    Bounds* ta = alloc(a);
    Bounds* tb = alloc(b);
    bool in = ta->x <= tb->x && ta->y <= tb->y && Wide(ta->x) + ta->w >= Wide(tb->x) + tb->w &&
              Wide(ta->y) + ta->h >= Wide(tb->y) + tb->h;
    tb->free();
    ta->free();
    return in;
}

bool Bounds::intersects(Bounded* a, Bounded* b) {
    Bounds* ta = alloc(a);
    Bounds* tb = alloc(b);
    // Rectangles that merely touch do not intersect: with a covering 0 to 9, a b starting at 10
    // fails 10 < 10. A b of zero size strictly inside a does count as a hit.
    bool hit = tb->x < Wide(ta->x) + ta->w && tb->y < Wide(ta->y) + ta->h && Wide(tb->x) + tb->w > ta->x &&
               Wide(tb->y) + tb->h > ta->y;
    tb->free();
    ta->free();
    return hit;
}

bool Bounds::intersect(Bounded* a, Bounded* b) {
    Bounds* ta = alloc(a);
    Bounds* tb = alloc(b);
    Wide x1 = ta->x > tb->x ? ta->x : tb->x;
    Wide y1 = ta->y > tb->y ? ta->y : tb->y;
    Wide ax2 = Wide(ta->x) + ta->w - 1, bx2 = Wide(tb->x) + tb->w - 1;
    Wide ay2 = Wide(ta->y) + ta->h - 1, by2 = Wide(tb->y) + tb->h - 1;
    Wide x2 = ax2 < bx2 ? ax2 : bx2;
    Wide y2 = ay2 < by2 ? ay2 : by2;
    // Both rectangles were copied before a is changed, so a and b may be the same object.
    tb->free();
    ta->x = static_cast<std::int32_t>(x1);
    ta->y = static_cast<std::int32_t>(y1);
    // Without overlap the size comes out as 0 or negative: 0 to 9 against 20 to 24 gives 9 - 20 +
    // 1 = -10. isValid on the result tells whether anything is left.
    ta->w = static_cast<std::int32_t>(x2 - x1 + 1);
    ta->h = static_cast<std::int32_t>(y2 - y1 + 1);
    return writeBack(a, ta);
}

bool Bounds::intersect(Bounded* a, std::int32_t w, std::int32_t h) {
    Bounds* t = alloc(a);
    Wide x1 = t->x, y1 = t->y;
    Wide x2 = x1 + t->w - 1, y2 = y1 + t->h - 1;
    // Clips against the area from (0, 0) to (w - 1, h - 1). In a width of 100, x = -5 with w = 20
    // becomes x = 0 with w = 15, while x = 120 with w = 10 ends up with a width of -20.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 >= w) x2 = Wide(w) - 1;
    if (y2 >= h) y2 = Wide(h) - 1;
    t->x = static_cast<std::int32_t>(x1);
    t->y = static_cast<std::int32_t>(y1);
    t->w = static_cast<std::int32_t>(x2 - x1 + 1);
    t->h = static_cast<std::int32_t>(y2 - y1 + 1);
    return writeBack(a, t);
}

bool Bounds::isValid(Bounded* b) {
    Bounds* t = alloc(b);
    bool valid = t->w > 0 && t->h > 0;
    t->free();
    return valid;
}

bool Bounds::equals(Bounded* a, Bounded* b) {
    Bounds* ta = alloc(a);
    Bounds* tb = alloc(b);
    bool same = ta->x == tb->x && ta->y == tb->y && ta->w == tb->w && ta->h == tb->h;
    tb->free();
    ta->free();
    return same;
}

std::int32_t Bounds::get(Bounded* b, std::int32_t edge) {
    Bounds* t = alloc(b);
    Wide v = 0;
    switch (edge) {
    case TOP: v = t->y; break;
    // BOTTOM and RIGHT give the last row or column inside the rectangle, not the one after it. An
    // unknown edge gives 0.
    case BOTTOM: v = Wide(t->y) + t->h - 1; break;
    case LEFT: v = t->x; break;
    case RIGHT: v = Wide(t->x) + t->w - 1; break;
    default: break;
    }
    t->free();
    return static_cast<std::int32_t>(v);
}

std::int32_t Bounds::getHeight(Bounded* b) {
    Bounds* t = alloc(b);
    std::int32_t v = t->h;
    t->free();
    return v;
}

void Bounds::getPoint(Point* p, Bounded* b, std::int32_t anchor) {
    Bounds* t = alloc(b);
    // CENTER sets both coordinates and the edge tests then replace one of them, so CENTER with TOP
    // means the middle of the top edge. An axis the anchor does not name keeps what p held before.
    if (anchor & CENTER) {
        p->x = static_cast<std::int32_t>(Wide(t->x) + (t->w >> 1));
        p->y = static_cast<std::int32_t>(Wide(t->y) + (t->h >> 1));
    }
    if (anchor & LEFT) {
        p->x = t->x;
    } else if (anchor & RIGHT) {
        p->x = static_cast<std::int32_t>(Wide(t->x) + t->w - 1);
    }
    if (anchor & TOP) {
        p->y = t->y;
    } else if (anchor & BOTTOM) {
        p->y = static_cast<std::int32_t>(Wide(t->y) + t->h - 1);
    }
    t->free();
}

bool Bounds::move(Bounded* b, std::int32_t dx, std::int32_t dy) {
    Bounds* t = alloc(b);
    // Adding as unsigned makes an overflowing position wrap around instead of being undefined
    // behaviour.
    t->x = static_cast<std::int32_t>(static_cast<std::uint32_t>(t->x) + static_cast<std::uint32_t>(dx));
    t->y = static_cast<std::int32_t>(static_cast<std::uint32_t>(t->y) + static_cast<std::uint32_t>(dy));
    return writeBack(b, t);
}

bool Bounds::set(Bounded* b, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Bounds* t = alloc(x, y, w, h);
    return writeBack(b, t);
}

bool Bounds::set(Bounded* a, Bounded* b) {
    Bounds* t = alloc(b);
    return writeBack(a, t);
}

bool Bounds::setPos(Bounded* b, std::int32_t x, std::int32_t y) {
    Bounds* t = alloc(b);
    t->x = x;
    t->y = y;
    return writeBack(b, t);
}

bool Bounds::setSize(Bounded* b, std::int32_t w, std::int32_t h) {
    Bounds* t = alloc(b);
    t->w = w;
    t->h = h;
    return writeBack(b, t);
}

bool Bounds::setPos(Bounded* b, std::int32_t anchor, std::int32_t x, std::int32_t y) {
    Bounds* t = alloc(b);
    // The reverse of getPoint: finds the position that puts the anchor on (x, y). An axis the
    // anchor does not name is treated as LEFT or TOP.
    Wide nx = x, ny = y;
    if (anchor & CENTER) {
        nx = Wide(x) - (t->w >> 1);
        ny = Wide(y) - (t->h >> 1);
    }
    if (anchor & LEFT) {
        nx = x;
    } else if (anchor & RIGHT) {
        // The + 1 makes x the last column covered: x = 99 with w = 10 gives a left edge of 90.
        nx = Wide(x) - t->w + 1;
    }
    if (anchor & TOP) {
        ny = y;
    } else if (anchor & BOTTOM) {
        ny = Wide(y) - t->h + 1;
    }
    t->x = static_cast<std::int32_t>(nx);
    t->y = static_cast<std::int32_t>(ny);
    return writeBack(b, t);
}

bool Bounds::setPos(Bounded* b, std::int32_t anchor, Bounded* ref, std::int32_t refAnchor, std::int32_t dx,
                    std::int32_t dy) {
    // Starting from (0, 0) gives a defined value to an axis refAnchor does not name. The reference
    // point is read before b moves, so ref may be b itself.
    Point* p = Point::alloc(0, 0);
    getPoint(p, ref, refAnchor);
    std::int32_t px = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->x) + static_cast<std::uint32_t>(dx));
    std::int32_t py = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->y) + static_cast<std::uint32_t>(dy));
    p->free();
    return setPos(b, anchor, px, py);
}

void Bounds::static_ctor() { firstRecycled = nullptr; }

void Bounds::static_dtor() {
    // Deletes only objects that have been freed; those still in use belong to their holders. The
    // next link has to be read before its object is deleted.
    while (firstRecycled != nullptr) {
        Bounds* b = firstRecycled;
        firstRecycled = b->nextRecycled;
        delete b;
    }
}
