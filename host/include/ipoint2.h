// Integer screen points.
#pragma once
#include "maxheap.h"

// Holds a pair of int coordinates, zero by default, usable in constant expressions and equal only
// when both match.
class IPoint2 : public MaxHeapOperators {
public:
    int x = 0, y = 0;
    constexpr IPoint2() = default;
    constexpr IPoint2(int xx, int yy) : x(xx), y(yy) {}
    constexpr bool operator==(const IPoint2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const IPoint2& o) const { return !(*this == o); }
};
