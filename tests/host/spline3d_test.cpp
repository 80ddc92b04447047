// Spline3D: evaluation, arc length, tangents and the degenerate cases,
// checked against an independent dense sampling of each cubic.
#include "spline3d.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>
#include "support/spline_fixtures.h"

namespace {

// The cubic of one segment, evaluated straight from the knots' control points.
Point3 Bez(const Spline3D& s, int seg, double t) {
    // The modulo joins the last knot to knot 0: on a closed spline of 4 knots, segment 3 runs from
    // knot 3 to knot 0.
    int n = s.KnotCount();
    Point3 p0 = s.GetKnotPoint(seg), p1 = s.GetOutVec(seg);
    Point3 p2 = s.GetInVec((seg + 1) % n), p3 = s.GetKnotPoint((seg + 1) % n);
    double u = 1 - t;
    // The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. They are kept
    // in double so that the reference loses less to rounding than float weights would.
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return Point3(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y,
                  a * p0.z + b * p1.z + c * p2.z + d * p3.z);
}

// Dense polyline of a segment: cumulative lengths at t = i / n.
std::vector<double> DenseLengths(const Spline3D& s, int seg, int n = 20000) {
    // There are n + 1 entries, so acc[0] is 0 and acc[n] is the length of the whole polyline.
    // Chords cut the corners of the curve, so apart from rounding the sum approaches the true
    // length from below.
    std::vector<double> acc(n + 1, 0.0);
    Point3 prev = Bez(s, seg, 0);
    for (int i = 1; i <= n; ++i) {
        Point3 p = Bez(s, seg, (double)i / n);
        acc[i] = acc[i - 1] + (p - prev).Length();
        prev = p;
    }
    return acc;
}

// Inverts the cumulative table: a linear scan finds the first sample whose length reaches len, and
// the point is interpolated on the chord that ends there. With acc[i - 1] = 2, acc[i] = 4 and len
// = 2.5, f is 0.25.
Point3 DensePointAtLength(const Spline3D& s, int seg, double len) {
    const int n = 20000;
    std::vector<double> acc = DenseLengths(s, seg, n);
    // Starting at 1 keeps i - 1 valid for len = 0, and the bound in the loop makes a len beyond
    // the total use the last chord instead of reading past the table.
    int i = 1;
    while (i < n && acc[i] < len) ++i;
    // Two samples at the same place give a chord of length zero; f = 0 then takes its start
    // instead of dividing by zero.
    double f = acc[i] > acc[i - 1] ? (len - acc[i - 1]) / (acc[i] - acc[i - 1]) : 0;
    Point3 a = Bez(s, seg, (double)(i - 1) / n), b = Bez(s, seg, (double)i / n);
    return a + (b - a) * (float)f;
}

Spline3D SCurve() {
    // One curved segment with asymmetric handles, out of the XY plane.
    Spline3D s;
    // The knot takes its point, then its in vector, then its out vector, all as absolute
    // positions. The curve leaves the origin toward (9,12,0), 15 units away, and arrives at
    // (20,0,5) from (18,-15,5).
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 0, 0), Point3(-1, 0, 0), Point3(9, 12, 0)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(20, 0, 5), Point3(18, -15, 5), Point3(21, 0, 5)));
    return s;
}

TEST(Spline3D, SegmentCountsAndClosure) {
    // An open spline has one segment fewer than knots, but not below 0 for the empty one. A closed
    // spline has as many segments as knots, so a single closed knot counts one segment from itself
    // to itself.
    struct Case { Spline3D s; int knots, segs; bool closed; } cases[] = {
        {fixtures::EmptySpline(), 0, 0, false},
        {fixtures::SingleKnot(), 1, 0, false},
        {fixtures::SingleKnot(Point3(1, 2, 3), true), 1, 1, true},
        {fixtures::OpenLine(), 2, 1, false},
        {fixtures::LPolyline(), 3, 2, false},
        {fixtures::Rectangle(), 4, 4, true},
        {fixtures::Circle(), 4, 4, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.KnotCount(), c.knots);
        EXPECT_EQ(c.s.Segments(), c.segs);
        EXPECT_EQ(c.s.Closed() != 0, c.closed);
    }
}

TEST(Spline3D, ArcLengthMatchesDenseSampling) {
    std::vector<Spline3D> splines = {SCurve(), fixtures::Circle(10), fixtures::Circle(5, false, KTYPE_AUTO),
                                     fixtures::Rectangle(10, 20), fixtures::RisingLine()};
    for (const Spline3D& s : splines) {
        // Summed in float and in segment order, because the exact comparison after the loop holds
        // only if the rounding is the same as in the spline's own sum.
        float sum = 0.0f;
        for (int seg = 0; seg < s.Segments(); ++seg) {
            double dense = DenseLengths(s, seg).back();
            // The tolerance is relative to the length, and the added 1e-6 keeps it above zero for
            // very short segments.
            EXPECT_NEAR(s.SegmentLength(seg), dense, 1e-5 * dense + 1e-6) << "segment " << seg;
            sum += s.SegmentLength(seg);
        }
        EXPECT_EQ(sum, s.SplineLength());  // exactly the ordered sum
    }
    // Cubics only approximate a circle, so the tolerance grows with the radius: 0.02 around 62.83
    // for radius 10.
    EXPECT_NEAR(fixtures::Circle(10).SplineLength(), 2 * M_PI * 10, 2e-3 * 10);
    EXPECT_FLOAT_EQ(fixtures::Rectangle(10, 20).SplineLength(), 60.0f);
    EXPECT_NEAR(fixtures::RisingLine(10, 10).SplineLength(), 10 * std::sqrt(2.0), 1e-5);
}

TEST(Spline3D, NormalisedParameterIsArcLengthFraction) {
    std::vector<Spline3D> splines = {SCurve(), fixtures::Circle(10, true)};
    for (const Spline3D& s : splines) {
        for (int seg = 0; seg < s.Segments(); ++seg) {
            float len = s.SegmentLength(seg);
            for (float u : {0.0f, 0.01f, 0.25f, 0.5f, 0.77f, 0.99f, 1.0f}) {
                // In the normalised mode u is a share of the arc length and not the cubic's own t:
                // u = 0.25 on a segment of length 40 has to land 10 units along it.
                Point3 p = s.InterpBezier3D(seg, u, SPLINE_INTERP_NORMALIZED);
                Point3 q = DensePointAtLength(s, seg, u * len);
                EXPECT_LT((p - q).Length(), 1e-4f * len) << "seg " << seg << " u " << u;
            }
        }
    }
}

// Builds an open spline of one segment from its four control points. The in handle of the first
// knot and the out handle of the last sit on their knots, since no segment of an open spline uses
// them.
Spline3D OneSegment(Point3 p0, Point3 p1, Point3 p2, Point3 p3) {
    Spline3D s;
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, p0, p0, p1));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, p3, p2, p3));
    return s;
}

TEST(Spline3D, HardCubicsKeepTheirAccuracy) {
    // In the cusp case the control point differences (10,10), (-10,0) and (10,-10), weighted 1:2:1
    // at t = 0.5, cancel, so the derivative vanishes in mid-segment. The backwards case leaves
    // away from its end and overshoots it on the same line, so its length exceeds the 10 units
    // between its knots.
    struct Case { const char* what; Spline3D s; } cases[] = {
        {"cusp at t = 0.5", OneSegment({0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0})},
        {"loop", OneSegment({0, 0, 0}, {30, 20, 0}, {-20, 20, 0}, {10, 0, 0})},
        {"long handles", OneSegment({0, 0, 0}, {500, 0, 0}, {10, 500, 0}, {10, 0, 0})},
        {"handle backwards", OneSegment({0, 0, 0}, {-5, 0, 0}, {15, 0, 0}, {10, 0, 0})},
        {"tiny", OneSegment({0, 0, 0}, {1e-3f, 1e-3f, 0}, {2e-3f, -1e-3f, 0}, {3e-3f, 0, 0})},
    };
    for (const auto& c : cases) {
        double dense = DenseLengths(c.s, 0).back();
        // There is no absolute allowance here: the tiny case is about 3e-3 long, so its tolerance
        // is about 3e-8, and an added 1e-6 would swamp it.
        EXPECT_NEAR(c.s.SegmentLength(0), dense, 1e-5 * dense) << c.what;
        // By symmetry u = 0.5 falls on the cusp, with 0.45 and 0.55 close on either side; the
        // tangent must keep unit length even there.
        for (float u : {0.1f, 0.45f, 0.5f, 0.55f, 0.9f}) {
            Point3 p = c.s.InterpBezier3D(0, u, SPLINE_INTERP_NORMALIZED);
            EXPECT_LT((p - DensePointAtLength(c.s, 0, u * dense)).Length(), 1e-4 * dense) << c.what << " u " << u;
            Point3 t = c.s.TangentBezier3D(0, u, SPLINE_INTERP_NORMALIZED);
            EXPECT_NEAR(t.Length(), 1.0f, 1e-5f) << c.what << " u " << u;
        }
    }
}

TEST(Spline3D, StraightSegmentsRunAtUniformSpeed) {
    // A corner polyline (cubic with handles on the knots) and a line segment.
    for (int ltype : {LTYPE_CURVE, LTYPE_LINE}) {
        Spline3D s = fixtures::OpenLine(10, ltype);
        EXPECT_FLOAT_EQ(s.SegmentLength(0), 10.0f);
        // With the handles on the knots the cubic's x is 10 * (3t² - 2t³), which is 2.16 at t =
        // 0.3. Reaching 3 shows that the parameter was converted to arc length.
        EXPECT_TRUE(s.InterpBezier3D(0, 0.3f, SPLINE_INTERP_NORMALIZED).Equals(Point3(3, 0, 0), 1e-5f));
        // In the cubic case the derivative at the start is zero because the handle lies on the
        // knot, so the direction has to come from a later control point.
        EXPECT_TRUE(s.TangentBezier3D(0, 0.0f, SPLINE_INTERP_NORMALIZED).Equals(Point3(1, 0, 0), 1e-6f));
    }
    // A line segment ignores its handles even in the simple mode.
    Spline3D s;
    // Taken as a cubic, these handles would lift the middle of the segment to y = 22.5. The type
    // of the starting knot decides, as the second knot says LTYPE_CURVE and the segment is still
    // straight.
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_LINE, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 30, 0)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 0, 0), Point3(10, 30, 0), Point3(10, 0, 0)));
    EXPECT_TRUE(s.InterpBezier3D(0, 0.5f).Equals(Point3(5, 0, 0), 1e-5f));
    EXPECT_FLOAT_EQ(s.SegmentLength(0), 10.0f);
}

TEST(Spline3D, TangentsAreUnitAndFollowTravel) {
    Spline3D s = SCurve();
    for (float u : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        Point3 t = s.TangentBezier3D(0, u, SPLINE_INTERP_NORMALIZED);
        EXPECT_NEAR(t.Length(), 1.0f, 1e-5f);
        // Compare with a central difference of the curve along the arc.
        float len = s.SegmentLength(0), h = 1e-3f;
        // Clamped to the segment, so at u = 0 and u = 1 the central difference becomes one-sided.
        float a = std::max(0.0f, u - h), b = std::min(1.0f, u + h);
        Point3 d = (DensePointAtLength(s, 0, b * len) - DensePointAtLength(s, 0, a * len)).Normalize();
        // For Point3, % is the dot product; between unit vectors 0.999 allows an angle of about
        // 2.6 degrees.
        EXPECT_GT(t % d, 0.999f) << "u " << u;
    }
}

TEST(Spline3D, TangentAtVanishingDerivativeTakesItsLimit) {
    // Corner start (out handle on the knot), curved end handle.
    Spline3D s;
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 10, 0), Point3(0, 10, 0), Point3(20, 10, 0)));
    // At t = 0 the direction is toward the next distinct control point (0,10,0).
    EXPECT_TRUE(s.TangentBezier3D(0, 0.0f).Equals(Point3(0, 1, 0), 1e-5f));
    // Only a segment of zero length has a zero tangent.
    Spline3D c = fixtures::CoincidentKnots();
    // Segment 1 of this spline has no extent and so no direction. The zero vector is its answer,
    // where normalising would divide by zero, while segment 0, which ends at the same point, keeps
    // its own direction.
    EXPECT_EQ(c.SegmentLength(1), 0.0f);
    EXPECT_EQ(c.TangentBezier3D(1, 0.5f, SPLINE_INTERP_NORMALIZED), Point3());
    EXPECT_TRUE(c.TangentBezier3D(0, 1.0f, SPLINE_INTERP_NORMALIZED).Equals(Point3(1, 0, 0), 1e-6f));
    // On the whole curve the shared point gets the direction of the path.
    EXPECT_TRUE(c.TangentCurve3D(0.5f, SPLINE_INTERP_NORMALIZED).Equals(Point3(1, 0, 0), 1e-6f));
}

TEST(Spline3D, CurveParameterWrapsOnClosedAndClampsOnOpen) {
    Spline3D rect = fixtures::Rectangle(10, 20);  // perimeter 60
    // A quarter of the perimeter is 15 units: 10 along the first side and 5 up the second, which
    // gives (10,5,0). Both 1.25 and -0.75 wrap to that same quarter, and 1.0 comes back to the
    // start.
    struct Case { float v; Point3 p; } closed[] = {
        {0.0f, {0, 0, 0}}, {0.25f, {10, 5, 0}}, {1.25f, {10, 5, 0}}, {-0.75f, {10, 5, 0}}, {1.0f, {0, 0, 0}}};
    for (const auto& c : closed)
        EXPECT_TRUE(rect.InterpCurve3D(c.v, SPLINE_INTERP_NORMALIZED).Equals(c.p, 1e-4f)) << c.v;
    Spline3D line = fixtures::LPolyline(10);  // length 20
    // 0.75 of 20 is 15 units, again 10 along and 5 up. Values outside 0 to 1 stop at the nearer
    // end. A NaN compares false with both bounds, so it needs a defined answer of its own, which
    // is the start.
    struct Case2 { float v; Point3 p; } open[] = {
        {-1.0f, {0, 0, 0}}, {0.75f, {10, 5, 0}}, {3.0f, {10, 10, 0}}, {NAN, {0, 0, 0}}};
    for (const auto& c : open)
        EXPECT_TRUE(line.InterpCurve3D(c.v, SPLINE_INTERP_NORMALIZED).Equals(c.p, 1e-4f)) << c.v;
    EXPECT_TRUE(line.TangentCurve3D(0.75f, SPLINE_INTERP_NORMALIZED).Equals(Point3(0, 1, 0), 1e-6f));
}

TEST(Spline3D, OutOfRangeSegmentsAnswerTheNearestEnd) {
    Spline3D l = fixtures::LPolyline(10);
    // The L has segments 0 and 1, so -1 answers the first knot and 2 the last one, whatever the
    // parameter. A parameter of 7 inside a valid segment stops at that segment's end.
    EXPECT_EQ(l.InterpBezier3D(-1, 0.5f), Point3(0, 0, 0));
    EXPECT_EQ(l.InterpBezier3D(2, 0.5f), Point3(10, 10, 0));
    EXPECT_EQ(l.InterpBezier3D(0, 7.0f, SPLINE_INTERP_NORMALIZED), Point3(10, 0, 0));
    EXPECT_EQ(l.SegmentLength(-1), 0.0f);
    EXPECT_EQ(l.SegmentLength(2), 0.0f);
    Spline3D r = fixtures::Rectangle();
    EXPECT_EQ(r.InterpBezier3D(4, 0.5f), Point3(0, 0, 0));  // end of the closing segment
    // Degenerate splines answer without reading a missing knot.
    for (const Spline3D& d : {fixtures::EmptySpline(), fixtures::SingleKnot()}) {
        EXPECT_EQ(d.SplineLength(), 0.0f);
        EXPECT_EQ(d.TangentCurve3D(0.5f, SPLINE_INTERP_NORMALIZED), Point3());
        // For the empty spline GetKnotPoint(0) itself asks for a knot that does not exist, so it
        // too must return a defined value.
        EXPECT_EQ(d.InterpCurve3D(0.5f, SPLINE_INTERP_NORMALIZED), d.GetKnotPoint(0));
        EXPECT_EQ(d.GetKnot(5), SplineKnot());
    }
}

TEST(Spline3D, DamagedKnotsGiveFiniteLengths) {
    // A NaN or infinite coordinate: the segments that touch the knot get no
    // length, the others keep theirs, and every lookup answers.
    for (float bad : {NAN, INFINITY}) {
        // Knot 1 is the bad one, shared by segments 0 and 1. Automatic handles derive from the
        // neighbouring knots, so the handles at knot 2 depend on it as well, and yet segment 2
        // must keep a finite length.
        Spline3D s = fixtures::Polyline({Point3(0, 0, 0), Point3(bad, 1, 0), Point3(10, 10, 0), Point3(20, 10, 0)}, false,
                                        KTYPE_AUTO);
        EXPECT_EQ(s.SegmentLength(0), 0.0f);
        EXPECT_EQ(s.SegmentLength(1), 0.0f);
        EXPECT_TRUE(std::isfinite(s.SplineLength()));
        EXPECT_TRUE(std::isfinite(s.SegmentLength(2)));
        for (float v : {0.0f, 0.3f, 0.7f, 1.0f}) {
            (void)s.InterpCurve3D(v, SPLINE_INTERP_NORMALIZED);
            Point3 t = s.TangentCurve3D(v, SPLINE_INTERP_NORMALIZED);
            // One sum tests all three components, since a NaN or an infinity in one of them cannot
            // be cancelled by the others into a finite value.
            EXPECT_TRUE(std::isfinite(t.x + t.y + t.z) || t == Point3());
        }
    }
}

TEST(Spline3D, ComputeBezPointsByKnotType) {
    Spline3D s;
    s.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(0, 0, 0), Point3(), Point3()));
    s.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(6, 0, 0), Point3(), Point3()));
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(6, 3, 0), Point3(1, 1, 1), Point3(2, 2, 2)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 3, 0), Point3(1, 4, 0), Point3(-1, 2, 0)));
    // Automatic knots get new handles, a corner knot has both pulled onto its point, so (1,1,1)
    // and (2,2,2) are replaced, and a Bezier knot keeps the ones it was given.
    s.ComputeBezPoints();
    // Automatic knot 1: tangent along next - previous = (6,3,0), handles a third of each chord.
    Point3 t = Point3(6, 3, 0).Normalize();
    // The chord before knot 1 is 6 long and the one after it 3, so the in handle lies 2 back along
    // t and the out handle 1 ahead.
    EXPECT_TRUE(s.GetInVec(1).Equals(Point3(6, 0, 0) - t * 2.0f, 1e-5f));
    EXPECT_TRUE(s.GetOutVec(1).Equals(Point3(6, 0, 0) + t * 1.0f, 1e-5f));
    EXPECT_EQ(s.GetInVec(2), Point3(6, 3, 0));
    EXPECT_EQ(s.GetOutVec(2), Point3(6, 3, 0));
    EXPECT_EQ(s.GetInVec(3), Point3(1, 4, 0));
    EXPECT_EQ(s.GetOutVec(3), Point3(-1, 2, 0));
}

TEST(Spline3D, EditsRetabulate) {
    Spline3D s = fixtures::LPolyline(10);
    Point3 q(10, 30, 0);
    // Knot 2 moves from (10,10,0) to (10,30,0), so segment 1 grows from 10 to 30 and the total
    // from 20 to 40. Lengths kept from before the edit would fail here.
    s.SetKnot(2, SplineKnot(KTYPE_CORNER, LTYPE_CURVE, q, q, q));
    EXPECT_FLOAT_EQ(s.SegmentLength(1), 30.0f);
    EXPECT_FLOAT_EQ(s.SplineLength(), 40.0f);
    s.SetClosed(1);
    // The closing segment runs from (10,30,0) back to the origin, which is the root of 100 + 900.
    EXPECT_NEAR(s.SplineLength(), 40.0f + std::sqrt(1000.0f), 1e-4f);
    // The appended knot completes a 10 by 30 rectangle with a perimeter of 80.
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(0, 30, 0), Point3(0, 30, 0), Point3(0, 30, 0)));
    EXPECT_FLOAT_EQ(s.SplineLength(), 80.0f);
    // The last argument is the position: the new knot becomes number 1 and splits the first side
    // into 5 and 5, so the total stays at 80, as it does when the knot is deleted again.
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(5, 0, 0), Point3(5, 0, 0), Point3(5, 0, 0)), 1);
    EXPECT_FLOAT_EQ(s.SegmentLength(0), 5.0f);
    EXPECT_FLOAT_EQ(s.SplineLength(), 80.0f);
    s.DeleteKnot(1);
    EXPECT_FLOAT_EQ(s.SplineLength(), 80.0f);
    Spline3D copy = s;
    // Emptying s after the copy shows that the copy does not share its knots or lengths.
    s.NewSpline();
    EXPECT_EQ(s.SplineLength(), 0.0f);
    EXPECT_FLOAT_EQ(copy.SplineLength(), 80.0f);
}

TEST(Spline3D, Winding) {
    EXPECT_FALSE(fixtures::Rectangle(10, 20, false).IsClockWise());
    EXPECT_TRUE(fixtures::Rectangle(10, 20, true).IsClockWise());
    EXPECT_FALSE(fixtures::Circle(10, false).IsClockWise());
    EXPECT_TRUE(fixtures::Circle(10, true).IsClockWise());
    // An open spline is closed by its chord: the L turns left.
    EXPECT_FALSE(fixtures::LPolyline().IsClockWise());
}

// Workers evaluate their own copies of one spline: the same points as the
// original, from several threads at once.
TEST(Spline3D, CopiesEvaluateOnTheirOwnThreads) {
    const Spline3D s = fixtures::Circle(10);
    std::vector<Point3> expect(64);
    for (int i = 0; i < 64; ++i) expect[i] = s.InterpCurve3D(i / 64.0f, SPLINE_INTERP_NORMALIZED);
    // Each worker gets a copy because two threads evaluating the same Spline3D at once is what
    // SplineEvalCheck stops in a debug build.
    std::vector<Spline3D> copies(4, s);
    std::vector<std::thread> threads;
    // One counter per worker, so no two threads write the same element; they are read only after
    // the joins.
    std::vector<int> bad(4, 0);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int rep = 0; rep < 200; ++rep)
                for (int i = 0; i < 64; ++i)
                    if (copies[k].InterpCurve3D(i / 64.0f, SPLINE_INTERP_NORMALIZED) != expect[i]) ++bad[k];
        });
    for (auto& t : threads) t.join();
    for (int b : bad) EXPECT_EQ(b, 0);
}

// One thread at a time evaluates a spline: nested evaluations on one thread
// and evaluations one after another on different threads are fine.
TEST(SplineEvalCheck, OneThreadAtATimeIsAllowed) {
    SplineEvalCheck check;
    {
        SplineEvalCheck::Scope outer(check);
        SplineEvalCheck::Scope inner(check);
    }
    // Each thread is joined before the next one starts. A scope must give up ownership when it
    // ends, or the next thread would trip the check.
    for (int i = 0; i < 3; ++i) std::thread([&] { SplineEvalCheck::Scope s(check); }).join();
    // A copy starts unowned, whoever holds the original.
    SplineEvalCheck::Scope held(check);
    SplineEvalCheck copy(check);
    // The original is still held by this thread while another enters the copy; had the owner been
    // copied along, that would stop a debug build.
    std::thread([&] { SplineEvalCheck::Scope s(copy); }).join();
}

#ifndef NDEBUG
// Holds an evaluation on a second thread while this thread starts one.
void EvaluateWhileAnotherThreadDoes() {
    SplineEvalCheck check;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        SplineEvalCheck::Scope s(check);
        // Set after the scope is entered, so once the waiting loop ends this thread knows that the
        // check is held by the other one.
        holding = true;
        while (!release) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    {
        SplineEvalCheck::Scope s(check);  // stops the process here
    }
    // Reached only if the check did not stop the process. It lets the other thread finish, so the
    // death test fails instead of hanging.
    release = true;
    other.join();
}
#endif

TEST(SplineEvalCheckDeathTest, OverlappingEvaluationsStopADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is part of debug builds only";
#else
    // This style runs the statement in a newly executed process instead of a bare fork, which
    // suits a statement that starts threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(EvaluateWhileAnotherThreadDoes(), "Spline3D evaluated from two threads at once");
#endif
}

}  // namespace
