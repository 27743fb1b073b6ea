/*
 * Maps keys to values through two vectors kept in step: the key at index i belongs to the value at
 * index i. A search in one list yields the index used in the other, so an insertion or removal
 * must change both lists at the same place, or later pairs shift apart.
 */
#include "fmk/Hashtable.h"

#include "fmk/Vector.h"
#include "fmk/VectorEnumerator.h"

Hashtable::Hashtable() { dynamic_ctor(10); }

Hashtable::Hashtable(std::int32_t initialCapacity) { dynamic_ctor(initialCapacity); }

Hashtable::~Hashtable() { dynamic_dtor(); }

void Hashtable::dynamic_ctor(std::int32_t initialCapacity) {
    keyList = new Vector(initialCapacity);
    valueList = new Vector(initialCapacity);
}

void Hashtable::dynamic_dtor() {
    delete keyList;
    delete valueList;
    keyList = nullptr;
    valueList = nullptr;
}

void Hashtable::put(GnoObject* key, GnoObject* value) {
    // The looked-up key's equals decides, so an Integer 5 also finds a key stored as a Short 5;
    // the stored key object then stays and only the value changes.
    std::int32_t i = keyList->indexOf(key);
    if (i >= 0) {
        valueList->setElementAt(value, i);
        return;
    }
    keyList->addElement(key);
    valueList->addElement(value);
}

GnoObject* Hashtable::get(GnoObject* key) {
    std::int32_t i = keyList->indexOf(key);
    // Null means either an absent key or a stored null value; containsKey() tells them apart.
    return i >= 0 ? valueList->elementAt(i) : nullptr;
}

GnoObject* Hashtable::remove(GnoObject* key) {
    std::int32_t i = keyList->indexOf(key);
    if (i < 0) return nullptr;
    // Fetched before the removals, after which index i no longer refers to this pair.
    GnoObject* value = valueList->elementAt(i);
    keyList->removeElementAt(i);
    valueList->removeElementAt(i);
    return value;
}

GnoObject* Hashtable::removeElement(GnoObject* value) {
    std::int32_t i = valueList->indexOf(value);
    if (i < 0) return nullptr;
    // The stored object is returned, which may be a different one from the argument when equals
    // matched them.
    GnoObject* found = valueList->elementAt(i);
    keyList->removeElementAt(i);
    valueList->removeElementAt(i);
    return found;
}

bool Hashtable::containsKey(GnoObject* key) { return keyList->contains(key); }

bool Hashtable::contains(GnoObject* value) { return valueList->contains(value); }

std::int32_t Hashtable::size() { return keyList->size(); }

bool Hashtable::isEmpty() { return keyList->isEmpty(); }

VectorEnumerator* Hashtable::keys() { return new VectorEnumerator(keyList); }

VectorEnumerator* Hashtable::elements() { return new VectorEnumerator(valueList); }

void Hashtable::clear() {
    keyList->removeAllElements();
    valueList->removeAllElements();
}

// Pointers to keys or values held elsewhere dangle after this call. The new lists get Vector's
// default capacity, not the one given to the constructor.
void Hashtable::disposeElements() {
    keyList->disposeAllElements();
    valueList->disposeAllElements();
    delete keyList;
    delete valueList;
    keyList = new Vector();
    valueList = new Vector();
}
