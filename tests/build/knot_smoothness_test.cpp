// Corner detection on spline knots.
#include <gtest/gtest.h>
#include <cmath>
#include "build/knot_smoothness.h"
#include "spline3d.h"
#include "support/spline_fixtures.h"

namespace {

// Gives a unit vector in the XY plane, turned from the X axis towards Y, so the angle between
// Dir(0) and Dir(d) is d degrees and the tables below can be written in angles.
Point3 Dir(double degrees) {
    double a = degrees * M_PI / 180.0;
    return Point3((float)std::cos(a), (float)std::sin(a), 0.0f);
}

TEST(KnotSmoothness, ParallelWithinATenthOfPi) {
    // A tenth of pi is 18 degrees, so 17 passes and 19 fails. Opposite directions count as
    // parallel within the same margin of 180: 163 passes and 160 fails. Length plays no part, and
    // a zero vector on either side counts as parallel.
    struct Case { Point3 a, b; bool parallel; } cases[] = {
        {Dir(0), Dir(0), true},     {Dir(0), Dir(17) * 3.0f, true}, {Dir(0), Dir(19), false},
        {Dir(0), Dir(90), false},   {Dir(0), Dir(150), false},      {Dir(0), Dir(160), false},
        {Dir(0), Dir(163), true},   {Dir(0), Dir(170), true},       {Dir(0), Dir(180), true},
        {Point3(), Dir(90), true},  {Dir(45), Point3(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsParallelDirection(c.a, c.b), c.parallel) << c.b.x << "," << c.b.y;
}

TEST(KnotSmoothness, CollinearTangents) {
    // Zero vectors are judged more strictly here than by IsParallelDirection: two zeros are
    // collinear, but one zero beside a real direction is not.
    struct Case { Point3 in, out; bool collinear; } cases[] = {
        {Point3(0, 1, 0), Point3(0, -1, 0), true},   // opposite, in the YZ plane
        {Point3(0, 1, 0), Point3(0, 0, 1), false},
        {Point3(), Point3(), true},
        {Point3(), Point3(1, 0, 0), false},
        {Point3(1, 0, 0), Point3(), false},
        {Point3(0, 0, 2), Point3(0, 0, -5), true},
        {Dir(0), Dir(175), true},
        {Dir(0), Dir(120), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCollinearTangents(c.in, c.out), c.collinear);
}

TEST(KnotSmoothness, CornersOfTypicalSplines) {
    Spline3D straight = fixtures::Polyline({Point3(0, 0, 0), Point3(5, 0, 0), Point3(10, 0, 0)});
    Spline3D lines = fixtures::Polyline({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0)}, false, KTYPE_AUTO,
                                        LTYPE_LINE);
    Spline3D autoCircle = fixtures::Circle(10, false, KTYPE_AUTO);
    Spline3D rect = fixtures::Rectangle();
    Spline3D l = fixtures::LPolyline();
    // Open bezier ends whose outer handles continue the path, and an end whose
    // outer handle sits on the knot.
    Spline3D ends;
    // The handles lie 3 to either side of the knot on one line, so the directions in and out are
    // opposite and this end counts as smooth.
    ends.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 0, 0), Point3(-3, 0, 0), Point3(3, 0, 0)));
    ends.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 0, 0), Point3(10, 0, 0), Point3(10, 0, 0)));
    // Index 4 is one past the last of the rectangle's four knots and -1 lies before the first.
    // Both must answer false, as must the null spline after the loop.
    struct Case { const Spline3D* s; int k; bool smooth; const char* what; } cases[] = {
        {&l, 0, false, "first knot of an open corner polyline"},
        {&l, 1, false, "right angle"},
        {&l, 2, false, "last knot of an open corner polyline"},
        {&straight, 1, true, "middle of three collinear corner knots"},
        {&lines, 1, false, "smooth knot between straight segments at a right angle"},
        {&autoCircle, 0, true, "automatic knot between curves"},
        {&autoCircle, 3, true, "automatic knot on the closing segment"},
        {&rect, 0, false, "rectangle corner at the closing segment"},
        {&rect, 2, false, "rectangle corner"},
        {&rect, 4, false, "missing knot"},
        {&ends, 0, true, "open end whose outer handle continues the path"},
        {&ends, 1, false, "open end whose outer handle sits on the knot"},
        {&rect, -1, false, "knot -1"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsKnotSmooth(c.s, c.k), c.smooth) << c.what;
    EXPECT_FALSE(IsKnotSmooth(nullptr, 0));
}

TEST(KnotSmoothness, DegenerateSplinesAnswerWithoutReadingMissingKnots) {
    Spline3D single = fixtures::SingleKnot();
    Spline3D loop = fixtures::SingleKnot(Point3(1, 2, 3), true);
    Spline3D coincident = fixtures::CoincidentKnots();
    // One knot with its handles on its point: both directions zero, collinear.
    EXPECT_TRUE(IsKnotSmooth(&single, 0));
    // Closing the spline does not change the answer for a lone knot, although its only possible
    // neighbour is itself.
    EXPECT_TRUE(IsKnotSmooth(&loop, 0));
    // Beside a zero-length segment one direction vanishes: a corner.
    EXPECT_FALSE(IsKnotSmooth(&coincident, 1));
    // Knots 1 and 2 share a point, so the vanishing direction comes after knot 1 and before knot
    // 2; together they cover both sides.
    EXPECT_FALSE(IsKnotSmooth(&coincident, 2));
    Spline3D empty = fixtures::EmptySpline();
    EXPECT_FALSE(IsKnotSmooth(&empty, 0));
}

}  // namespace
