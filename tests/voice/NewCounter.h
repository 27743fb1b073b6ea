#pragma once
// Counts the calls of every operator new of the test program while counting is on (for the
// tests that check that real-time code allocates nothing). The replacement operators live in
// NewCounter.cpp and take their memory from malloc.

namespace newcounter {

void start();
// Stops counting and returns the calls since start().
long stop();

} // namespace newcounter
