#pragma once
// A point, from a LIFO recycling pool (alloc / free).

#include <cstdint>

#include "Osp/Base/String.h"

class Point {
public:
    Point();
    Point(std::int32_t x, std::int32_t y);
    virtual ~Point();

    // Resets to (0, 0) and pushes this object onto the pool.
    virtual void free();
    // "Point %p: x = %d, y = %d"; the caller deletes it.
    virtual Osp::Base::String* toString();

    static Point* alloc(std::int32_t x, std::int32_t y);
    static Point* alloc();
    static Point* alloc(Point* p);

    static void static_ctor();
    // Destroys every object in the pool.
    static void static_dtor();

    std::int32_t x;
    std::int32_t y;
    Point* nextRecycled;

    static Point* firstRecycled;

protected:
    void dynamic_ctor(std::int32_t x, std::int32_t y);
    void dynamic_dtor();
};
