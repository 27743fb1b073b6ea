#pragma once
// A boxed 32-bit number and the static decimal and hexadecimal conversions.

#include <cstdint>

#include "fmk/GnoObject.h"

class Integer : public GnoObject {
public:
    static constexpr std::int32_t MIN_VALUE = INT32_MIN;
    static constexpr std::int32_t MAX_VALUE = INT32_MAX;

    explicit Integer(std::int32_t value);

    std::int32_t intValue() const { return value; }
    std::int32_t longValue() const { return value; }
    std::int16_t shortValue() const { return static_cast<std::int16_t>(value); }
    std::int8_t byteValue() const { return static_cast<std::int8_t>(value); }
    float floatValue() const { return static_cast<float>(value); }
    double doubleValue() const { return static_cast<double>(value); }

    // Compares with other's intValue() when other is an Integer or a Short; false otherwise.
    bool equals(GnoObject* other) override;
    using GnoObject::toString;

    // New strings; the caller deletes them.
    static Osp::Base::String* toString(std::int32_t n);
    // Lower-case digits of the 32-bit pattern without leading zeros.
    static Osp::Base::String* toHexString(std::int32_t n);
    // result = result x 10 + (code - 48) for every character: no sign, no checks; null or empty: 0.
    static std::int32_t parseInt(Osp::Base::String* str);

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t value;
};
