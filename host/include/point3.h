// Point3: the host's 3D vector. Normalising the zero vector gives zero.
#pragma once
#include <cmath>
#include <type_traits>
#include "maxheap.h"

class Point3 : public MaxHeapOperators {
public:
    float x = 0, y = 0, z = 0;
    constexpr Point3() = default;
    // Accepts any mix of arithmetic types, such as (1, 0.5, 2.0f), without overload ambiguity, and
    // narrows each to float. The enable_if removes this constructor for other argument types.
    template <class A, class B, class C,
              class = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C>>>
    constexpr Point3(A xx, B yy, C zz) : x((float)xx), y((float)yy), z((float)zz) {}
    // Reads three consecutive floats, so af must point to at least that many. Being explicit, it
    // keeps a float pointer from silently turning into a vector.
    explicit Point3(const float* af) : x(af[0]), y(af[1]), z(af[2]) {}

    static const Point3 Origin;
    static const Point3 XAxis;
    static const Point3 YAxis;
    static const Point3 ZAxis;

    // Index 0 is x, 1 is y and any other value is z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Lets the vector be passed where a float array is expected. This relies on x, y and z staying
    // adjacent and in this order, and the pointer is valid only while the object lives.
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    void Set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }

    constexpr Point3 operator-() const { return {-x, -y, -z}; }
    constexpr Point3 operator+() const { return *this; }
    constexpr Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Component-wise product and quotient.
    constexpr Point3 operator*(const Point3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Point3 operator/(const Point3& o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    // Adds the scalar to each component, which shifts the point along all three axes rather than
    // lengthening the vector.
    constexpr Point3 operator+(float f) const { return {x + f, y + f, z + f}; }
    constexpr Point3 operator-(float f) const { return {x - f, y - f, z - f}; }
    Point3& operator+=(const Point3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Point3& operator-=(const Point3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Point3& operator*=(const Point3& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
    Point3& operator/=(const Point3& o) { x /= o.x; y /= o.y; z /= o.z; return *this; }
    Point3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    Point3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
    // Dot product.
    constexpr float operator%(const Point3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Cross product.
    constexpr Point3 operator^(const Point3& o) const {
        // Order matters: XAxis ^ YAxis gives (0, 0, 1), and swapping the operands flips the sign.
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Exact comparison without tolerance; use Equals for computed values that may differ by
    // rounding.
    constexpr bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Point3& o) const { return !(*this == o); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float FLength() const { return Length(); }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float LengthUnify() const { return Length(); }
    // Returns the index of the component with the largest magnitude, ignoring sign. Ties go to the
    // lower index: (-5, 3, 5) gives 0.
    int MaxComponent() const {
        float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        return ax >= ay ? (ax >= az ? 0 : 2) : (ay >= az ? 1 : 2);
    }
    // Same scheme for the smallest magnitude: (2, -1, 3) gives 1, and a tie again goes to the
    // lower index.
    int MinComponent() const {
        float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        return ax <= ay ? (ax <= az ? 0 : 2) : (ay <= az ? 1 : 2);
    }
    // Unit vector along this one; the zero vector stays zero.
    Point3 Normalize() const {
        float l = Length();
        return l > 0.0f ? Point3(x / l, y / l, z / l) : Point3();
    }
    Point3 FNormalize() const { return Normalize(); }
    Point3& Unify() { *this = Normalize(); return *this; }
    bool Equals(const Point3& p, float eps = 1e-6f) const {
        // Tests each axis separately, not the distance between the points. The tolerance is
        // absolute: near 1000, neighbouring floats are about 0.00006 apart, so the default eps
        // there accepts only equal values.
        return std::fabs(x - p.x) <= eps && std::fabs(y - p.y) <= eps && std::fabs(z - p.z) <= eps;
    }
    Point3 CrossProd(const Point3& o) const { return *this ^ o; }
    float DotProd(const Point3& o) const { return *this % o; }
};

inline constexpr Point3 operator*(float f, const Point3& p) { return p * f; }
inline float Length(const Point3& p) { return p.Length(); }
inline float FLength(const Point3& p) { return p.Length(); }
inline float LengthSquared(const Point3& p) { return p.LengthSquared(); }
inline Point3 Normalize(const Point3& p) { return p.Normalize(); }
inline Point3 FNormalize(const Point3& p) { return p.Normalize(); }
inline Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
inline float DotProd(const Point3& a, const Point3& b) { return a % b; }
inline int MaxComponent(const Point3& p) { return p.MaxComponent(); }
inline int MinComponent(const Point3& p) { return p.MinComponent(); }

// Defined outside the class because Point3 is still incomplete inside its own body; inline lets
// every source file include the header without duplicate definitions.
inline const Point3 Point3::Origin(0.0f, 0.0f, 0.0f);
inline const Point3 Point3::XAxis(1.0f, 0.0f, 0.0f);
inline const Point3 Point3::YAxis(0.0f, 1.0f, 0.0f);
inline const Point3 Point3::ZAxis(0.0f, 0.0f, 1.0f);
