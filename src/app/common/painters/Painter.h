#pragma once
// Anything that paints itself onto an image: the image painter, the nine-patch stretcher and
// the text painters. Screens paint their painters one after another, back to front.

#include <cstdint>

#include "pixels/Bounded.h"

class AppImage;
class PixProps;

class Painter : public Bounded {
public:
    ~Painter() override;

    // Draws the painter at its rectangle moved by (offX, offY), never outside clip (a rectangle
    // in target coordinates, always given) nor outside target. props (may be null) are applied
    // on top of the painter's own pixel properties. The default draws nothing.
    virtual void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props);
    // Re-derives the painter's size from its content (after a language change, say). The
    // default does nothing.
    virtual void refresh();
    // The painter's own pixel properties; the default has none.
    virtual PixProps* getPixProps();
    // Gives the painter pixel properties; the default ignores them.
    virtual void setPixProps(PixProps* p);

    static void static_ctor() {}
    static void static_dtor() {}
};
