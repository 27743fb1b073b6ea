#pragma once
// A painter of one colour: its rectangle filled with a premultiplied 0xAARRGGBB colour, blended
// over what lies below (an opaque colour covers it).

#include <cstdint>

#include "AbstractPainter.h"

class PaColor : public AbstractPainter {
public:
    PaColor(); // transparent, rectangle (0, 0, 0, 0)
    PaColor(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    ~PaColor() override;

    // The rectangle moved by (offX, offY), cut to clip and target; props on top of the own ones.
    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;

    virtual void setArgb(std::uint32_t argb);
    virtual std::uint32_t getArgb();

    static void static_ctor() {}
    static void static_dtor() {}

    std::uint32_t argb;
};
