/*
 * Answers get() with null and holds nothing, so free() has no work.
 */
#include "ResNull.h"

ResNull::ResNull() = default;
ResNull::~ResNull() = default;

GnoObject* ResNull::get() { return nullptr; }

void ResNull::free() {}

std::int32_t ResNull::getType() { return TYPE_NULL; }
