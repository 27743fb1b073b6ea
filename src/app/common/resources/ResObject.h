#pragma once
// A resource holding any object, owned.

#include "Resource.h"

class ResObject : public Resource {
public:
    explicit ResObject(GnoObject* obj);
    ~ResObject() override; // deletes the object

    GnoObject* get() override;
    void free() override; // nothing
    std::int32_t getType() override;

    static void static_ctor() {}
    static void static_dtor() {}

    GnoObject* object;
};
