#pragma once
// Anything that has a rectangle: plain rectangles and painters. The geometry functions of
// Bounds work on any Bounded through these two operations.

#include "fmk/GnoObject.h"

class Bounds;

class Bounded : public GnoObject {
public:
    ~Bounded() override;

    // Gives the object the rectangle b as far as it allows; true when its rectangle now equals b.
    virtual bool setBounds(Bounds* b) = 0;
    // Writes the object's rectangle into b.
    virtual void getBounds(Bounds* b) = 0;

    static void static_ctor() {}
    static void static_dtor() {}
};
