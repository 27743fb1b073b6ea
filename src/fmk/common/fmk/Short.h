#pragma once
// A boxed 16-bit number and its static conversions.

#include <cstdint>

#include "fmk/GnoObject.h"

class Short : public GnoObject {
public:
    static constexpr std::int16_t MIN_VALUE = INT16_MIN;
    static constexpr std::int16_t MAX_VALUE = INT16_MAX;

    explicit Short(std::int16_t value);

    std::int32_t intValue() const { return value; }
    std::int32_t longValue() const { return value; }
    std::int16_t shortValue() const { return value; }
    std::int8_t byteValue() const { return static_cast<std::int8_t>(value); }
    float floatValue() const { return static_cast<float>(value); }
    double doubleValue() const { return static_cast<double>(value); }

    // Compares with other's shortValue() when other is a Short or an Integer; false otherwise.
    bool equals(GnoObject* other) override;
    using GnoObject::toString;

    static Osp::Base::String* toString(std::int16_t n);
    // A negative value is sign-extended first, so it gives eight digits.
    static Osp::Base::String* toHexString(std::int16_t n);
    // As Integer::parseInt, in 16-bit arithmetic (wraps modulo 65536).
    static std::int16_t parseShort(Osp::Base::String* str);

    static void static_ctor() {}
    static void static_dtor() {}

    std::int16_t value;
};
