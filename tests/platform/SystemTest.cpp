/*
 * Checks the clock, the square root and the storage values against what the C library and the
 * system report. The clock is shared by the whole process, so the test that switches to the test
 * clock must switch back before it ends. The storage test needs the home root that TempRoots sets.
 */
#include "TempRoots.h"

#include <cmath>
#include <sys/statvfs.h>

#include "Osp/Base/Utility/Math.h"
#include "Osp/System/RuntimeInfo.h"
#include "Osp/System/SystemTime.h"

using Osp::Base::String;
using Osp::System::RuntimeInfo;
using Osp::System::SystemTime;

TEST(SystemTime, RealClockStartsNearZeroAndNeverGoesBack) {
    SystemTime::UseRealClock();
    Osp::Base::TimeSpan a, b;
    ASSERT_TRUE(SystemTime::GetUptime(a));
    EXPECT_GE(a.GetTicks(), 0);
    EXPECT_LT(a.GetTicks(), 3600 * 1000); // the process started moments ago
    ASSERT_TRUE(SystemTime::GetUptime(b));
    EXPECT_GE(b.GetTicks(), a.GetTicks());
}

TEST(SystemTime, TestClockMovesOnlyWhenTold) {
    SystemTime::SetTestClock(1000);
    Osp::Base::TimeSpan t;
    std::int64_t ticks = 0;
    ASSERT_TRUE(SystemTime::GetUptime(t));
    EXPECT_EQ(t.GetTicks(), 1000);
    SystemTime::AdvanceTestClock(20000);
    ASSERT_TRUE(SystemTime::GetTicks(ticks));
    EXPECT_EQ(ticks, 21000);
    // The value is 4294967301; cut to 32 bits it would be 5.
    SystemTime::SetTestClock(0x1'0000'0005LL); // beyond 32 bits: the caller cuts it
    SystemTime::GetUptime(t);
    EXPECT_EQ(t.GetTicks(), 0x1'0000'0005LL);
    SystemTime::UseRealClock();
    EXPECT_FALSE(SystemTime::IsTestClock());
    // Going back to the real clock dropped the old test time, so the count starts at 0 and not at
    // the large value set before.
    SystemTime::AdvanceTestClock(5); // starts the test clock at 0
    SystemTime::GetUptime(t);
    EXPECT_EQ(t.GetTicks(), 5);
    SystemTime::UseRealClock();
}

TEST(PlatformMath, Sqrt) {
    EXPECT_EQ(Osp::Base::Utility::Math::Sqrt(2.0), std::sqrt(2.0));
    EXPECT_EQ(Osp::Base::Utility::Math::Sqrt(0.0), 0.0);
    EXPECT_TRUE(std::isnan(Osp::Base::Utility::Math::Sqrt(-1.0)));
}

using RuntimeInfoTest = TempRoots;

TEST_F(RuntimeInfoTest, StorageValues) {
    std::int64_t v = 0;
    ASSERT_TRUE(RuntimeInfo::GetValue(String("AvailableInternalStorage"), v));
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(home.c_str(), &vfs), 0);
    // f_bavail counts blocks of f_frsize bytes that an unprivileged process may use.
    std::int64_t expected = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    EXPECT_GT(v, 0);
    // Other processes may write between the two measurements, hence the tolerance of 64 MiB.
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(expected), 64.0 * 1024 * 1024);
    ASSERT_TRUE(RuntimeInfo::GetValue(String("AvailableExternalStorage"), v));
    // The key is known, so the call succeeds, and -1 is its answer; an unknown key makes the call
    // itself fail.
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(RuntimeInfo::GetValue(String("NoSuchKey"), v));
}
