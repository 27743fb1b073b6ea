/*
 * Recycles points through a list linked by nextRecycled: free pushes a point at the head and alloc
 * takes the latest one back, or makes a new one when the list is empty. A freed point must not be
 * used again by its old holder, since the next alloc may hand it out.
 */
#include "Point.h"

#include <cstdio>

Point* Point::firstRecycled = nullptr;

Point::Point() { dynamic_ctor(0, 0); }
Point::Point(std::int32_t x, std::int32_t y) { dynamic_ctor(x, y); }
Point::~Point() { dynamic_dtor(); }

void Point::dynamic_ctor(std::int32_t px, std::int32_t py) {
    x = px;
    y = py;
    nextRecycled = nullptr;
}

void Point::dynamic_dtor() {}

void Point::free() {
    x = 0;
    y = 0;
    nextRecycled = firstRecycled;
    firstRecycled = this;
}

Osp::Base::String* Point::toString() {
    char text[96];
    std::snprintf(text, sizeof text, "Point %p: x = %d, y = %d", static_cast<void*>(this), static_cast<int>(x),
                  static_cast<int>(y));
    return new Osp::Base::String(text);
}

Point* Point::alloc(std::int32_t x, std::int32_t y) {
    Point* p = firstRecycled;
    if (p != nullptr) {
        firstRecycled = p->nextRecycled;
        // A point in use carries no link, so it keeps no reference into the pool.
        p->nextRecycled = nullptr;
        p->x = x;
        p->y = y;
    } else {
        p = new Point(x, y);
    }
    return p;
}

Point* Point::alloc() { return alloc(0, 0); }
Point* Point::alloc(Point* p) { return alloc(p->x, p->y); }

void Point::static_ctor() { firstRecycled = nullptr; }

void Point::static_dtor() {
    while (firstRecycled != nullptr) {
        Point* p = firstRecycled;
        // The successor is read before the delete, as the link lies inside the deleted point.
        firstRecycled = p->nextRecycled;
        delete p;
    }
}
