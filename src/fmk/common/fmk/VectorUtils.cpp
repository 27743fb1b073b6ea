#include "fmk/VectorUtils.h"

#include "fmk/Vector.h"

void VectorUtils::append(Vector* dst, Vector* src) {
    if (!dst || !src) return;
    // Read the size once, so that appending a vector to itself doubles it rather than looping.
    std::int32_t n = src->size();
    for (std::int32_t i = 0; i < n; i++) dst->addElement(src->elementAt(i));
}
