#pragma once

#include <cstdint>

class MathUtils {
public:
    static std::int32_t abs(std::int32_t a);
    static std::int32_t min(std::int32_t a, std::int32_t b);
    static std::int32_t min(std::int32_t a, std::int32_t b, std::int32_t c);
    static std::int32_t max(std::int32_t a, std::int32_t b);
    static std::int32_t max(std::int32_t a, std::int32_t b, std::int32_t c);
    static std::int32_t sqr(std::int32_t a);
    // a when |v - a| < |v - b|, else b (a tie gives b).
    static std::int32_t getClosest(std::int32_t a, std::int32_t b, std::int32_t v);

    static void static_ctor() {}
    static void static_dtor() {}
};
