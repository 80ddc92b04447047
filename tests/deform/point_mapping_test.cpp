// Mapping tile-space points onto runs, checked against an arc-length
// evaluation of the same Bezier curves that does not use the host.
#include <gtest/gtest.h>
#include <cmath>
#include <random>

#include "deform/path_record.h"
#include "layout_support.h"

using namespace layout;

namespace {

QN_RowSettings Flat(bool flat, float os = 0, float oe = 0) {
    QN_RowSettings s = Settings(os, oe);
    s.AlignTypeFlat = flat ? 1 : 0;
    return s;
}

// Expected image of (x, y, z) on a run that starts at arc length start of
// the curve: the point at start + x, turned into the frame of the direction
// there.
Point3 Expected(const ReferenceCurve& c, double start, const Point3& p, bool flat) {
    double d = start + p.x;
    Point3 t = c.DirectionAt(d), y, z;
    FrameAxes(t, flat, y, z);
    return c.PointAt(d) + y * p.y + z * p.z;
}

// A smooth open curve that climbs and turns: two bezier segments.
Spline3D Climb() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 0, 0), Point3(-4, 0, 0), Point3(4, 0, 1)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 5, 3), Point3(7, 2, 2), Point3(13, 8, 4)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(12, 15, 6), Point3(13, 11, 6), Point3(11, 19, 6)));
    s.ComputeBezPoints();
    return s;
}

TEST(PointMapping, CurvedRunsFollowTheCurveAtManyPoints) {
    struct Case { const char* name; Spline3D spline; } cases[] = {
        {"circle", fixtures::Circle(10)},
        {"clockwise circle", fixtures::Circle(7, true)},
        {"climbing curve", Climb()},
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-2, 2);
    for (Case& c : cases) {
        ReferenceCurve ref(c.spline);
        for (bool flat : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (flat ? " flat" : " upright"));
            QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &c.spline, Flat(flat));
            ASSERT_EQ(rec.DeformerCount, 1);
            const QN_SegmentDeformer& d = rec.Deformers[0];
            EXPECT_NEAR(d.RunLength, ref.Length(), 1e-3 * ref.Length());
            const int n = 400;
            for (int i = 0; i <= n; ++i) {
                Point3 p((float)(ref.Length() * i / n), across(rng), across(rng));
                Point3 q = p;
                d.TransformPoint(q);
                Point3 want = Expected(ref, 0, p, flat);
                // The point on the path within 2e-3; the frame within 0.01 rad
                // (within 1 percent of a knot the direction is a short chord).
                float tol = 2e-3f + 0.01f * std::sqrt(p.y * p.y + p.z * p.z);
                ASSERT_LT((q - want).Length(), tol) << "x " << p.x;
            }
        }
    }
}

// Every run of closed paths with corners, including runs that pass through
// knot 0: a point at x lies on the curve at StartDistance + x, around the loop.
TEST(PointMapping, RunsOfClosedPathsFollowTheLoop) {
    struct Case { const char* name; Spline3D spline; } cases[] = {
        {"rectangle", fixtures::Rectangle(10, 20)},
        {"smooth start, corner end",
         ClosedSpline({{8, 3, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                      {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_CORNER})},
        {"one interior corner",
         ClosedSpline({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}},
                      {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_AUTO})},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(-1, 1);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceCurve ref(c.spline);
        QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &c.spline, Flat(true));
        ASSERT_GT(rec.DeformerCount, 0);
        for (const QN_SegmentDeformer& d : rec.Deformers) {
            // Not exactly on a corner, where the direction is undefined.
            for (int i = 1; i < 200; ++i) {
                Point3 p(d.RunLength * (float)i / 200, across(rng), across(rng));
                Point3 q = p;
                d.TransformPoint(q);
                double at = std::fmod((double)d.StartDistance + p.x, ref.Length());
                Point3 want = Expected(ref, at - p.x, p, true);
                float tol = 2e-3f + 0.01f * std::sqrt(p.y * p.y + p.z * p.z);
                ASSERT_LT((q - want).Length(), tol) << "run " << d.Index << " x " << p.x;
            }
        }
    }
}

// On straight runs the image is exact, also before and beyond the run: the
// joined corner and the open ends continue straight on (an open start at a
// corner knot, whose handles sit on its point, along its first segment).
TEST(PointMapping, StraightRunsContinuePastTheirEnds) {
    Spline3D s = fixtures::LPolyline(10);
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Flat(false));
    ASSERT_EQ(rec.DeformerCount, 2);
    struct Run { const QN_SegmentDeformer& d; Point3 origin, dir; } runs[] = {
        {rec.Deformers[0], {0, 0, 0}, {1, 0, 0}},
        {rec.Deformers[1], {10, 0, 0}, {0, 1, 0}},
    };
    for (const Run& r : runs) {
        for (float x = -4.0f; x <= 14.0f; x += 0.25f) {
            for (Point3 yz : {Point3(0, 0, 0), Point3(0, 1.5f, -0.5f)}) {
                Point3 p(x, yz.y, yz.z), q = p;
                r.d.TransformPoint(q);
                Point3 y, z;
                FrameAxes(r.dir, false, y, z);
                Point3 want = r.origin + r.dir * x + y * yz.y + z * yz.z;
                EXPECT_TRUE(q.Equals(want, 1e-4f)) << "run " << r.d.Index << " x " << x;
            }
        }
    }
}

TEST(PointMapping, FlatAlignmentKeepsTheProfileUpright) {
    Spline3D s = fixtures::RisingLine(10, 10);
    const float r = std::sqrt(0.5f);
    for (bool flat : {true, false}) {
        QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Flat(flat));
        Point3 q(5, 1, 2);
        rec.Deformers[0].TransformPoint(q);
        Point3 base(5 * r, 0, 5 * r);
        Point3 want = flat ? base + Point3(0, 1, 2) : base + Point3(0, 1, 0) + Point3(-r, 0, r) * 2;
        EXPECT_TRUE(q.Equals(want, 1e-4f)) << flat;
    }
}

TEST(PointMapping, RollIsBlendedAlongTheRun) {
    Spline3D s = fixtures::OpenLine(10);
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Flat(false));
    QN_SegmentDeformer d = rec.Deformers[0];
    d.StartRoll = 0;
    d.EndRoll = 0.5f;
    for (float x : {2.5f, 5.0f, 7.5f}) {
        Point3 q(x, 1, 0);
        d.TransformPoint(q);
        float roll = 0.5f * x / 10;
        EXPECT_TRUE(q.Equals(Point3(x, std::cos(roll), std::sin(roll)), 1e-5f)) << x;
    }
}

// Runs of a given knot list start inside a segment: x = 0 is the start knot.
TEST(PointMapping, KnotListRunStartsAtItsKnot) {
    Spline3D s = fixtures::OpenLine(20);
    Tab<QN_Knot> knots;
    for (float pos : {3.0f, 15.0f}) {
        QN_Knot k;
        k.SegmentIndex = 0;
        k.SegmentPos = pos;
        k.SegmentLength = k.ParamLength = 20;
        k.Selected = 1;
        k.Knot = SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(pos, 0, 0), Point3(pos, 0, 0), Point3(pos, 0, 0));
        knots.AppendCopy(k);
    }
    QN_RowSettings set = Flat(true);
    set.GivenKnots = &knots;
    set.SplineKnotList = &knots;
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, set);
    ASSERT_EQ(rec.DeformerCount, 1);
    const QN_SegmentDeformer& d = rec.Deformers[0];
    EXPECT_NEAR(d.RunLength, 12.0f, 1e-4f);
    EXPECT_NEAR(d.StartDistance, 3.0f, 1e-5f);
    for (float x = -2.0f; x <= 14.0f; x += 0.5f) {
        Point3 q(x, 0, 1);
        d.TransformPoint(q);
        EXPECT_TRUE(q.Equals(Point3(3 + x, 0, 1), 1e-4f)) << x;
    }
}

TEST(PointMapping, DegenerateRunsGiveFiniteImages) {
    Spline3D s = fixtures::CoincidentKnots();
    for (bool flat : {true, false}) {
        QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Flat(flat, -2, -2));
        for (const QN_SegmentDeformer& d : rec.Deformers) {
            for (float x = -3.0f; x <= 13.0f; x += 0.5f) {
                Point3 q(x, 1, 1);
                d.TransformPoint(q);
                EXPECT_TRUE(Finite(q));
                // Every image lies at the profile's distance from the X axis line.
                EXPECT_NEAR(std::sqrt(q.y * q.y + q.z * q.z), std::sqrt(2.0f), 1e-4f);
            }
        }
    }
}

}  // namespace
