#pragma once
// Walks a vector live: elements added after the enumerator was made are still reached.

#include <cstdint>

#include "fmk/Enumeration.h"

class Vector;

class VectorEnumerator : public Enumeration {
public:
    explicit VectorEnumerator(Vector* vector);
    ~VectorEnumerator() override = default;

    bool hasMoreElements() override;
    // Null once the end is reached.
    GnoObject* nextElement() override;

    Vector* vector; // not owned
    std::int32_t nextIndex;
};
