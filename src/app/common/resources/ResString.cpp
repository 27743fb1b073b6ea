/*
 * Holds its text as an owned array in both forms: a single string becomes an array of one, so
 * get(), release() and replace() need no second case.
 */
#include "ResString.h"

#include "fmk/GnoArray.h"

using Osp::Base::String;

namespace {
String** singleEntry(String* s) {
    String** arr = newArr<String*>(1);
    if (arr) {
        arr[0] = s;
    } else {
        // The string was taken over, so it is deleted when there is no array to hold it.
        delete s;
    }
    return arr;
}
} // namespace

ResString::ResString(String* s) : strings(singleEntry(s)) {}

ResString::ResString(String** perLanguage) : strings(perLanguage) {}

ResString::~ResString() { release(); }

void ResString::release() {
    for (std::int32_t i = 0; i < arrLen(strings); i++) delete strings[i];
    deleteArrFunc(strings);
    strings = nullptr;
}

GnoObject* ResString::get() { return reinterpret_cast<GnoObject*>(strings); }

void ResString::free() {}

std::int32_t ResString::getType() { return TYPE_STRING; }

void ResString::replace(String* s) {
    // A held string handed back in stays alive as the new entry.
    for (std::int32_t i = 0; i < arrLen(strings); i++) {
        if (strings[i] == s) strings[i] = nullptr;
    }
    release();
    strings = singleEntry(s);
}

void ResString::replace(String** perLanguage) {
    // Without this test release() would delete the very array that is about to be kept.
    if (perLanguage == strings) return;
    release();
    strings = perLanguage;
}
