#include "deform/angle_helpers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPiOver20 = 0.15707964f;

float ClampedAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

// p = Rz(h) Ry(pitch) Rx(roll) p, from the cosines and sines of the three
// angles (rotations about the fixed axes, right-hand rule, roll first).
void RotateHPR(Point3& p, float ch, float sh, float cp, float sp, float cr, float sr) {
    // Roll about X.
    float y1 = p.y * cr - p.z * sr;
    float z1 = p.y * sr + p.z * cr;
    float x1 = p.x;
    // Pitch about Y: +Z turns toward +X.
    float x2 = x1 * cp + z1 * sp;
    float z2 = -x1 * sp + z1 * cp;
    // Heading about Z: +X turns toward +Y.
    p.x = x2 * ch - y1 * sh;
    p.y = x2 * sh + y1 * ch;
    p.z = z2;
}
}  // namespace

void MatrixFromDirection(Point3& p, const Point3& dir, float roll, bool zeroX) {
    // Heading from the XY part of dir, pitch from its slope; for a rising
    // direction the pitch is negative (the host's Euler convention carries +X
    // onto (cos p cos h, cos p sin h, -sin p)).
    float lxy = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    float len = dir.Length();
    float ch = 1.0f, sh = 0.0f;
    if (lxy > 0.0f) {
        float inv = 1.0f / lxy;
        ch = std::clamp(dir.x * inv, -1.0f, 1.0f);
        sh = dir.y * inv;
    }
    float cp, sp;
    if (len > 0.0f) {
        float inv = 1.0f / len;
        cp = lxy * inv;
        sp = -dir.z * inv;
    } else {
        // A zero direction has pitch +pi/2, as the angle between the zero
        // vector and the heading axis is taken to be a right angle.
        cp = 0.0f;
        sp = 1.0f;
    }
    if (zeroX) p.x = 0.0f;
    if (roll == 0.0f)
        RotateHPR(p, ch, sh, cp, sp, 1.0f, 0.0f);
    else
        RotateHPR(p, ch, sh, cp, sp, std::cos(roll), std::sin(roll));
}

float SignedAngle2D(const Point2& dir) {
    Point2 ref(1.0f, 1.0f);
    float base = kPi / 4.0f;
    if (std::fabs(dir.x - dir.y) < std::fabs(dir.x + dir.y)) {
        ref = Point2(1.0f, -1.0f);
        base = 3.0f * kPi / 4.0f;
    }
    float cross = ref.x * dir.y - ref.y * dir.x;
    float dl = dir.Length();
    if (cross == 0.0f || dl == 0.0f) return 0.0f;
    float a = ClampedAcos((ref % dir) / (ref.Length() * dl));
    if (cross < 0.0f) a = -a;
    return a - base;
}

float AngleBetween(const Point3& a, const Point3& b) {
    double cross = (double)a.x * b.y - (double)a.y * b.x;
    if (cross == 0.0) return 0.0f;
    float ll = a.Length() * b.Length();
    if (ll == 0.0f) return 0.0f;
    return ClampedAcos((a % b) / ll);
}

float JointRoll(const Point3& a, const Point3& b, Point3& axis) {
    Point3 xa(1, 0, 0), ya(0, 1, 0);
    MatrixFromDirection(xa, a, 0.0f, false);
    MatrixFromDirection(ya, a, 0.0f, false);
    xa = xa.Normalize();
    ya = ya.Normalize();
    axis = xa;
    Point3 across = b - xa * (b % xa);
    // b along a or exactly against it (a reversal) has no part across a:
    // there is no side to roll toward.
    if (across.Length() <= 1e-6f * std::max(b.Length(), 1e-30f)) return 0.0f;
    Point3 bp = across.Normalize();
    float ang = ClampedAcos(bp % ya);
    float s = a % (bp ^ ya);
    float roll = s > 0.0f ? kPi - ang : ang;
    if (roll > kHalfPi) roll -= kPi;
    return roll;
}

float WrapAngle(float a, float limit) {
    if (a < -limit) a += 2.0f * limit;
    if (a > limit) a -= 2.0f * limit;
    if (std::fabs(3.141592653589793 - std::fabs((double)a)) < 3.141592653589793 / 20.0) return kPiOver20;
    return a;
}
