/*
 * A boxed 16-bit value that leaves formatting and parsing to Integer, widening the argument or
 * narrowing the result.
 */
#include "fmk/Short.h"

#include "fmk/Integer.h"

Short::Short(std::int16_t v) : value(v) {}

bool Short::equals(GnoObject* other) {
    if (!other) return false;
    if (auto* s = dynamic_cast<Short*>(other)) return value == s->shortValue();
    if (auto* i = dynamic_cast<Integer*>(other)) return value == i->shortValue();
    return false;
}

Osp::Base::String* Short::toString(std::int16_t n) { return Integer::toString(n); }

Osp::Base::String* Short::toHexString(std::int16_t n) { return Integer::toHexString(n); }

std::int16_t Short::parseShort(Osp::Base::String* str) {
    // Only the low 16 bits survive: a parsed 40000 becomes 40000 - 65536 = -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(Integer::parseInt(str))));
}
