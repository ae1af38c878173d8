/*
 * Drives the schedule with made-up times in seconds, so the test never waits. Start arms the first
 * try, Begin marks it as running, Failed sets the next wait and Stop ends the sequence.
 */
#include <gtest/gtest.h>

#include "link/ReconnectSchedule.h"

namespace tally {
namespace {

TEST(ReconnectScheduleTest, WaitsOneSecondThenDoublesUpToThirtyUntilStopped) {
    ReconnectSchedule s;
    EXPECT_FALSE(s.Active());
    s.Start(100);
    EXPECT_FALSE(s.Due(100.9));
    EXPECT_TRUE(s.Due(101));
    // 0.8 seconds remain until 101, shown rounded up as 1.
    EXPECT_EQ(s.SecondsLeft(100.2), 1);
    double now = 101;
    const double waits[] = {2, 4, 8, 16, 30, 30};
    for (double wait : waits) {
        s.Begin();
        EXPECT_TRUE(s.Trying());
        EXPECT_FALSE(s.Due(now + 1000)) << "nothing is due while a try runs";
        s.Failed(now);
        EXPECT_EQ(s.SecondsLeft(now), static_cast<int>(wait));
        now += wait;
        EXPECT_TRUE(s.Due(now));
    }
    s.Stop();
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.Due(now + 1000));
    s.Start(now);
    EXPECT_EQ(s.SecondsLeft(now), 1) << "a new drop starts from one second again";
}

}  // namespace
}  // namespace tally
