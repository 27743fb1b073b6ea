#pragma once
// The root class of the runtime library and of most application classes. Identity is the
// default equality; wait/notify are a cooperative busy wait that the application never uses.

#include <cstdint>

#include "Osp/Base/String.h"

class Vector;

class GnoObject {
public:
    GnoObject();
    virtual ~GnoObject();

    // The object's address as a number.
    virtual std::int32_t hashCode();
    // True only for this very object.
    virtual bool equals(GnoObject* other);
    // A new string "object"; the caller deletes it.
    virtual Osp::Base::String* toString();

    // Yields the thread until another party calls notify() on this object.
    void wait();
    // The same, giving up once more than timeoutMs milliseconds have passed.
    void wait(std::int32_t timeoutMs);
    // Releases the first waiter, if any.
    void notify();
    // Does nothing.
    void notifyAll();

    static void static_ctor() {}
    static void static_dtor() {}

    Vector* waiters; // owned, made on the first wait
    bool waiting;

protected:
    void dynamic_ctor();
    void dynamic_dtor();
};
