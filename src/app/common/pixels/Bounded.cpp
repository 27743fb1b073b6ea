/*
 * Defines the destructor shared by all classes that have a rectangle.
 */
#include "Bounded.h"

Bounded::~Bounded() = default;
