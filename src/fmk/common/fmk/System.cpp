#include "fmk/System.h"

#include "Osp/Base/TimeSpan.h"
#include "Osp/System/SystemTime.h"

std::int32_t System::currentTimeMillis() { return GETUPTIMEMS(); }

std::int32_t GETUPTIMEMS() {
    // The tick count is only the starting value: GetUptime overwrites it when it succeeds.
    Osp::Base::TimeSpan uptime(GETTIMEMS());
    Osp::System::SystemTime::GetUptime(uptime);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(uptime.GetTicks())));
}

std::int32_t GETTIMEMS() {
    std::int64_t ticks = 0;
    Osp::System::SystemTime::GetTicks(ticks);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks)));
}
