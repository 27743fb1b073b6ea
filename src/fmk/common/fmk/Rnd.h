#pragma once
// The pseudo-random generator of the voice effects: an xorshift word, a Weyl sequence and a
// lagged add-with-carry, summed. Each effect run has its own instance.

#include <cstdint>

class Rnd {
public:
    Rnd(); // seed 123456789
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

    // One draw on the five words (all arithmetic wrapping, shifts of the signed words
    // arithmetic): nextInt() is this on the object's own fields. Inline, so that a hot loop can
    // run it on copies of the words held in registers.
    static std::int32_t step(std::uint32_t& x, std::uint32_t& y, std::uint32_t& z, std::uint32_t& w,
                             std::uint32_t& carry) {
        x += 545925293u;
        y ^= y << 13;
        y ^= sar(y, 17);
        y ^= y << 5;
        std::uint32_t t = z + w + carry;
        z = w;
        w = t & 0x7FFFFFFFu;
        carry = sar(t, 31);
        return static_cast<std::int32_t>(x + y + w);
    }

    static void static_ctor() {}
    static void static_dtor() {}

    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t z;
    std::uint32_t w;
    std::uint32_t carry;

private:
    static std::uint32_t sar(std::uint32_t v, int n) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) >> n);
    }
};
