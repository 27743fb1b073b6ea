#pragma once
// The millisecond clock: the platform uptime, low 32 bits, read as a signed value.

#include <cstdint>

class System {
public:
    // Forwards to GETUPTIMEMS().
    static std::int32_t currentTimeMillis();

    static void static_ctor() {}
    static void static_dtor() {}
};

// The platform uptime in milliseconds, low 32 bits.
std::int32_t GETUPTIMEMS();
// The low 32 bits of the platform's system tick count.
std::int32_t GETTIMEMS();
