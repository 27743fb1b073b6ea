#pragma once
// The pseudo-random generator of the voice effects: an xorshift word, a Weyl sequence and a
// lagged add-with-carry, summed. Each effect run has its own instance.

#include <cstdint>

class Rnd {
public:
    Rnd();                                               // seed 123456789
    explicit Rnd(std::int32_t seed);
    Rnd(std::int32_t a, std::int32_t b, std::int32_t c);
    virtual ~Rnd();

    // init(seed, 362436069, 21288629).
    virtual void init(std::int32_t seed);
    // x = a, y = b, z = c, w = 14921776, carry = 0.
    virtual void init(std::int32_t a, std::int32_t b, std::int32_t c);
    virtual std::int32_t nextInt();
    // Two draws; the second.
    virtual std::int32_t nextLong();
    // 0 .. n inclusive (n must not be -1).
    virtual std::int32_t nextInt(std::int32_t n);
    // a .. b inclusive.
    virtual std::int32_t nextInt(std::int32_t a, std::int32_t b);
    // About -0.5 .. 0.5.
    virtual double nextDouble();
    virtual float nextFloat();

    static void static_ctor() {}
    static void static_dtor() {}

    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t z;
    std::uint32_t w;
    std::uint32_t carry;
};
