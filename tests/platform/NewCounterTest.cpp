// The allocation counter of the tests (tests/support/NewCounter): every test that says "allocates
// nothing" relies on it seeing every kind of allocation.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/NewCounter.h"

namespace {

// Called through volatile pointers, so that the compiler cannot drop a pair of calls.
void* (*volatile mallocFn)(std::size_t) = std::malloc;
void* (*volatile callocFn)(std::size_t, std::size_t) = std::calloc;
void* (*volatile reallocFn)(void*, std::size_t) = std::realloc;
void (*volatile freeFn)(void*) = std::free;
char* (*volatile strdupFn)(const char*) = ::strdup;

TEST(NewCounter, CountsNewMallocCallocReallocAndTheCLibrarysOwn) {
    struct Case {
        const char* name;
        long expected;
        void (*run)();
    } cases[] = {
        {"new", 1, [] { delete new (std::nothrow) int(7); }},
        {"new[]", 1,
         [] {
             int* volatile p = new int[100];
             delete[] p;
         }},
        {"a string and its characters", 2, [] { auto p = std::make_unique<std::string>(100, 'x'); }},
        {"malloc", 1, [] { freeFn(mallocFn(64)); }},
        {"calloc", 1, [] { freeFn(callocFn(8, 8)); }},
        {"realloc", 2, [] { freeFn(reallocFn(mallocFn(8), 4096)); }},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (A sanitizer's own strdup allocates past malloc.)
        {"strdup", 1, [] { freeFn(strdupFn("inside the C library")); }},
#endif
        {"free", 0, [] { freeFn(nullptr); }},
    };
    for (const Case& c : cases) {
        newcounter::start();
        c.run();
        EXPECT_EQ(newcounter::stop(), c.expected) << c.name;
    }
    // Nothing counts while counting is off.
    freeFn(mallocFn(16));
    newcounter::start();
    EXPECT_EQ(newcounter::stop(), 0);
}

} // namespace
