// Time intervals: FOREVER, NEVER and intersection.
#pragma once
#include "maxtypes.h"
#include "maxheap.h"

// Holds a span of time with both ends included, and narrows it by intersection: starting from
// FOREVER and applying &= with each further span leaves the times common to them all. Emptiness
// has no flag of its own; it is the pair with both ends at TIME_NegInfinity, which is also what a
// default-constructed interval holds.
class Interval : public MaxHeapOperators {
    TimeValue start, end;
public:
    constexpr Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    constexpr Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
    constexpr TimeValue Start() const { return start; }
    constexpr TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) { start = s; end = e; }
    void SetStart(TimeValue s) { start = s; }
    void SetEnd(TimeValue e) { end = e; }
    void SetInfinite() { start = TIME_NegInfinity; end = TIME_PosInfinity; }
    void SetEmpty() { start = TIME_NegInfinity; end = TIME_NegInfinity; }
    void SetInstant(TimeValue t) { start = end = t; }
    // A reversed pair such as 10 to 5 is stored as given and does not count as empty, though
    // InInterval rejects every time for it.
    constexpr bool Empty() const { return start == TIME_NegInfinity && end == TIME_NegInfinity; }
    constexpr bool InInterval(TimeValue t) const { return !Empty() && t >= start && t <= end; }
    constexpr bool InInterval(const Interval& i) const { return InInterval(i.start) && InInterval(i.end); }
    // Both ends count: 0 to 10 gives 11, an instant gives 1.
    constexpr TimeValue Duration() const { return end - start + 1; }
    // Intersection; an empty result is NEVER.
    Interval operator&(const Interval& o) const {
        if (Empty() || o.Empty()) return Interval();
        TimeValue s = start > o.start ? start : o.start;
        TimeValue e = end < o.end ? end : o.end;
        // Disjoint spans cross here: 0 to 10 with 20 to 30 gives s = 20, e = 10. Spans that touch
        // at 10 keep that one instant.
        if (s > e) return Interval();
        return Interval(s, e);
    }
    Interval& operator&=(const Interval& o) { return *this = *this & o; }
    constexpr bool operator==(const Interval& o) const { return start == o.start && end == o.end; }
    constexpr bool operator!=(const Interval& o) const { return !(*this == o); }
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)
