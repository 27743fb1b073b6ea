#include "Osp/System/SystemTime.h"

#include <atomic>
#include <chrono>

namespace Osp::System {

namespace {

using Clock = std::chrono::steady_clock;

// The moment the clock counts from: taken during start-up (see below), or at the first reading
// if another initialiser reads the clock earlier.
Clock::time_point processStart() {
    static const Clock::time_point start = Clock::now();
    return start;
}
[[maybe_unused]] const Clock::time_point takenAtStartUp = processStart();

std::atomic<bool> testClockOn{false};
std::atomic<std::int64_t> testClockMs{0};

std::int64_t readMs() {
    if (testClockOn.load()) return testClockMs.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart()).count();
}

} // namespace

bool SystemTime::GetUptime(Osp::Base::TimeSpan& uptime) {
    uptime.SetTicks(readMs());
    return true;
}

bool SystemTime::GetTicks(std::int64_t& ticks) {
    ticks = readMs();
    return true;
}

void SystemTime::SetTestClock(std::int64_t ms) {
    testClockMs.store(ms);
    testClockOn.store(true);
}

void SystemTime::AdvanceTestClock(std::int64_t ms) {
    if (!testClockOn.load()) SetTestClock(0);
    testClockMs.fetch_add(ms);
}

void SystemTime::UseRealClock() { testClockOn.store(false); }

bool SystemTime::IsTestClock() { return testClockOn.load(); }

} // namespace Osp::System
