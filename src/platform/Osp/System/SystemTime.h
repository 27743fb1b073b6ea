#pragma once
// The monotonic millisecond clock. It starts near 0 when the process starts. Tests can replace it
// with a virtual clock that moves only when told to, so that nothing has to sleep.

#include <cstdint>

#include "Osp/Base/TimeSpan.h"

namespace Osp::System {

class SystemTime {
public:
    // Time since the process started (or the test clock).
    static bool GetUptime(Osp::Base::TimeSpan& uptime);
    // The system tick count in milliseconds (or the test clock).
    static bool GetTicks(std::int64_t& ticks);

    // Test hook: from now on both clocks read ms until changed.
    static void SetTestClock(std::int64_t ms);
    // Test hook: moves the test clock forward (switches to it at 0 when the real clock is in use).
    static void AdvanceTestClock(std::int64_t ms);
    static void UseRealClock();
    static bool IsTestClock();
};

} // namespace Osp::System
