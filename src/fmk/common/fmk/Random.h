#pragma once
// An empty companion of Rnd: it keeps no state and always draws 0.

#include <cstdint>

class Random {
public:
    explicit Random(std::int32_t seed);
    virtual ~Random();
    virtual std::int32_t nextInt();

    static void static_ctor() {}
    static void static_dtor() {}
};
