/*
 * Hands out one object created on demand; dispose clears the pointer, so a later getInstance
 * builds a new one.
 */
#include "fmk/Calendar.h"

Calendar* Calendar::instance = nullptr;

Calendar::Calendar() {}

Calendar::~Calendar() {}

Calendar* Calendar::getInstance() {
    if (!instance) instance = new Calendar();
    return instance;
}

void Calendar::dispose() {
    delete instance;
    instance = nullptr;
}

std::int32_t Calendar::get(std::int32_t) { return -1; }

void Calendar::set(std::int32_t, std::int32_t) {}
