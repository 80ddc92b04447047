// Builders for the splines and shapes that tests share: open line, L
// polyline, rectangles in both windings, a smooth four-knot circle, a shape
// of two splines, a rising line and degenerate splines.
#pragma once
#include <cmath>
#include <initializer_list>
#include <vector>
#include "shape.h"
#include "splshape.h"
#include "spline3d.h"

namespace fixtures {

// A spline through the points with every knot of type ktype and every
// segment of line type ltype; handles are set by ComputeBezPoints (corner
// knots get their handles on their points).
inline Spline3D Polyline(const std::vector<Point3>& pts, bool closed = false, int ktype = KTYPE_CORNER,
                         int ltype = LTYPE_CURVE) {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    for (const Point3& p : pts) s.AddKnot(SplineKnot(ktype, ltype, p, p, p));
    s.SetClosed(closed ? 1 : 0);
    s.ComputeBezPoints();
    return s;
}

// (0,0,0) -> (length,0,0), two corner knots.
inline Spline3D OpenLine(float length = 10.0f, int ltype = LTYPE_CURVE) {
    return Polyline({Point3(0, 0, 0), Point3(length, 0, 0)}, false, KTYPE_CORNER, ltype);
}

// Open L of corner knots: (0,0,0) -> (side,0,0) -> (side,side,0).
inline Spline3D LPolyline(float side = 10.0f, int ltype = LTYPE_CURVE) {
    return Polyline({Point3(0, 0, 0), Point3(side, 0, 0), Point3(side, side, 0)}, false, KTYPE_CORNER, ltype);
}

// Closed rectangle of corner knots with a corner at the origin, width along
// X and height along Y; counter-clockwise seen from +Z unless clockwise.
inline Spline3D Rectangle(float width = 10.0f, float height = 20.0f, bool clockwise = false,
                          int ltype = LTYPE_CURVE) {
    std::vector<Point3> p = {Point3(0, 0, 0), Point3(width, 0, 0), Point3(width, height, 0), Point3(0, height, 0)};
    if (clockwise) p = {Point3(0, 0, 0), Point3(0, height, 0), Point3(width, height, 0), Point3(width, 0, 0)};
    return Polyline(p, true, KTYPE_CORNER, ltype);
}

// The handle length that makes four cubic quarters a near-circle.
constexpr float kCircleKappa = 0.5522847498f;

// Closed four-knot circle of radius r about centre in the XY plane, starting
// at centre + (r,0,0). Bezier knots carry circle handles; automatic knots get
// theirs from ComputeBezPoints (a rounder square, not a circle).
inline Spline3D Circle(float r = 10.0f, bool clockwise = false, int ktype = KTYPE_BEZIER,
                       Point3 centre = Point3(0, 0, 0)) {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    const float sign = clockwise ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        float a = sign * (float)i * 1.5707963267948966f;
        Point3 radial(std::cos(a), std::sin(a), 0.0f);
        Point3 tangent = Point3(-radial.y, radial.x, 0.0f) * sign;
        Point3 p = centre + radial * r;
        Point3 h = tangent * (r * kCircleKappa);
        s.AddKnot(SplineKnot(ktype, LTYPE_CURVE, p, p - h, p + h));
    }
    s.SetClosed(1);
    s.ComputeBezPoints();
    return s;
}

// Open line rising along +X and +Z: (0,0,0) -> (run,0,rise).
inline Spline3D RisingLine(float run = 10.0f, float rise = 10.0f) {
    return Polyline({Point3(0, 0, 0), Point3(run, 0, rise)});
}

// Degenerate splines.
inline Spline3D EmptySpline() { return Spline3D(KTYPE_CORNER, KTYPE_BEZIER); }
inline Spline3D SingleKnot(Point3 p = Point3(1, 2, 3), bool closed = false) { return Polyline({p}, closed); }
// Open corner polyline along X whose middle segment has zero length:
// (0,0,0) -> (10,0,0) -> (10,0,0) -> (20,0,0).
inline Spline3D CoincidentKnots() {
    return Polyline({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0, 0), Point3(20, 0, 0)});
}

// A closed five-knot spline whose knot 0 is smooth and whose first corner is
// knot 2: automatic knots 0 and 1 on a curve, corner knots 2, 3 and 4.
inline Spline3D SmoothStartClosed() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    const Point3 pts[5] = {Point3(10, 5, 0), Point3(7, 9, 0), Point3(0, 10, 0), Point3(0, 0, 0), Point3(10, 0, 0)};
    const int types[5] = {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_CORNER, KTYPE_CORNER};
    for (int i = 0; i < 5; ++i) s.AddKnot(SplineKnot(types[i], LTYPE_CURVE, pts[i], pts[i], pts[i]));
    s.SetClosed(1);
    s.ComputeBezPoints();
    return s;
}

// A shape holding copies of the splines in order, with its vertex selection
// sized to them (nothing selected).
inline BezierShape ShapeOf(std::initializer_list<Spline3D> splines) {
    BezierShape shape;
    for (const Spline3D& s : splines) shape.AddSpline(new Spline3D(s));
    shape.UpdateSels();
    return shape;
}

// A new spline shape holding a copy of the spline, with its vertex selection
// sized to it; the caller's node takes it over.
inline SplineShape* NewSplineShape(const Spline3D& spline) {
    auto* shape = new SplineShape;
    shape->shape.AddSpline(new Spline3D(spline));
    shape->shape.UpdateSels();
    return shape;
}

// Two splines: the open L, then a closed 10 x 20 rectangle moved to (30,0,0).
inline BezierShape TwoSplineShape() {
    Spline3D rect = Polyline({Point3(30, 0, 0), Point3(40, 0, 0), Point3(40, 20, 0), Point3(30, 20, 0)}, true);
    return ShapeOf({LPolyline(), rect});
}

// Selects knot k of spline s (bit 3k + 1), growing the selection if needed.
inline void SelectKnot(BezierShape& shape, int s, int k) {
    if (shape.vertSel.Count() <= s) shape.vertSel.SetPolys(s + 1);
    BitArray& b = shape.vertSel[s];
    if (b.GetSize() < 3 * k + 3) b.SetSize(3 * k + 3, 1);
    b.Set(3 * k + 1);
}

}  // namespace fixtures
