#pragma once
// Integer maths and fixed-point trigonometry on whole degrees, values scaled by 10000.

#include <cstdint>

class Math {
public:
    static std::int32_t abs(std::int32_t a);
    static std::int32_t min(std::int32_t a, std::int32_t b);
    static std::int32_t max(std::int32_t a, std::int32_t b);
    static double sqrt(double v);

    // cos(d degrees) x 10000 for any d; sin(d) = cos(90 - d).
    static std::int32_t cos(std::int32_t degrees);
    static std::int32_t sin(std::int32_t degrees);
    // Integer quotients sin / cos and cos / sin; 0 where the divisor is 0 (90 + 180k for tg,
    // 180k for ctg).
    static std::int32_t tg(std::int32_t degrees);
    static std::int32_t ctg(std::int32_t degrees);
    // The degree 0 .. 180 whose cosine is closest to value (x 10000); arcsin = 90 - arccos.
    static std::int32_t arccos(std::int32_t value);
    static std::int32_t arcsin(std::int32_t value);

    // Binary search in array[from .. to - 1], sorted ascending or descending: an exact match's
    // index, else the closer of the two last neighbours (a tie gives the lower index). from
    // when the range is empty.
    static std::int32_t search2(const std::int32_t* array, std::int32_t from, std::int32_t to, std::int32_t value,
                                bool ascending);
    // Linear: the first exact match from index from; else, at the first value past value, the
    // closer of it and its predecessor (from when that is the first element); the last index
    // when no value reaches value; from for an empty range.
    static std::int32_t search(const std::int32_t* array, std::int32_t from, std::int32_t to, std::int32_t value,
                               bool ascending);

    // Builds the cosine table (also done on first use); dispose() releases it.
    static void initCosTable();
    static void dispose();

    static void static_ctor() {}
    static void static_dtor() { dispose(); }

    // cos(d) x 10000 for d = 0 .. 90 (91 entries, newArr array); null until built.
    static std::int32_t* cosTable;
};
