#include "NewCounter.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Plain variables under the compiler's atomic built-ins: no function of the C++ library may run
// here (an inline one could come from a file built with a sanitizer, which would run before the
// sanitizer's runtime is ready).
bool counting = false;
long calls = 0;

void count() {
    if (__atomic_load_n(&counting, __ATOMIC_RELAXED)) __atomic_fetch_add(&calls, 1, __ATOMIC_RELAXED);
}

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);

MallocFn realMalloc = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;
FreeFn realFree = nullptr;

// What is asked while the real functions are being looked up (dlsym allocates): handed out
// from here, never freed.
alignas(std::max_align_t) unsigned char bootstrap[64 * 1024];
std::size_t bootstrapUsed = 0;
bool resolving = false;

bool fromBootstrap(const void* p) {
    auto* b = static_cast<const unsigned char*>(p);
    return b >= bootstrap && b < bootstrap + sizeof bootstrap;
}

void* bootstrapTake(std::size_t n) {
    const std::size_t step = alignof(std::max_align_t);
    n = (n + step - 1) / step * step;
    if (n > sizeof bootstrap - bootstrapUsed) return nullptr;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += n;
    return p;
}

// Before main, on one thread: the program's first allocation looks the real functions up.
bool resolve() {
    if (realFree) return true;
    if (resolving) return false;
    resolving = true;
    realMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    realCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    realRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    realFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    resolving = false;
    if (!realMalloc || !realCalloc || !realRealloc || !realFree) std::abort();
    return true;
}

void* takeMemory(std::size_t n) { return resolve() ? realMalloc(n) : bootstrapTake(n); }

void* newMemory(std::size_t n) {
    count();
    return takeMemory(n ? n : 1);
}

} // namespace

void newcounter::start() {
    __atomic_store_n(&calls, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&counting, true, __ATOMIC_SEQ_CST);
}

long newcounter::stop() {
    __atomic_store_n(&counting, false, __ATOMIC_SEQ_CST);
    return __atomic_load_n(&calls, __ATOMIC_SEQ_CST);
}

extern "C" {

void* malloc(std::size_t n) noexcept {
    count();
    return takeMemory(n);
}

void* calloc(std::size_t count_, std::size_t size) noexcept {
    count();
    if (resolve()) return realCalloc(count_, size);
    if (size != 0 && count_ > static_cast<std::size_t>(-1) / size) return nullptr;
    return bootstrapTake(count_ * size); // zeroed: static storage, never handed out twice
}

void* realloc(void* p, std::size_t n) noexcept {
    count();
    if (p != nullptr && fromBootstrap(p)) {
        // Moved out of the bootstrap memory (its old size is not known: at most what follows).
        void* q = takeMemory(n);
        std::size_t room = static_cast<std::size_t>(bootstrap + sizeof bootstrap - static_cast<unsigned char*>(p));
        if (q != nullptr) std::memcpy(q, p, n < room ? n : room);
        return q;
    }
    if (resolve()) return realRealloc(p, n);
    return p == nullptr ? bootstrapTake(n) : nullptr;
}

void free(void* p) noexcept {
    if (p == nullptr || fromBootstrap(p)) return;
    if (resolve()) realFree(p);
}

} // extern "C"

void* operator new(std::size_t n) {
    if (void* p = newMemory(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = newMemory(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return newMemory(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return newMemory(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
