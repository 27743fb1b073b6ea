/*
 * Holds a signed 64-bit count of milliseconds, zero by default, that can be read, replaced and
 * compared; a tick here is one millisecond.
 */
#pragma once
// A length of time in milliseconds.

#include <cstdint>

namespace Osp::Base {

class TimeSpan {
public:
    TimeSpan() = default;
    explicit TimeSpan(std::int64_t milliseconds) : ms_(milliseconds) {}
    std::int64_t GetTicks() const { return ms_; }
    void SetTicks(std::int64_t milliseconds) { ms_ = milliseconds; }
    friend bool operator==(const TimeSpan& a, const TimeSpan& b) { return a.ms_ == b.ms_; }

private:
    std::int64_t ms_ = 0;
};

} // namespace Osp::Base
