#pragma once
// Counts the allocations of the whole test program while counting is on, for the tests that
// check that code allocates nothing (the real-time path, an empty dispatch): every operator new
// and every call of malloc, calloc and realloc, whoever makes it (the program, the C++ library,
// the C libraries it links). NewCounter.cpp replaces those functions for the program that links
// it; they take their memory from the C library's functions (or a sanitizer's, when the program
// is built with one), found with dlsym(RTLD_NEXT). Any thread may allocate while counting is on;
// start() and stop() belong to one thread.

namespace newcounter {

void start();
// Stops counting and returns the allocations since start().
long stop();

} // namespace newcounter
