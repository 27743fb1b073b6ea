#pragma once
// The common base of the painters: an owned rectangle and optional owned pixel properties that
// apply to everything the painter draws.

#include <cstdint>

#include "Painter.h"

class Bounds;
class StringBuffer;

class AbstractPainter : public Painter {
public:
    AbstractPainter(); // rectangle (0, 0, 0, 0), no pixel properties
    ~AbstractPainter() override;

    // Takes all four values of b; true.
    bool setBounds(Bounds* b) override;
    void getBounds(Bounds* b) override;
    PixProps* getPixProps() override;
    // The painter takes p (may be null) and destroys it with itself; properties given earlier
    // are destroyed now.
    void setPixProps(PixProps* p) override;

    virtual std::int32_t getX();
    virtual std::int32_t getY();
    virtual std::int32_t getWidth();
    virtual std::int32_t getHeight();

    static void static_ctor() {}
    static void static_dtor() {}

    Bounds* bounds;     // owned
    PixProps* pixProps; // owned, may be null

protected:
    // A pooled PixProps holding the own properties combined with props; the caller frees it.
    PixProps* combineProps(PixProps* props);
    // ", " and the pixel properties' text when there are any (for the toString texts).
    void appendPixProps(StringBuffer* sb);

    void dynamic_ctor();
    void dynamic_dtor();
};
