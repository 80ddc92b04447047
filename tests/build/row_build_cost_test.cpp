// Whole milliseconds between two readings of the build-cost clock.
#include <gtest/gtest.h>

#include <climits>

#include "build/row_build_cost.h"

namespace {

TEST(BuildCostClock, ElapsedMillisecondsRoundAndSaturate) {
    struct Case {
        long long start, end;
        int ms;
    } cases[] = {
        {0, 0, 0},
        {0, 499, 0},
        {0, 500, 1},                           // halves round up
        {7, 1'000'007, 1000},
        {2'000, 1'000, 0},                     // a clock that went back
        {0, 3'000'000'000'000LL, INT_MAX},     // beyond the int range
        {LLONG_MIN, LLONG_MAX, INT_MAX},       // readings as far apart as they can be
        {-1'500, 0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ElapsedMilliseconds(c.start, c.end), c.ms) << c.start << " .. " << c.end;
}

TEST(BuildCostClock, TimerReadsTheGivenClockOrTheSteadyOne) {
    long long now = 5'000;
    const QN_BuildCostClock clock = [&now] { return now; };
    QN_BuildCostTimer timer(clock);
    now += 250'400;
    EXPECT_EQ(timer.Finish(), 250);

    const QN_BuildCostClock steady;
    const long long before = SteadyClockMicroseconds();
    QN_BuildCostTimer real(steady);
    EXPECT_GE(real.Finish(), 0);
    EXPECT_GE(SteadyClockMicroseconds(), before);
}

}  // namespace
