/*
 * Hands out one owned object until destruction; free() keeps it, since nothing here could load it
 * again.
 */
#include "ResObject.h"

ResObject::ResObject(GnoObject* obj) : object(obj) {}

ResObject::~ResObject() {
    delete object;
    object = nullptr;
}

GnoObject* ResObject::get() { return object; }

void ResObject::free() {}

std::int32_t ResObject::getType() { return TYPE_OBJECT; }
