/*
 * Boxes a 32-bit number and converts between numbers and text. Both formatters fill a local buffer
 * from its end backwards, because division and shifting yield the lowest digit first, then copy
 * the used tail into a new string.
 */
#include "fmk/Integer.h"

#include "fmk/Short.h"

Integer::Integer(std::int32_t v) : value(v) {}

bool Integer::equals(GnoObject* other) {
    if (!other) return false;
    if (auto* i = dynamic_cast<Integer*>(other)) return value == i->intValue();
    if (auto* s = dynamic_cast<Short*>(other)) return value == s->intValue();
    return false;
}

Osp::Base::String* Integer::toString(std::int32_t n) {
    // The longest result, -2147483648, takes 11 characters.
    char16_t text[12];
    std::int32_t pos = 12;
    // Work on the magnitude as unsigned so that the most negative value needs no special case.
    std::uint32_t m = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    // Testing after the first digit makes 0 come out as "0" rather than as an empty string.
    do {
        text[--pos] = static_cast<char16_t>(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (n < 0) text[--pos] = u'-';
    return new Osp::Base::String(text + pos, 12 - pos);
}

Osp::Base::String* Integer::toHexString(std::int32_t n) {
    static const char16_t DIGITS[] = u"0123456789abcdef";
    // Eight digits of 4 bits cover the whole word: -1 gives "ffffffff".
    char16_t text[8];
    std::int32_t pos = 8;
    std::uint32_t m = static_cast<std::uint32_t>(n);
    do {
        text[--pos] = DIGITS[m & 15];
        m >>= 4;
    } while (m != 0);
    return new Osp::Base::String(text + pos, 8 - pos);
}

std::int32_t Integer::parseInt(Osp::Base::String* str) {
    if (!str) return 0;
    std::uint32_t result = 0; // wraps on overflow, as 32-bit words do
    for (std::int32_t i = 0; i < str->GetLength(); i++) {
        // For "42" the result goes 0, 4, 42. Callers must pass digits only, since other characters
        // are added in the same way.
        result = result * 10u + static_cast<std::uint32_t>(static_cast<std::int32_t>(str->CharAt(i)) - 48);
    }
    return static_cast<std::int32_t>(result);
}
