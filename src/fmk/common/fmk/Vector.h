#pragma once
// A growable array of object pointers. The vector never copies and (apart from the dispose
// operations) never destroys its elements. Elements may be null; insertion order is kept.

#include <cstdint>

#include "fmk/GnoObject.h"

class VectorEnumerator;

class Vector : public GnoObject {
public:
    Vector();                                      // capacity 10, doubling
    explicit Vector(std::int32_t initialCapacity); // doubling
    Vector(std::int32_t initialCapacity, std::int32_t capacityIncrement);
    ~Vector() override;

    void addElement(GnoObject* obj);
    void insertElementAt(GnoObject* obj, std::int32_t index);
    void removeElementAt(std::int32_t index);
    // Removes the first element that indexOf finds; false when there is none.
    bool removeElement(GnoObject* obj);
    void removeAllElements();
    // Deletes every non-null element, then empties the vector.
    void disposeAllElements();
    // Removes the element at index, then deletes it.
    void disposeElementAt(std::int32_t index);

    // Plain slot access; index in 0 .. size() - 1 (the caller ensures it).
    GnoObject* elementAt(std::int32_t index);
    void setElementAt(GnoObject* obj, std::int32_t index);
    // Null when the vector is empty.
    GnoObject* firstElement();
    GnoObject* lastElement();

    // Null matches the first null slot; else obj->equals(element) decides. -1 when absent.
    std::int32_t indexOf(GnoObject* obj);
    std::int32_t indexOf(GnoObject* obj, std::int32_t from);
    std::int32_t lastIndexOf(GnoObject* obj);
    std::int32_t lastIndexOf(GnoObject* obj, std::int32_t from);
    bool contains(GnoObject* obj);

    std::int32_t size() const { return count; }
    bool isEmpty() const { return count == 0; }
    std::int32_t capacity() const;

    void ensureCapacity(std::int32_t minCapacity);
    void setSize(std::int32_t newSize);
    void trimToSize();
    // Copies the elements to array[0 .. size() - 1].
    void copyInto(GnoObject** array);
    // A new live enumerator over this vector; the caller deletes it.
    VectorEnumerator* elements();

    static void static_ctor() {}
    static void static_dtor() {}

    GnoObject** items; // slots from newArr; its length is the capacity
    std::int32_t count;
    std::int32_t increment; // growth step; 0 or less doubles

protected:
    void dynamic_ctor(std::int32_t initialCapacity, std::int32_t capacityIncrement);
    void dynamic_dtor();
    // Grows to at least minCapacity (step or doubling, whichever rule applies).
    bool grow(std::int32_t minCapacity);
};
