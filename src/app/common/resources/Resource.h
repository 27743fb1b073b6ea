#pragma once
// One entry of the resource registry. A resource owns what it holds and deletes it with itself.

#include <cstdint>

#include "fmk/GnoObject.h"

class Resource : public GnoObject {
public:
    // Type codes of getType().
    static constexpr std::int32_t TYPE_NULL = 0;
    static constexpr std::int32_t TYPE_STRING = 1;
    static constexpr std::int32_t TYPE_IMAGE = 2;
    static constexpr std::int32_t TYPE_FONT = 3;
    static constexpr std::int32_t TYPE_OBJECT = 4;

    Resource();
    ~Resource() override;

    // The held object, loading it first where the kind loads lazily.
    virtual GnoObject* get() = 0;
    // Lets go of a lazily loaded object so that the next get() loads it again.
    virtual void free() = 0;
    virtual std::int32_t getType() = 0;

    static void static_ctor() {}
    static void static_dtor() {}
};
