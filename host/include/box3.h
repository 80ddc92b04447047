// Box3: an axis-aligned box; empty with pmin = +1e30, pmax = -1e30.
#pragma once
#include "matrix3.h"

// Grows from an inverted empty state: the first point added becomes both corners, and later ones
// push the corners outwards. Merging boxes and transforming them both go through that same
// point-wise growth. A box is empty when its minimum exceeds its maximum on any axis, so a single
// point or a flat box is not empty.
class Box3 : public MaxHeapOperators {
public:
    Point3 pmin, pmax;
    Box3() { Init(); }
    Box3(const Point3& a, const Point3& b) : pmin(a), pmax(b) {}
    void Init() { pmin = Point3(1e30f, 1e30f, 1e30f); pmax = Point3(-1e30f, -1e30f, -1e30f); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    // For a box fresh from Init the corners cancel out to the origin, so test IsEmpty first.
    Point3 Center() const { return (pmin + pmax) / 2.0f; }
    Point3 Width() const { return pmax - pmin; }
    Point3 Size() const { return pmax - pmin; }
    Box3& operator+=(const Point3& p) {
        pmin.x = p.x < pmin.x ? p.x : pmin.x;
        pmin.y = p.y < pmin.y ? p.y : pmin.y;
        pmin.z = p.z < pmin.z ? p.z : pmin.z;
        pmax.x = p.x > pmax.x ? p.x : pmax.x;
        pmax.y = p.y > pmax.y ? p.y : pmax.y;
        pmax.z = p.z > pmax.z ? p.z : pmax.z;
        return *this;
    }
    // An empty box is skipped because its corners, added as points, would stretch the result to
    // 1e30 both ways.
    Box3& operator+=(const Box3& b) { if (!b.IsEmpty()) { *this += b.pmin; *this += b.pmax; } return *this; }
    Box3 operator+(const Box3& b) const { Box3 r(*this); r += b; return r; }
    // Corner i: bit 0 picks x, bit 1 y, bit 2 z (0 min, 1 max).
    Point3 operator[](int i) const {
        // Corner 5 is binary 101: maximum x, minimum y, maximum z.
        return Point3((i & 1) ? pmax.x : pmin.x, (i & 2) ? pmax.y : pmin.y, (i & 4) ? pmax.z : pmin.z);
    }
    // The box around the eight transformed corners; empty stays empty.
    Box3 operator*(const Matrix3& tm) const {
        Box3 r;
        if (IsEmpty()) return r;
        // A rotation can make any corner the extreme one, so all eight are needed.
        for (int i = 0; i < 8; ++i) r += (*this)[i] * tm;
        return r;
    }
    Box3& operator*=(const Matrix3& tm) { return *this = *this * tm; }
    bool Contains(const Point3& p) const {
        // Points on the border count as inside.
        return p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y && p.z >= pmin.z && p.z <= pmax.z;
    }
    void EnlargeBy(float s) { pmin -= Point3(s, s, s); pmax += Point3(s, s, s); }
    void Translate(const Point3& p) { pmin += p; pmax += p; }
};
