/*
 * Defines the base constructor and destructor, neither with work of its own.
 */
#include "Resource.h"

Resource::Resource() = default;
Resource::~Resource() = default;
