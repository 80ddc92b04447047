/*
 * Two-component float vector arithmetic, all inline. Binary operators return a new vector, while
 * the compound ones change the object and return it so calls can be chained. The free functions
 * forward to the members, so the member code decides every result. Operator % is the dot product.
 */
#pragma once
#include <cmath>
#include "maxheap.h"

class Point2 : public MaxHeapOperators {
public:
    float x = 0, y = 0;
    constexpr Point2() = default;
    constexpr Point2(float xx, float yy) : x(xx), y(yy) {}
    /* A call must match one overload: two floats or two doubles work, but two ints or a float with
       a double are ambiguous. */
    constexpr Point2(double xx, double yy) : x((float)xx), y((float)yy) {}
    float& operator[](int i) { return i == 0 ? x : y; }
    const float& operator[](int i) const { return i == 0 ? x : y; }
    constexpr Point2 operator+(const Point2& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(const Point2& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Point2 operator/(float f) const { return {x / f, y / f}; }
    Point2& operator+=(const Point2& o) { x += o.x; y += o.y; return *this; }
    Point2& operator-=(const Point2& o) { x -= o.x; y -= o.y; return *this; }
    Point2& operator*=(float f) { x *= f; y *= f; return *this; }
    constexpr float operator%(const Point2& o) const { return x * o.x + y * o.y; }
    constexpr bool operator==(const Point2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2& o) const { return !(*this == o); }
    float Length() const { return std::sqrt(x * x + y * y); }
    float LengthSquared() const { return x * x + y * y; }
    /* The test avoids dividing by zero: (3, 4) has length 5 and gives (0.6, 0.8), while (0, 0)
       gives (0, 0). */
    Point2 Normalize() const { float l = Length(); return l > 0 ? Point2(x / l, y / l) : Point2(); }
};
inline constexpr Point2 operator*(float f, const Point2& p) { return p * f; }
inline float Length(const Point2& p) { return p.Length(); }
inline Point2 Normalize(const Point2& p) { return p.Normalize(); }
inline float DotProd(const Point2& a, const Point2& b) { return a % b; }
