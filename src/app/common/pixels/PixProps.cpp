/*
 * Keeps three colour factors in fixed point, with 256 as one, and recycles the objects that hold
 * them through a list linked by nextRecycled. alloc takes the head or makes a new object, and free
 * puts an object back at the head. Factors from two sources are combined by copying the first and
 * scaling it by the second. static_dtor reaches only objects that are in the pool at that time, so
 * those still in use must be freed first to be deleted there.
 */
#include "PixProps.h"

#include <cstdio>

PixProps* PixProps::firstRecycled = nullptr;

PixProps::PixProps() { dynamic_ctor(256, 256, 256); }
PixProps::PixProps(std::int32_t l, std::int32_t s, std::int32_t o) { dynamic_ctor(l, s, o); }
PixProps::PixProps(PixProps* p) { dynamic_ctor(p->lightness, p->saturation, p->opacity); }
PixProps::~PixProps() { dynamic_dtor(); }

void PixProps::dynamic_ctor(std::int32_t l, std::int32_t s, std::int32_t o) {
    lightness = l;
    saturation = s;
    opacity = o;
    nextRecycled = nullptr;
}

void PixProps::dynamic_dtor() {}

void PixProps::free() {
    lightness = 512;
    saturation = 0;
    opacity = 256;
    // Free an object once per alloc: freeing the current head again would link it to itself and
    // static_dtor would follow a deleted object.
    nextRecycled = firstRecycled;
    firstRecycled = this;
}

void PixProps::setDefault() { set(256, 256, 256); }

bool PixProps::isDefault() { return lightness == 256 && saturation == 256 && opacity == 256; }

void PixProps::set(std::int32_t l, std::int32_t s, std::int32_t o) {
    lightness = l;
    saturation = s;
    opacity = o;
}

void PixProps::set(PixProps* p) { set(p->lightness, p->saturation, p->opacity); }

void PixProps::scale(PixProps* p) {
    if (p == nullptr) return;
    // 128 scaled by 128 gives 64, while 384 by 384 gives 576 and is capped at 512. Saturation and
    // opacity have no such cap.
    lightness = (lightness * p->lightness) >> 8;
    if (lightness > 512) lightness = 512;
    saturation = (saturation * p->saturation) >> 8;
    opacity = (opacity * p->opacity) >> 8;
}

void PixProps::set(PixProps* a, PixProps* b) {
    if (a == nullptr && b == nullptr) {
        setDefault();
    } else if (a == nullptr) {
        set(b);
    } else {
        set(a);
        // If b is this object, set(a) has already overwritten it, so b must be a different object
        // when both are given.
        scale(b);
    }
}

Osp::Base::String* PixProps::toString() {
    char text[128];
    std::snprintf(text, sizeof text, "PixProps %p: lightness = %d, saturation = %d, opacity = %d",
                  static_cast<void*>(this), static_cast<int>(lightness), static_cast<int>(saturation),
                  static_cast<int>(opacity));
    return new Osp::Base::String(text);
}

PixProps* PixProps::alloc(std::int32_t l, std::int32_t s, std::int32_t o) {
    PixProps* p = firstRecycled;
    if (p != nullptr) {
        firstRecycled = p->nextRecycled;
        p->nextRecycled = nullptr;
        p->set(l, s, o);
    } else {
        p = new PixProps(l, s, o);
    }
    return p;
}

PixProps* PixProps::alloc() {
    PixProps* p = alloc(0, 0, 0);
    // Needed for recycled objects too, since free leaves them at 512, 0, 256 and not at neutral
    // values.
    p->setDefault();
    return p;
}

void PixProps::static_ctor() { firstRecycled = nullptr; }

void PixProps::static_dtor() {
    while (firstRecycled != nullptr) {
        PixProps* p = firstRecycled;
        firstRecycled = p->nextRecycled;
        delete p;
    }
}
