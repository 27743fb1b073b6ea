#pragma once
// Three per-pixel adjustments that painters apply to source colours while blending:
// lightness (0 black, 256 unchanged, 512 white), saturation (0 grey, 256 unchanged) and
// opacity (multiplies all four channels by opacity / 256; 256 and above unchanged).
// Short-lived objects come from a LIFO recycling pool (alloc / free).

#include <cstdint>

#include "Osp/Base/String.h"

class PixProps {
public:
    PixProps(); // 256, 256, 256
    PixProps(std::int32_t l, std::int32_t s, std::int32_t o);
    explicit PixProps(PixProps* p);
    virtual ~PixProps();

    // Resets to lightness 512, saturation 0, opacity 256 and pushes this object onto the pool.
    virtual void free();
    virtual void setDefault();
    virtual bool isDefault();
    virtual void set(std::int32_t l, std::int32_t s, std::int32_t o);
    virtual void set(PixProps* p);
    // Multiplies each value by p's / 256 (lightness capped at 512); p null: nothing.
    virtual void scale(PixProps* p);
    // Both null: neutral; one null: a copy of the other; both: a, then scaled by b.
    virtual void set(PixProps* a, PixProps* b);
    // "PixProps %p: lightness = %d, saturation = %d, opacity = %d"; the caller deletes it.
    virtual Osp::Base::String* toString();

    // The pool head (or a new object) with the three values.
    static PixProps* alloc(std::int32_t l, std::int32_t s, std::int32_t o);
    // The pool head (or a new object) with neutral values.
    static PixProps* alloc();

    static void static_ctor();
    // Destroys every object in the pool.
    static void static_dtor();

    std::int32_t lightness;
    std::int32_t saturation;
    std::int32_t opacity;
    PixProps* nextRecycled;

    static PixProps* firstRecycled;

protected:
    void dynamic_ctor(std::int32_t l, std::int32_t s, std::int32_t o);
    void dynamic_dtor();
};
