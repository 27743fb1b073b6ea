#pragma once
// A key/value map kept as two parallel vectors: linear lookups, insertion order. Keys match
// as Vector::indexOf matches them (the looked-up key's equals decides).

#include <cstdint>

#include "fmk/GnoObject.h"

class Vector;
class VectorEnumerator;

class Hashtable : public GnoObject {
public:
    Hashtable();
    explicit Hashtable(std::int32_t initialCapacity);
    // Deletes the two lists, not the keys and values.
    ~Hashtable() override;

    // Replaces the value of a present key, else appends the pair.
    void put(GnoObject* key, GnoObject* value);
    GnoObject* get(GnoObject* key);
    // Removes the pair; returns the value or null.
    GnoObject* remove(GnoObject* key);
    // Removes the pair holding value; returns it or null.
    GnoObject* removeElement(GnoObject* value);
    bool containsKey(GnoObject* key);
    bool contains(GnoObject* value);
    std::int32_t size();
    bool isEmpty();
    // New enumerators; the caller deletes them.
    VectorEnumerator* keys();
    VectorEnumerator* elements();
    // Empties both lists; nothing is destroyed.
    void clear();
    // Deletes every key and value, then starts again with two empty lists.
    void disposeElements();

    static void static_ctor() {}
    static void static_dtor() {}

    Vector* keyList;
    Vector* valueList;

protected:
    void dynamic_ctor(std::int32_t initialCapacity);
    void dynamic_dtor();
};
