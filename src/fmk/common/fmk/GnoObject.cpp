/*
 * Gives objects a default identity, the address, and a wait built on polling. wait() raises the
 * object's own flag, queues the object in its waiters vector, made on the first wait, and yields
 * in a loop. notify() takes the front entry off that vector and clears the entry's flag, which
 * ends the loop.
 */
#include "fmk/GnoObject.h"

#include <atomic>
#include <cstdint>

#include "Osp/Base/Runtime/Thread.h"
#include "fmk/System.h"
#include "fmk/Vector.h"

GnoObject::GnoObject() { dynamic_ctor(); }

GnoObject::~GnoObject() { dynamic_dtor(); }

void GnoObject::dynamic_ctor() {
    waiters = nullptr;
    waiting = false;
}

void GnoObject::dynamic_dtor() {
    delete waiters;
    waiters = nullptr;
}

std::int32_t GnoObject::hashCode() {
    // Only the low 32 bits of the address are kept, so with 64-bit pointers two different objects
    // can share a hash.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
}

bool GnoObject::equals(GnoObject* other) { return other == this; }

Osp::Base::String* GnoObject::toString() { return new Osp::Base::String("object"); }

void GnoObject::wait() {
    waiting = true;
    if (!waiters) waiters = new Vector();
    waiters->addElement(this);
    // The flag is cleared by notify() from another party; it is read atomically so that the
    // loop really looks again after every yield.
    while (std::atomic_ref<bool>(waiting).load()) Osp::Base::Runtime::Thread::Yield();
}

void GnoObject::wait(std::int32_t timeoutMs) {
    waiting = true;
    if (!waiters) waiters = new Vector();
    waiters->addElement(this);
    std::int32_t start = System::currentTimeMillis();
    while (std::atomic_ref<bool>(waiting).load()) {
        Osp::Base::Runtime::Thread::Yield();
        // Subtracting as unsigned keeps the difference right when the clock wraps: from start
        // 0x7FFFFFFF to 0x80000001 gives 2.
        std::int32_t elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(System::currentTimeMillis()) -
                                                         static_cast<std::uint32_t>(start));
        // The exchange settles a race with notify(): a result of true means the flag was still up,
        // so the timeout won and this call must take its own entry out. When notify() cleared it
        // first, the entry is already gone and the loop condition ends the wait.
        if (elapsed > timeoutMs && std::atomic_ref<bool>(waiting).exchange(false)) {
            waiters->removeElement(this);
            return;
        }
    }
}

void GnoObject::notify() {
    if (!waiters || waiters->isEmpty()) return;
    GnoObject* first = waiters->elementAt(0);
    waiters->removeElementAt(0);
    if (first) std::atomic_ref<bool>(first->waiting).store(false);
}

void GnoObject::notifyAll() {}
