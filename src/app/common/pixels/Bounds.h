#pragma once
// A rectangle x, y, w, h with inclusive edges (right edge x + w - 1, bottom edge y + h - 1);
// empty when w or h is at most 0. Bounds come from a LIFO recycling pool (alloc / free); the
// static functions form a small geometry library over any Bounded: each reads its arguments
// through a pooled copy (getBounds) and writes results back with setBounds, returning what
// setBounds returned.
//
// Anchors name a point of a rectangle: CENTER applies first (x + (w >> 1), y + (h >> 1)), then
// the edge bits override their own axis, TOP before BOTTOM and LEFT before RIGHT.

#include <cstdint>

#include "Bounded.h"

class Point;

class Bounds : public Bounded {
public:
    static constexpr std::int32_t TOP = 1;
    static constexpr std::int32_t BOTTOM = 2;
    static constexpr std::int32_t LEFT = 4;
    static constexpr std::int32_t RIGHT = 8;
    static constexpr std::int32_t CENTER = 16;

    Bounds();                               // (0, 0, 0, 0)
    Bounds(std::int32_t w, std::int32_t h); // (0, 0, w, h)
    Bounds(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    explicit Bounds(Bounded* b); // b's rectangle
    ~Bounds() override;

    // "Bounds 0x........: x = X, y = Y, w = W, h = H"; the caller deletes it.
    Osp::Base::String* toString() override;
    // Takes b's four values; always true.
    bool setBounds(Bounds* b) override;
    void getBounds(Bounds* b) override;
    // Pushes this object onto the pool (values untouched).
    virtual void free();

    // Pool: the head (unlinked) or a new object, set to the given values.
    static Bounds* alloc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    static Bounds* alloc();
    static Bounds* alloc(Bounds* b);
    static Bounds* alloc(Bounded* b);

    // Edges inclusive.
    static bool contains(Bounded* b, std::int32_t x, std::int32_t y);
    // b lies wholly inside a.
    static bool contains(Bounded* a, Bounded* b);
    // The two share at least one pixel.
    static bool intersects(Bounded* a, Bounded* b);
    // a becomes a cut to b (possibly empty).
    static bool intersect(Bounded* a, Bounded* b);
    // a cut to (0, 0, w, h).
    static bool intersect(Bounded* a, std::int32_t w, std::int32_t h);
    static bool isValid(Bounded* b);
    static bool equals(Bounded* a, Bounded* b);
    // edge TOP: y, BOTTOM: y + h - 1, LEFT: x, RIGHT: x + w - 1; other values: 0.
    static std::int32_t get(Bounded* b, std::int32_t edge);
    static std::int32_t getHeight(Bounded* b);
    // Writes the anchor point of b into p (only the axes the anchor names).
    static void getPoint(Point* p, Bounded* b, std::int32_t anchor);
    static bool move(Bounded* b, std::int32_t dx, std::int32_t dy);
    static bool set(Bounded* b, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    static bool set(Bounded* a, Bounded* b);
    static bool setPos(Bounded* b, std::int32_t x, std::int32_t y);
    static bool setSize(Bounded* b, std::int32_t w, std::int32_t h);
    // Moves b (size unchanged) so that its anchor point lies on (x, y).
    static bool setPos(Bounded* b, std::int32_t anchor, std::int32_t x, std::int32_t y);
    // Moves b so that its anchor point lies on ref's refAnchor point plus (dx, dy).
    static bool setPos(Bounded* b, std::int32_t anchor, Bounded* ref, std::int32_t refAnchor, std::int32_t dx,
                       std::int32_t dy);

    static void static_ctor();
    // Destroys every object in the pool.
    static void static_dtor();

    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
    Bounds* nextRecycled;

    static Bounds* firstRecycled;

protected:
    void dynamic_ctor(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void dynamic_dtor();
};
