/*
 * Reads the clock once when a timer is built and again in Finish, and turns the two microsecond
 * readings into whole milliseconds that fit an int.
 */
#include "build/row_build_cost.h"

#include <chrono>
#include <climits>

long long SteadyClockMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ElapsedMilliseconds(long long startUs, long long endUs) {
    if (endUs <= startUs) return 0;
    // Halves round up; the subtraction is done unsigned so that readings far
    // apart cannot overflow.
    const unsigned long long span = (unsigned long long)endUs - (unsigned long long)startUs;
    // 1499 us gives 1 and 1500 us gives 2; testing the remainder avoids adding 500 to a span that
    // might wrap.
    const unsigned long long ms = span / 1000 + (span % 1000 >= 500 ? 1 : 0);
    return ms > (unsigned long long)INT_MAX ? INT_MAX : (int)ms;
}

namespace {
long long Read(const QN_BuildCostClock& clock) { return clock ? clock() : SteadyClockMicroseconds(); }
}  // namespace

QN_BuildCostTimer::QN_BuildCostTimer(const QN_BuildCostClock& clock) : clock_(clock), start_(Read(clock)) {}

int QN_BuildCostTimer::Finish() const { return ElapsedMilliseconds(start_, Read(clock_)); }
