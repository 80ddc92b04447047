// Directions of a spline at its knots, taken from the curve points 1 percent
// into the neighbouring segments, that never come out zero while the spline
// has any length: zero-length segments next to the knot are passed over, and
// a knot at an open end goes straight through.
#pragma once
#include "point3.h"

class Spline3D;

// Unit direction in which the spline arrives at knot k.
Point3 ArrivingDirection(const Spline3D* s, int k);
// Unit direction in which the spline leaves knot k.
Point3 LeavingDirection(const Spline3D* s, int k);

// The unit normal of the mitre plane between two unit directions,
// normalize(a + b); where they cancel (an exact reversal) it is fallback,
// then chord, then +X, so it is never zero.
Point3 MitreNormal(const Point3& a, const Point3& b, const Point3& fallback, const Point3& chord);
