// Pixel properties, rectangles and points: their pools, the geometry functions and the anchors.

#include <gtest/gtest.h>

#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "pixels/Point.h"

namespace {

// A Bounded whose size is fixed, like a painter sized by its content: it takes only positions.
class FixedSize : public Bounded {
public:
    FixedSize(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) : r(x, y, w, h) {}
    // The position is stored before the size is compared, so a call that returns false has still
    // moved the object. The size in b is never taken over.
    bool setBounds(Bounds* b) override {
        r.x = b->x;
        r.y = b->y;
        return b->w == r.w && b->h == r.h;
    }
    void getBounds(Bounds* b) override { r.getBounds(b); }
    Bounds r;
};

// The fields are checked with EXPECT, so one call can report all four mismatches. A failure is
// reported at these lines, not at the caller's.
void expectRect(Bounds* b, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    EXPECT_EQ(b->x, x);
    EXPECT_EQ(b->y, y);
    EXPECT_EQ(b->w, w);
    EXPECT_EQ(b->h, h);
}

// Pools are process-wide; each test starts and ends with them empty.
class Pools : public ::testing::Test {
protected:
    // Empty pools let a test predict which pointer the next alloc returns; an object left by an
    // earlier test would be handed out first.
    void SetUp() override {
        Bounds::static_dtor();
        Point::static_dtor();
        PixProps::static_dtor();
    }
    void TearDown() override { SetUp(); }
};

// Counts only idle objects, by walking the list that links them. A temporary that a function takes
// and does not give back makes this number smaller, until the list is empty.
std::int32_t poolSize() {
    std::int32_t n = 0;
    for (Bounds* b = Bounds::firstRecycled; b != nullptr; b = b->nextRecycled) n++;
    return n;
}

} // namespace

TEST_F(Pools, PixPropsValuesAndScaling) {
    PixProps p;
    EXPECT_TRUE(p.isDefault());
    // Only the opacity is one step from neutral, which is enough for isDefault to be false.
    p.set(256, 256, 255);
    EXPECT_FALSE(p.isDefault());

    PixProps a(256, 256, 128), b(256, 256, 128), r;
    r.set(&a, &b);
    // Factors combine as fractions of 256: 128 x 128 / 256 = 64, while 256 x 256 / 256 stays 256.
    EXPECT_EQ(r.opacity, 64);
    EXPECT_EQ(r.lightness, 256);

    PixProps l(400, 256, 256);
    // 400 x 400 / 256 would be 625, above the upper limit of 512.
    r.set(&l, &l);
    EXPECT_EQ(r.lightness, 512); // capped
    EXPECT_EQ(r.saturation, 256);

    // A null argument counts as neutral. r still holds 512 from the previous step, so this also
    // shows that set overwrites the old values instead of scaling them.
    r.set(nullptr, nullptr);
    EXPECT_TRUE(r.isDefault());
    r.set(&a, nullptr);
    EXPECT_EQ(r.opacity, 128);
    r.set(nullptr, &l);
    EXPECT_EQ(r.lightness, 400);
    r.scale(nullptr);
    EXPECT_EQ(r.lightness, 400);

    PixProps copy(&l);
    EXPECT_EQ(copy.lightness, 400);

    Osp::Base::String* text = a.toString();
    // The address in the text differs between runs, so only the parts around it are compared. The
    // caller owns the returned string and must delete it.
    EXPECT_TRUE(text->EndsWith(": lightness = 256, saturation = 256, opacity = 128"));
    EXPECT_TRUE(text->StartsWith("PixProps 0x"));
    delete text;
}

TEST_F(Pools, PixPropsPoolIsLastInFirstOut) {
    PixProps* p = PixProps::alloc(1, 2, 3);
    PixProps* q = PixProps::alloc();
    EXPECT_TRUE(q->isDefault());
    EXPECT_NE(p, q);
    p->free();
    // p can still be read because free keeps the object in the pool. The values it leaves there
    // are not the neutral ones, so alloc without arguments must set all three itself.
    EXPECT_EQ(p->lightness, 512);
    EXPECT_EQ(p->saturation, 0);
    EXPECT_EQ(p->opacity, 256);
    q->free();
    // q was freed last and is the head of the list, so it comes back first and p second.
    PixProps* again = PixProps::alloc();
    EXPECT_EQ(again, q);
    EXPECT_TRUE(again->isDefault());
    // p is still in the pool here, so the null link shows that alloc detaches the object it hands
    // out.
    EXPECT_EQ(again->nextRecycled, nullptr);
    PixProps* second = PixProps::alloc(10, 20, 30);
    EXPECT_EQ(second, p);
    EXPECT_EQ(second->opacity, 30);
    EXPECT_EQ(PixProps::firstRecycled, nullptr);
    again->free();
    second->free(); // the fixture's static_dtor releases both
}

TEST_F(Pools, BoundsAndPointPools) {
    Bounds* b = Bounds::alloc(1, 2, 3, 4);
    b->free();
    Bounds* c = Bounds::alloc();
    EXPECT_EQ(c, b);
    // The object held 1, 2, 3, 4 when it was freed, and free does not clear it, so the zeros come
    // from alloc.
    expectRect(c, 0, 0, 0, 0);
    EXPECT_EQ(c->nextRecycled, nullptr);
    c->x = 9;
    c->free();
    EXPECT_EQ(c->x, 9); // Bounds::free leaves the values
    Bounds model(5, 6, 7, 8);
    Bounds* d = Bounds::alloc(&model);
    EXPECT_EQ(d, c);
    expectRect(d, 5, 6, 7, 8);
    FixedSize painter(1, 1, 20, 10);
    // Through the Bounded interface the values can only come from getBounds, which copies them
    // from painter.r.
    Bounds* e = Bounds::alloc(static_cast<Bounded*>(&painter));
    expectRect(e, 1, 1, 20, 10);
    d->free();
    e->free();

    Point* p = Point::alloc(3, 4);
    p->free();
    // Unlike Bounds::free, Point::free does clear the values.
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    Point* q = Point::alloc();
    EXPECT_EQ(q, p);
    Point model2(7, 8);
    q->free();
    Point* r = Point::alloc(&model2);
    EXPECT_EQ(r, p);
    EXPECT_EQ(r->x, 7);
    Osp::Base::String* text = r->toString();
    EXPECT_TRUE(text->EndsWith(": x = 7, y = 8"));
    delete text;
    r->free();
}

TEST_F(Pools, GeometryFunctionsReturnTheirTemporaries) {
    Bounds a(0, 0, 10, 10), b(5, 5, 10, 10);
    // These first calls fill the pool with the temporaries the functions need. Counting before
    // them would make their first allocations look like growth.
    Bounds::intersects(&a, &b);
    Bounds::intersect(&a, &b);
    Bounds::contains(&a, 1, 1);
    Bounds::setPos(&a, Bounds::CENTER, &b, Bounds::RIGHT | Bounds::BOTTOM, 1, 1);
    std::int32_t warm = poolSize();
    for (int i = 0; i < 100; i++) {
        Bounds::intersects(&a, &b);
        Bounds::intersect(&a, &b);
        // This overload, contains with two rectangles and equals are not in the warm-up. A steady
        // count therefore also means that they never need more temporaries at once than the
        // warm-up left in the pool.
        Bounds::intersect(&a, 240, 320);
        Bounds::contains(&a, &b);
        Bounds::equals(&a, &b);
        Bounds::setPos(&a, Bounds::CENTER, &b, Bounds::RIGHT | Bounds::BOTTOM, 1, 1);
    }
    EXPECT_EQ(poolSize(), warm); // no growth once warm: nothing leaks out of the pool
}

TEST_F(Pools, ContainsIncludesEveryEdge) {
    // The last pixel inside is (3 + 10 - 1, 4 + 5 - 1) = (12, 8), so column 13 and row 9 are the
    // first ones outside.
    Bounds b(3, 4, 10, 5);
    struct Case {
        std::int32_t x, y;
        bool in;
    } cases[] = {{3, 4, true},   {12, 4, true}, {3, 8, true},  {12, 8, true}, {2, 4, false},
                 {13, 4, false}, {3, 3, false}, {3, 9, false}, {7, 6, true}};
    for (auto c : cases) EXPECT_EQ(Bounds::contains(&b, c.x, c.y), c.in) << c.x << "," << c.y;

    // A rectangle contains its equal. outer starts one column earlier but also ends at 2 + 11 - 1
    // = 12, while off ends at 13, one column too far.
    Bounds inner(3, 4, 10, 5), outer(2, 4, 11, 5), off(4, 4, 10, 5);
    EXPECT_TRUE(Bounds::contains(&b, &inner));
    EXPECT_TRUE(Bounds::contains(&outer, &b));
    EXPECT_FALSE(Bounds::contains(&b, &off));
}

TEST_F(Pools, IntersectAndIntersects) {
    struct Case {
        Bounds a, b;
        std::int32_t x, y, w, h;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 5, 5, 5, 5, true},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, 10, 0, 0, 10, false}, // shares only an edge line
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 2, 3, 4, 5, true},
        {{-5, -5, 10, 10}, {0, 0, 3, 3}, 0, 0, 3, 3, true},
    };
    // The cases are taken by reference, and both intersects calls come first, because intersect
    // writes its result into c.a.
    for (auto& c : cases) {
        EXPECT_EQ(Bounds::intersects(&c.a, &c.b), c.overlap);
        EXPECT_EQ(Bounds::intersects(&c.b, &c.a), c.overlap);
        // The result is true even for the pair that only touches, so it does not tell whether the
        // rectangles overlap. isValid on the result does: there the width is 10 - 10 = 0.
        EXPECT_TRUE(Bounds::intersect(&c.a, &c.b));
        expectRect(&c.a, c.x, c.y, c.w, c.h);
        EXPECT_EQ(Bounds::isValid(&c.a), c.overlap);
    }
    Bounds a(0, 0, 10, 10), far(20, 20, 5, 5);
    // For rectangles that lie apart only the sign of the size is fixed, so callers must test
    // isValid before using the result.
    Bounds::intersect(&a, &far);
    EXPECT_LE(a.w, 0);
    EXPECT_LE(a.h, 0);
    EXPECT_FALSE(Bounds::isValid(&a));

    Bounds s(-5, 300, 20, 40);
    Bounds::intersect(&s, 240, 320);
    // Columns -5 to 14 are cut to 0 to 14, which is 15 wide, and rows 300 to 339 are cut at 320,
    // which leaves 20.
    expectRect(&s, 0, 300, 15, 20);
    Bounds huge(-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF); // edges that overflow 32 bits
    Bounds::intersect(&huge, 240, 320);
    EXPECT_FALSE(Bounds::isValid(&huge));
    Bounds wide(-1000, -1000, 0x7FFFFFFF, 0x7FFFFFFF);
    Bounds::intersect(&wide, 240, 320);
    // The right edge, -1000 + 0x7FFFFFFF, still fits in 32 bits and lies far beyond 240, so the
    // whole surface remains.
    expectRect(&wide, 0, 0, 240, 320);
}

TEST_F(Pools, EdgesAndSimpleSetters) {
    Bounds bar(0, 0, 240, 26);
    // Edges are the last pixel inside, not the first one outside: 0 + 26 - 1 = 25.
    EXPECT_EQ(Bounds::get(&bar, Bounds::BOTTOM), 25);
    EXPECT_EQ(Bounds::get(&bar, Bounds::TOP), 0);
    EXPECT_EQ(Bounds::get(&bar, Bounds::RIGHT), 239);
    EXPECT_EQ(Bounds::get(&bar, Bounds::LEFT), 0);
    EXPECT_EQ(Bounds::get(&bar, 3), 0);
    // The middle would lie near 120 or 13, so 0 shows that get computes no centre.
    EXPECT_EQ(Bounds::get(&bar, Bounds::CENTER), 0);
    EXPECT_EQ(Bounds::getHeight(&bar), 26);

    Bounds b;
    EXPECT_TRUE(b.setBounds(&bar));
    EXPECT_TRUE(Bounds::equals(&b, &bar));
    EXPECT_TRUE(Bounds::move(&b, 3, -4));
    expectRect(&b, 3, -4, 240, 26);
    EXPECT_TRUE(Bounds::setSize(&b, 1, 2));
    EXPECT_TRUE(Bounds::setPos(&b, 7, 8));
    expectRect(&b, 7, 8, 1, 2);
    EXPECT_TRUE(Bounds::set(&b, 1, 2, 3, 4));
    expectRect(&b, 1, 2, 3, 4);
    EXPECT_FALSE(Bounds::equals(&b, &bar));
    Bounds::set(&b, &bar);
    EXPECT_TRUE(Bounds::equals(&b, &bar));

    // The cast selects the constructor that takes a Bounded.
    Bounds fromBounded(static_cast<Bounded*>(&bar));
    EXPECT_TRUE(Bounds::equals(&fromBounded, &bar));
    Bounds two(240, 320);
    expectRect(&two, 0, 0, 240, 320);

    // A fixed-size object takes positions but reports a size it cannot take.
    FixedSize painter(0, 0, 20, 10);
    // setPos must pass the current size along with the new position, or the comparison in
    // FixedSize::setBounds would give false.
    EXPECT_TRUE(Bounds::setPos(&painter, 5, 6));
    EXPECT_FALSE(Bounds::set(&painter, 1, 1, 30, 30));
    // The refused call has moved the painter to (1, 1) all the same; only the size stayed.
    expectRect(&painter.r, 1, 1, 20, 10);

    Osp::Base::String* text = bar.toString();
    EXPECT_TRUE(text->StartsWith("Bounds 0x"));
    EXPECT_TRUE(text->EndsWith(": x = 0, y = 0, w = 240, h = 26"));
    delete text;
}

TEST_F(Pools, Anchors) {
    // Placing a 20 x 10 object: the anchor point of the result lies on the given point.
    struct Case {
        std::int32_t anchor, x, y, wantX, wantY;
    } cases[] = {
        {Bounds::TOP | Bounds::RIGHT, 239, 5, 220, 5},
        {Bounds::CENTER, 120, 160, 110, 155},
        {Bounds::TOP | Bounds::LEFT, 3, 4, 3, 4},
        {Bounds::BOTTOM | Bounds::LEFT, 3, 40, 3, 31},
        {Bounds::BOTTOM | Bounds::RIGHT, 239, 319, 220, 310},
        {Bounds::TOP | Bounds::CENTER, 120, 7, 110, 7}, // centred horizontally, top edge on y
        {Bounds::TOP | Bounds::BOTTOM | Bounds::LEFT | Bounds::RIGHT, 50, 60, 50, 60}, // TOP, LEFT win
    };
    for (auto c : cases) {
        Bounds b(0, 0, 20, 10);
        EXPECT_TRUE(Bounds::setPos(&b, c.anchor, c.x, c.y));
        // For BOTTOM and RIGHT the last pixel lands on the point: 239 - 20 + 1 = 220 and 319 - 10
        // + 1 = 310. For CENTER half the size is subtracted: 120 - 10 = 110 and 160 - 5 = 155.
        expectRect(&b, c.wantX, c.wantY, 20, 10);

        Point p(-1, -1);
        // getPoint is the inverse of setPos: the same anchor on the placed rectangle must give
        // back the point it was placed on.
        Bounds::getPoint(&p, &b, c.anchor);
        EXPECT_EQ(p.x, c.x) << c.anchor;
        EXPECT_EQ(p.y, c.y) << c.anchor;
    }
    // Only the axes the anchor names are written.
    Bounds b(10, 20, 30, 40);
    // -1 is no coordinate of the rectangle, so an axis that was not written can be recognised.
    Point p(-1, -1);
    Bounds::getPoint(&p, &b, Bounds::LEFT);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -1);
    Bounds::getPoint(&p, &b, Bounds::BOTTOM);
    // The last row is 20 + 40 - 1 = 59.
    EXPECT_EQ(p.y, 59);

    // Relative placement: below the reference's bottom-left corner, 2 pixels lower.
    Bounds ref(10, 20, 30, 40), item(0, 0, 8, 4);
    // The bottom edge is row 59, so an offset of 3 puts the top of item on row 62 and leaves rows
    // 60 and 61 free.
    Bounds::setPos(&item, Bounds::TOP | Bounds::LEFT, &ref, Bounds::BOTTOM | Bounds::LEFT, 0, 3);
    expectRect(&item, 10, 62, 8, 4);
    Bounds::setPos(&item, Bounds::CENTER, &ref, Bounds::CENTER, 0, 0);
    // The centre of ref is (10 + 15, 20 + 20) = (25, 40); minus half of 8 x 4 this gives (21, 38),
    // wherever item was before.
    expectRect(&item, 21, 38, 8, 4);
}
