#pragma once
// A painter made of other painters, painted one after another (back to front) with the same
// offset, clip and pixel properties. Its rectangle is the smallest one holding all of theirs;
// moving it moves them all. The array owns its painters.

#include <cstdint>

#include "AbstractPainter.h"

class PainterArray : public AbstractPainter {
public:
    PainterArray();
    ~PainterArray() override;

    // Appends p (taken; null is ignored) and grows the rectangle over it.
    virtual void add(Painter* p);
    virtual std::int32_t size();
    // The painter at index, or null outside the array.
    virtual Painter* get(std::int32_t index);

    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;
    // Moves every painter by the change of b's position; the size stays that of the union.
    bool setBounds(Bounds* b) override;
    // Re-derives every painter and the union.
    void refresh() override;

    static void static_ctor() {}
    static void static_dtor() {}

private:
    void updateBounds();
    Painter** painters; // newArr array, grown as painters are added
    std::int32_t count;
};
