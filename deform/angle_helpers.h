// Small angle and frame routines shared by the path layout and both engines.
// All angles are radians; directions need not be unit length.
#pragma once
#include <cmath>

#include "point2.h"
#include "point3.h"

// Rotates p in place by the frame that carries the X axis onto dir, rolled
// by roll about dir: R = Rz(heading) * Ry(pitch) * Rx(roll) (the host's Euler
// order 21). With zeroX, p.x is set to 0 first (only the cross-section is
// turned).
void MatrixFromDirection(Point3& p, const Point3& dir, float roll, bool zeroX);

// The heading of a 2D direction less pi/2, measured against a reference
// diagonal that is never nearly parallel to dir. 0 for a zero direction.
float SignedAngle2D(const Point2& dir);

// 3pi/2: SignedAngle2D(dir) less this is the heading of dir (mod 2pi), the
// angle that turns the X axis onto dir.
constexpr float kSignedAngleToHeading = 4.71238898038469f;

// Sets p.x to 0 and turns p about Z by the heading of dir (X toward dir).
// Inline: point mapping calls it for every vertex.
inline void RotateToHeading(Point3& p, const Point2& dir) {
    float c, s;
    const float dl = dir.Length();
    if (dl > 0.0f) {
        // The heading's cosine and sine straight from the direction.
        const float r = 1.0f / dl;
        c = dir.x * r;
        s = dir.y * r;
    } else {
        const float a = SignedAngle2D(dir) - kSignedAngleToHeading;
        c = std::cos(a);
        s = std::sin(a);
    }
    const float y = p.y;
    p.x = -y * s;
    p.y = y * c;
}

// The unsigned angle between a and b; 0 when their XY cross product is exactly
// 0 (a bend in a vertical plane) or when either is zero.
float AngleBetween(const Point3& a, const Point3& b);

// The roll of a corner joint arriving along a and leaving along b; axis gets
// the frame's X axis (a, normalised).
float JointRoll(const Point3& a, const Point3& b, Point3& axis);

// One wrapping step of a into [-limit, limit]; an angle within pi/20 of pi
// comes back as pi/20.
float WrapAngle(float a, float limit);
