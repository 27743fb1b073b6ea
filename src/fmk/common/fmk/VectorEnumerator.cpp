/*
 * Steps through a Vector by index, asking for its size before each step, without changing it.
 */
#include "fmk/VectorEnumerator.h"

#include "fmk/Vector.h"

VectorEnumerator::VectorEnumerator(Vector* v) : vector(v), nextIndex(0) {}

bool VectorEnumerator::hasMoreElements() { return vector && nextIndex < vector->size(); }

GnoObject* VectorEnumerator::nextElement() {
    if (!hasMoreElements()) return nullptr;
    return vector->elementAt(nextIndex++);
}
