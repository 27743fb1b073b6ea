/*
 * Implements a growable array of object pointers on one newArr block: the block's length is the
 * capacity, and count says how many leading slots are in use. Additions, ensureCapacity and
 * setSize call grow when the block is too short, and trimToSize cuts it back to count. Searches
 * compare through equals, and removal by object builds on them. Slots given up by a removal or a
 * shrink are set to null, and only the dispose methods delete the objects themselves.
 */
#include "fmk/Vector.h"

#include <cstring>

#include "fmk/GnoArray.h"
#include "fmk/VectorEnumerator.h"

Vector::Vector() { dynamic_ctor(10, 0); }

Vector::Vector(std::int32_t initialCapacity) { dynamic_ctor(initialCapacity, 0); }

Vector::Vector(std::int32_t initialCapacity, std::int32_t capacityIncrement) {
    dynamic_ctor(initialCapacity, capacityIncrement);
}

Vector::~Vector() { dynamic_dtor(); }

void Vector::dynamic_ctor(std::int32_t initialCapacity, std::int32_t capacityIncrement) {
    items = newArr<GnoObject*>(initialCapacity < 0 ? 0 : initialCapacity);
    count = 0;
    increment = capacityIncrement;
}

void Vector::dynamic_dtor() {
    deleteArrFunc(items);
    items = nullptr;
    count = 0;
}

std::int32_t Vector::capacity() const { return arrLen(items); }

// Computes the new length in 64 bits, so doubling a large capacity can't overflow. With capacity
// 10 and minCapacity 11, an increment of 0 gives 20 slots and an increment of 5 gives 15. On false
// the old block and its elements are untouched.
bool Vector::grow(std::int32_t minCapacity) {
    std::int32_t old = capacity();
    std::int64_t wanted =
        increment > 0 ? static_cast<std::int64_t>(old) + increment : 2 * static_cast<std::int64_t>(old);
    // Doubling a capacity of 0 gives 0 again, so the request itself must set the length here.
    if (wanted < minCapacity) wanted = minCapacity;
    if (wanted > ARR_MAX_LEN) wanted = ARR_MAX_LEN;
    // Still too small after the cap means that minCapacity exceeds ARR_MAX_LEN.
    if (wanted < minCapacity) return false;
    GnoObject** grown = newArr<GnoObject*>(static_cast<std::int32_t>(wanted));
    if (!grown) return false;
    if (count > 0) std::memcpy(grown, items, sizeof(GnoObject*) * static_cast<std::size_t>(count));
    deleteArrFunc(items);
    items = grown;
    return true;
}

void Vector::ensureCapacity(std::int32_t minCapacity) {
    if (minCapacity > capacity()) grow(minCapacity);
}

// If grow fails, the vector stays as it was and obj is not added; size() shows the difference.
void Vector::addElement(GnoObject* obj) {
    if (count + 1 > capacity() && !grow(count + 1)) return;
    items[count++] = obj;
}

void Vector::insertElementAt(GnoObject* obj, std::int32_t index) {
    if (index < 0 || index > count) return;
    if (count + 1 > capacity() && !grow(count + 1)) return;
    // The two ranges overlap, hence memmove. An index equal to count moves nothing and appends.
    std::memmove(items + index + 1, items + index, sizeof(GnoObject*) * static_cast<std::size_t>(count - index));
    items[index] = obj;
    count++;
}

void Vector::removeElementAt(std::int32_t index) {
    if (index < 0 || index >= count) return;
    // With count 5 and index 1, three pointers move down and slot 4 is cleared.
    std::memmove(items + index, items + index + 1, sizeof(GnoObject*) * static_cast<std::size_t>(count - index - 1));
    count--;
    items[count] = nullptr;
}

bool Vector::removeElement(GnoObject* obj) {
    std::int32_t i = indexOf(obj);
    if (i < 0) return false;
    removeElementAt(i);
    return true;
}

void Vector::removeAllElements() {
    for (std::int32_t i = 0; i < count; i++) items[i] = nullptr;
    count = 0;
}

// Each slot is deleted separately, so an object may be held in one slot only.
void Vector::disposeAllElements() {
    for (std::int32_t i = 0; i < count; i++) {
        delete items[i];
        items[i] = nullptr;
    }
    count = 0;
}

void Vector::disposeElementAt(std::int32_t index) {
    if (index < 0 || index >= count) return;
    GnoObject* obj = items[index];
    // The slot goes first, so the object's destructor already sees the vector without it.
    removeElementAt(index);
    delete obj;
}

GnoObject* Vector::elementAt(std::int32_t index) { return items[index]; }

void Vector::setElementAt(GnoObject* obj, std::int32_t index) { items[index] = obj; }

GnoObject* Vector::firstElement() { return count > 0 ? items[0] : nullptr; }

GnoObject* Vector::lastElement() { return count > 0 ? items[count - 1] : nullptr; }

std::int32_t Vector::indexOf(GnoObject* obj) { return indexOf(obj, 0); }

// equals is called on obj, never on the slot, so a null slot reaches it only as an argument.
std::int32_t Vector::indexOf(GnoObject* obj, std::int32_t from) {
    if (from < 0) from = 0;
    for (std::int32_t i = from; i < count; i++) {
        if (obj == nullptr ? items[i] == nullptr : obj->equals(items[i])) return i;
    }
    return -1;
}

std::int32_t Vector::lastIndexOf(GnoObject* obj) { return lastIndexOf(obj, count - 1); }

std::int32_t Vector::lastIndexOf(GnoObject* obj, std::int32_t from) {
    // Also covers the empty vector: from becomes -1 and the loop doesn't run.
    if (from >= count) from = count - 1;
    for (std::int32_t i = from; i >= 0; i--) {
        if (obj == nullptr ? items[i] == nullptr : obj->equals(items[i])) return i;
    }
    return -1;
}

bool Vector::contains(GnoObject* obj) { return indexOf(obj) >= 0; }

void Vector::setSize(std::int32_t newSize) {
    if (newSize < 0) return;
    if (newSize > capacity() && !grow(newSize)) return;
    // Shrinking drops the pointers without deleting the objects.
    for (std::int32_t i = newSize; i < count; i++) items[i] = nullptr;
    count = newSize;
}

void Vector::trimToSize() {
    if (count >= capacity()) return;
    GnoObject** trimmed = newArr<GnoObject*>(count);
    if (!trimmed) return;
    if (count > 0) std::memcpy(trimmed, items, sizeof(GnoObject*) * static_cast<std::size_t>(count));
    deleteArrFunc(items);
    items = trimmed;
}

void Vector::copyInto(GnoObject** array) {
    for (std::int32_t i = 0; i < count; i++) array[i] = items[i];
}

VectorEnumerator* Vector::elements() { return new VectorEnumerator(this); }
