/*
 * The seed is accepted but dropped, so instances draw alike.
 */
#include "fmk/Random.h"

Random::Random(std::int32_t) {}

Random::~Random() {}

std::int32_t Random::nextInt() { return 0; }
