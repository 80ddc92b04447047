// Smoothness test of spline knots.
#include "build/knot_smoothness.h"
#include <algorithm>
#include <cmath>
#include "spline3d.h"

bool IsParallelDirection(Point3 a, Point3 b) {
    double la = a.Length(), lb = b.Length();
    // Leaves before the division below could divide by zero.
    if (la * lb == 0.0) return true;
    double c = (double)(a % b) / (lb * la);
    // Rounding can push the cosine just past 1 or -1, where acos would give NaN.
    c = std::clamp(c, -1.0, 1.0);
    double angle = std::acos(c);
    // acos ends at pi, so the lower bound of 0.9 pi decides: 170 degrees passes, 150 does not.
    if (angle >= 2.827433388230814 && angle <= 3.455751918948772) return true;
    return angle <= 0.3141592653589793;
}

bool IsCollinearTangents(Point3 in, Point3 out) {
    const Point3 zero(0, 0, 0);
    bool inZero = in == zero, outZero = out == zero;
    if (inZero && outZero) return true;
    // A single zero direction makes a corner here, although IsParallelDirection would accept it,
    // so this test has to come first.
    if (inZero || outZero) return false;
    if ((in ^ out) == zero) return true;
    return IsParallelDirection(in, out);
}

bool IsKnotSmooth(const Spline3D* spline, int k) {
    if (!spline || k < 0 || k >= spline->KnotCount()) return false;
    const int segs = spline->Segments();
    const Point3 p = spline->GetKnotPoint(k);
    Point3 inDir = spline->GetInVec(k) - p;
    Point3 outDir = spline->GetOutVec(k) - p;

    // The segments on either side; -1 where there is none (an open end).
    int prev = k >= 1 ? k - 1 : (spline->Closed() && segs > 0 ? segs - 1 : -1);
    // On an open spline the last knot has k equal to segs, so no segment follows it.
    int next = k < segs ? k : -1;
    const int ktype = spline->GetKnotType(k);
    bool lineLike = ktype == KTYPE_CORNER || ktype == KTYPE_BEZIER_CORNER ||
                    spline->GetLineType(k) != LTYPE_CURVE || prev < 0 ||
                    spline->GetLineType(prev) != LTYPE_CURVE || next < 0 ||
                    spline->GetLineType(next) != LTYPE_CURVE;

    const Point3 zero(0, 0, 0);
    // For a line-like knot or a handle sitting on its point, the direction comes from a point on
    // the segment close to the knot: at 0.99 of the one before, at 0.01 of the one after.
    if ((lineLike || inDir == zero) && prev >= 0)
        inDir = spline->InterpBezier3D(prev, 0.99f, SPLINE_INTERP_NORMALIZED) - p;
    if ((lineLike || outDir == zero) && next >= 0)
        outDir = spline->InterpBezier3D(next, 0.01f, SPLINE_INTERP_NORMALIZED) - p;

    if (lineLike) return IsCollinearTangents(inDir, outDir);
    if (ktype == KTYPE_AUTO || ktype == KTYPE_BEZIER) return true;
    return IsCollinearTangents(inDir, outDir);
}
