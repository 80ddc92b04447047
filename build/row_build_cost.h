// The cost of one row's build, as the adaptive update reads it: whole
// milliseconds of a steady clock from the start of the row's own work to its
// end. The clock can be replaced (tests give the object one that advances by
// a set step), so the rule's waits can be checked without timing anything.
#pragma once
#include <functional>

// Microseconds on a steady clock; only differences between readings matter.
using QN_BuildCostClock = std::function<long long()>;

// The default clock: std::chrono::steady_clock, in microseconds.
long long SteadyClockMicroseconds();

// Whole milliseconds from `startUs` to `endUs`, rounded to the nearest; a
// clock that went back gives 0 and a span beyond the int range saturates.
int ElapsedMilliseconds(long long startUs, long long endUs);

// Reads `clock` (the steady clock when it is empty) at construction and
// again in Finish, and answers the milliseconds in between.
class QN_BuildCostTimer {
public:
    explicit QN_BuildCostTimer(const QN_BuildCostClock& clock);
    int Finish() const;

private:
    const QN_BuildCostClock& clock_;
    long long start_;
};
