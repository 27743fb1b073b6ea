#pragma once
// A calendar without data: every field reads -1 and set does nothing.

#include <cstdint>

class Calendar {
public:
    static constexpr std::int32_t YEAR = 1;
    static constexpr std::int32_t MONTH = 2;
    static constexpr std::int32_t DAY_OF_MONTH = 5;
    static constexpr std::int32_t HOUR_OF_DAY = 11;
    static constexpr std::int32_t MINUTE = 12;
    static constexpr std::int32_t SECOND = 13;
    static constexpr std::int32_t MILLISECOND = 14;

    // The shared instance, made on the first call; dispose() deletes it.
    static Calendar* getInstance();
    static void dispose();

    virtual ~Calendar();
    virtual std::int32_t get(std::int32_t field);
    virtual void set(std::int32_t field, std::int32_t value);

    static void static_ctor() {}
    static void static_dtor() { dispose(); }

private:
    Calendar();
    static Calendar* instance;
};
