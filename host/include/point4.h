/*
 * Holds four floats, built directly or from a Point3 plus w, with indexing and exact equality.
 */
#pragma once
#include "point3.h"

class Point4 : public MaxHeapOperators {
public:
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Point4() = default;
    constexpr Point4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    constexpr Point4(const Point3& p, float ww) : x(p.x), y(p.y), z(p.z), w(ww) {}
    /* Offsets from x, so i must be 0 to 3 and the field order matters. */
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    constexpr bool operator==(const Point4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};
