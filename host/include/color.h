// Colours: Color (r, g, b) and AColor (r, g, b, a), components 0..1.
#pragma once
#include "point3.h"
#include "win_types.h"

class Color : public MaxHeapOperators {
public:
    float r = 0, g = 0, b = 0;
    constexpr Color() = default;
    constexpr Color(float rr, float gg, float bb) : r(rr), g(gg), b(bb) {}
    // Three ints, or a mix of float and double, are ambiguous between this overload and the float
    // one.
    constexpr Color(double rr, double gg, double bb) : r((float)rr), g((float)gg), b((float)bb) {}
    explicit Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    // Red is the low byte. Dividing by 255 lets toRGB give back the same three bytes; the top byte
    // is dropped.
    explicit Color(DWORD rgb) : r(GetRValue(rgb) / 255.0f), g(GetGValue(rgb) / 255.0f), b(GetBValue(rgb) / 255.0f) {}
    operator Point3() const { return Point3(r, g, b); }
    DWORD toRGB() const {
        // Clamps, then rounds to nearest, as the cast alone would truncate: 0.5 gives 127.5 + 0.5
        // = 128.
        auto c = [](float v) { return (BYTE)(v <= 0 ? 0 : v >= 1 ? 255 : (int)(v * 255.0f + 0.5f)); };
        return RGB(c(r), c(g), c(b));
    }
    // Exact, without tolerance: 0.5 stored through toRGB returns as 128/255, which is unequal.
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

class AColor : public MaxHeapOperators {
public:
    float r = 0, g = 0, b = 0, a = 1;
    constexpr AColor() = default;
    constexpr AColor(float rr, float gg, float bb, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}
    // Implicit, so a Color converts to an opaque AColor.
    constexpr AColor(const Color& c, float aa = 1.0f) : r(c.r), g(c.g), b(c.b), a(aa) {}
    constexpr bool operator==(const AColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
