#include "fmk/Rnd.h"

Rnd::Rnd() : x(123456789u), y(362436069u), z(21288629u), w(14921776u), carry(0u) { init(123456789); }

Rnd::Rnd(std::int32_t seed) : x(123456789u), y(362436069u), z(21288629u), w(14921776u), carry(0u) { init(seed); }

Rnd::Rnd(std::int32_t a, std::int32_t b, std::int32_t c)
    : x(123456789u), y(362436069u), z(21288629u), w(14921776u), carry(0u) {
    init(a, b, c);
}

Rnd::~Rnd() {}

void Rnd::init(std::int32_t seed) { init(seed, 362436069, 21288629); }

void Rnd::init(std::int32_t a, std::int32_t b, std::int32_t c) {
    x = static_cast<std::uint32_t>(a);
    y = static_cast<std::uint32_t>(b);
    z = static_cast<std::uint32_t>(c);
    w = 14921776u;
    carry = 0u;
}

std::int32_t Rnd::nextInt() { return step(x, y, z, w, carry); }

std::int32_t Rnd::nextLong() {
    nextInt();
    return nextInt();
}

std::int32_t Rnd::nextInt(std::int32_t n) {
    std::int64_t range = static_cast<std::int64_t>(n) + 1;
    std::int64_t r = nextInt() & 0x7FFFFFFF;
    // An empty range (n = -1) would divide by zero.
    if (range == 0) return 0;
    return static_cast<std::int32_t>(r % range);
}

std::int32_t Rnd::nextInt(std::int32_t a, std::int32_t b) {
    // The width b - a + 1 is a 32-bit word like every other value here: a span wider than
    // 2^31 wraps (and so reduces modulo a negative divisor) exactly as the generator's users
    // have always seen it.
    std::int32_t range = static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u);
    std::int32_t r = nextInt() & 0x7FFFFFFF;
    // The whole 32-bit span (b = a - 1 as words) would divide by zero: every draw is in it.
    if (range == 0) return static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(a));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(r % range) + static_cast<std::uint32_t>(a));
}

double Rnd::nextDouble() {
    std::int32_t p = nextInt() >> 5;
    std::int32_t q = nextInt() >> 6;
    return (static_cast<double>(p) * 67108864.0 + static_cast<double>(q)) * 1.1102230246251565e-16;
}

float Rnd::nextFloat() {
    std::int32_t d = nextInt() >> 8;
    return static_cast<float>(static_cast<double>(d) * 5.960464477539063e-08);
}
