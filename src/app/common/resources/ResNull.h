#pragma once
// The resource behind id 0: no string, no image.

#include "Resource.h"

class ResNull : public Resource {
public:
    ResNull();
    ~ResNull() override;

    GnoObject* get() override; // null
    void free() override;      // nothing
    std::int32_t getType() override;

    static void static_ctor() {}
    static void static_dtor() {}
};
