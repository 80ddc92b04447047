// Sideways outlines of path splines.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

#include "deform/spline_path.h"
#include "layout_support.h"

using namespace layout;

namespace {

// The outline of spline 0 of the shape at the given width.
struct Outline {
    BezierShape source;
    QN_SplinePath path;
    Spline3D* spline = nullptr;
    Outline(const Spline3D& s, float width) : source(fixtures::ShapeOf({s})) {
        path.SourceShape = &source;
        path.BuildOffsetSpline(0, width);
        spline = path.WorkShape.GetSpline(0);
    }
};

TEST(OffsetSpline, StraightLineByModelVersion) {
    BezierShape shape = fixtures::ShapeOf({fixtures::OpenLine(10)});
    struct Case { float offsetY; int version; float y; } cases[] = {
        {10, 15, 5}, {10, 16, 10}, {-10, 15, -5}, {-10, 16, -10},
    };
    for (const Case& c : cases) {
        QN_SplinePath path;
        path.Build(0, &shape, Settings(0, 0, c.offsetY, c.version));
        Spline3D* s = path.WorkShape.GetSpline(0);
        ASSERT_EQ(s->KnotCount(), 2);
        EXPECT_TRUE(s->GetKnotPoint(0).Equals(Point3(0, c.y, 0), 1e-4f)) << c.offsetY << " " << c.version;
        EXPECT_TRUE(s->GetKnotPoint(1).Equals(Point3(10, c.y, 0), 1e-4f));
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(s->GetKnotType(k), KTYPE_BEZIER_CORNER);
            EXPECT_EQ(s->GetLineType(k), LTYPE_CURVE);
            EXPECT_NEAR((s->GetOutVec(k) - s->GetKnotPoint(k)).Length(),
                        (shape.GetSpline(0)->GetOutVec(k) - shape.GetSpline(0)->GetKnotPoint(k)).Length(), 1e-5f);
        }
        EXPECT_EQ(path.Scale, 1.0f);
        EXPECT_EQ(path.Settings.PathScale, 1.0f);
        EXPECT_NEAR(path.GetRecord(0)->GetTotalLength(), 10.0f, 1e-4f);
    }
    // No sideways offset: the work shape is the path itself.
    QN_SplinePath plain;
    plain.Build(0, &shape, Settings());
    EXPECT_EQ(plain.WorkShape.GetSpline(0)->GetKnot(1), shape.GetSpline(0)->GetKnot(1));
}

TEST(OffsetSpline, RightAngleCornerIsMitredOnTheBisector) {
    const float d = 2;
    Outline o(fixtures::LPolyline(10), 2 * d);
    ASSERT_EQ(o.spline->KnotCount(), 3);
    // Left of travel: the inside of this left turn.
    Point3 corner = o.spline->GetKnotPoint(1) - Point3(10, 0, 0);
    EXPECT_NEAR(corner.Length(), d * std::sqrt(2.0f), 1e-4f);
    EXPECT_TRUE(corner.Normalize().Equals(Point3(-1, 1, 0).Normalize(), 1e-5f));
    EXPECT_TRUE(o.spline->GetKnotPoint(0).Equals(Point3(0, d, 0), 1e-5f));
    EXPECT_TRUE(o.spline->GetKnotPoint(2).Equals(Point3(10 - d, 10, 0), 1e-5f));
    // A closed rectangle shrinks by d on every side when drawn counter-
    // clockwise and grows by d clockwise; its corners stay corners.
    for (bool clockwise : {false, true}) {
        Outline r(fixtures::Rectangle(10, 20, clockwise), 2 * d);
        ASSERT_EQ(r.spline->KnotCount(), 4);
        EXPECT_TRUE(r.spline->Closed());
        const float e = clockwise ? -d : d;
        const Point3 want[2][4] = {{{e, e, 0}, {10 - e, e, 0}, {10 - e, 20 - e, 0}, {e, 20 - e, 0}},
                                   {{e, e, 0}, {e, 20 - e, 0}, {10 - e, 20 - e, 0}, {10 - e, e, 0}}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(r.spline->GetKnotPoint(k).Equals(want[clockwise][k], 1e-4f)) << clockwise << " " << k;
            EXPECT_EQ(r.spline->GetKnotType(k), KTYPE_CORNER);
        }
    }
    // A nearly straight knot gets the plain offset, no mitre.
    Outline s(fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0.001f, 0}}), 2 * d);
    EXPECT_NEAR((s.spline->GetKnotPoint(1) - Point3(10, 0, 0)).Length(), d, 1e-4f);
}

TEST(OffsetSpline, CircleHandlesScaleWithTheRadius) {
    const float R = 10, d = 2;
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        Spline3D c = fixtures::Circle(R, clockwise);
        Outline o(c, 2 * d);
        ASSERT_EQ(o.spline->KnotCount(), 4);
        EXPECT_TRUE(o.spline->Closed());
        // Counter-clockwise, left of travel is inside.
        const float r = clockwise ? R + d : R - d;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(o.spline->GetKnotPoint(k).Length(), r, 2e-3f);
            EXPECT_EQ(o.spline->GetKnotType(k), c.GetKnotType(k));
            EXPECT_EQ(o.spline->GetLineType(k), c.GetLineType(k));
            float hOld = (c.GetOutVec(k) - c.GetKnotPoint(k)).Length();
            float hNew = (o.spline->GetOutVec(k) - o.spline->GetKnotPoint(k)).Length();
            EXPECT_NEAR(hNew / hOld, r / R, 2e-3f);
            float iOld = (c.GetInVec(k) - c.GetKnotPoint(k)).Length();
            float iNew = (o.spline->GetInVec(k) - o.spline->GetKnotPoint(k)).Length();
            EXPECT_NEAR(iNew / iOld, r / R, 2e-3f);
        }
        // So the outline is again a circle: its points stay at r.
        ReferenceCurve ref(*o.spline);
        for (int i = 0; i < 100; ++i) EXPECT_NEAR(ref.PointAt(ref.Length() * i / 100).Length(), r, 2e-2f);
    }
}

TEST(OffsetSpline, HandleHeightsAreNotScaled) {
    Spline3D c = fixtures::Circle(10);
    for (int k = 0; k < 4; ++k) {
        SplineKnot kn = c.GetKnot(k);
        kn.SetOutVec(kn.OutVec() + Point3(0, 0, 3));
        kn.SetInVec(kn.InVec() - Point3(0, 0, 3));
        c.SetKnot(k, kn);
    }
    Outline o(c, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(o.spline->GetOutVec(k).z - o.spline->GetKnotPoint(k).z, 3.0f, 1e-5f);
        EXPECT_NEAR(o.spline->GetInVec(k).z - o.spline->GetKnotPoint(k).z, -3.0f, 1e-5f);
    }
}

TEST(OffsetSpline, RisingStartEnlargesEveryOffset) {
    const float d = 2;
    Spline3D s = fixtures::Polyline({{0, 0, 0}, {10, 0, 10}, {20, 0, 10}});
    Outline o(s, 2 * d);
    EXPECT_NEAR(o.path.Scale, std::sqrt(2.0f), 1e-4f);
    Point3 first = o.spline->GetKnotPoint(0);
    EXPECT_NEAR(std::sqrt(first.x * first.x + first.y * first.y), d, 1e-4f);
    // The level end knot is offset by the enlarged distance as well.
    EXPECT_NEAR(o.spline->GetKnotPoint(2).y, d * std::sqrt(2.0f), 1e-3f);
    // A path that leaves its first knot straight up keeps that knot and a
    // scale of 1.
    Outline up(fixtures::Polyline({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}), 2 * d);
    EXPECT_EQ(up.path.Scale, 1.0f);
    EXPECT_TRUE(up.spline->GetKnotPoint(0).Equals(Point3(0, 0, 0)));
}

TEST(OffsetSpline, DegenerateSplinesGiveOutlinesOfTheirKnots) {
    Outline empty(fixtures::EmptySpline(), 4);
    EXPECT_EQ(empty.spline->KnotCount(), 0);
    Outline one(fixtures::SingleKnot(Point3(1, 2, 3)), 4);
    ASSERT_EQ(one.spline->KnotCount(), 1);
    EXPECT_TRUE(Finite(one.spline->GetKnotPoint(0)));
    Outline closedOne(fixtures::SingleKnot(Point3(1, 2, 3), true), 4);
    EXPECT_TRUE(closedOne.spline->Closed());
    Outline coincident(fixtures::CoincidentKnots(), 4);
    for (int k = 0; k < coincident.spline->KnotCount(); ++k) EXPECT_TRUE(Finite(coincident.spline->GetKnotPoint(k)));
}

TEST(OffsetSpline, LineIntersect2DBranches) {
    struct Case { float a[2], b[2], u[2], v[2]; } cases[] = {
        {{0, 0}, {5, 5}, {0, 1}, {1, 0}},        // p.x = 0
        {{5, 5}, {0, 0}, {1, 0}, {0, 1}},        // q.x = 0
        {{0, 3}, {4, 0}, {1, 0}, {1, 1}},        // p.y = 0
        {{4, 0}, {0, 3}, {1, 1}, {1, 0}},        // q.y = 0
        {{10, 0}, {0, 10}, {-1, 1}, {1, -1.5f}},  // general
    };
    for (const Case& c : cases) {
        Point2 a(c.a[0], c.a[1]), b(c.b[0], c.b[1]), u(c.u[0], c.u[1]), v(c.v[0], c.v[1]);
        Point2 got = LineIntersect2D(a, b, u, v);
        // The crossing lies on both lines: at right angles to u through a, to v through b.
        EXPECT_NEAR((got - a) % u, 0.0f, 1e-4f);
        EXPECT_NEAR((got - b) % v, 0.0f, 1e-4f);
    }
    Point2 far = LineIntersect2D(Point2(0.0f, 0.0f), Point2(1.0f, 1.0f), Point2(1.0f, 0.0f), Point2(-2.0f, 0.0f));
    EXPECT_EQ(far.x, FLT_MAX);
    EXPECT_EQ(far.y, FLT_MAX);
}

TEST(OffsetSpline, SegmentRadii) {
    BezierShape shape = fixtures::ShapeOf({fixtures::Circle(10), fixtures::LPolyline(10),
                                           fixtures::Polyline({{0, 0, 0}, {10, 0, 0}})});
    QN_SplinePath path;
    path.SourceShape = &shape;
    Point2 quarter = path.GetSegmentRadii(0, 1);
    EXPECT_NEAR(quarter.x, 10.0f, 0.1f);  // end normals from chords 1 percent in
    EXPECT_NEAR(quarter.y, 10.0f, 0.1f);
    EXPECT_EQ(path.GetSegmentRadii(2, 0).x, FLT_MAX);   // straight
    EXPECT_EQ(path.GetSegmentRadii(1, 2).x, FLT_MAX);   // no such segment
    EXPECT_EQ(path.GetSegmentRadii(1, -1).x, FLT_MAX);
    EXPECT_EQ(path.GetSegmentRadii(7, 0).x, FLT_MAX);   // no such spline
    // A segment that turns through more than 90 degrees.
    Spline3D u(KTYPE_CORNER, KTYPE_BEZIER);
    u.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, {0, 0, 0}, {0, 0, 0}, {0, 10, 0}));
    u.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, {5, 0, 0}, {5, 10, 0}, {5, 0, 0}));
    BezierShape us = fixtures::ShapeOf({u});
    path.SourceShape = &us;
    EXPECT_EQ(path.GetSegmentRadii(0, 0).x, -FLT_MAX);
}

TEST(OffsetSpline, OffsetArcLengthOfAStraightSegmentIsUnchanged) {
    Spline3D s = fixtures::OpenLine(10);
    QN_SplinePath path;
    EXPECT_NEAR(path.GetOffsetArcLength(&s, 0, 0, 0.5f, 0), 5.0f, 1e-4f);
    EXPECT_NEAR(path.GetOffsetArcLength(&s, 0, 0, 0.5f, -3), 5.0f, 1e-4f);
    // On a circle the shifted half arc scales with the radius.
    Spline3D c = fixtures::Circle(10);
    float plain = path.GetOffsetArcLength(&c, 0, 0, 0.5f, 0);
    float inside = path.GetOffsetArcLength(&c, 0, 0, 0.5f, -2);  // left of travel: inside
    EXPECT_NEAR(inside / plain, 0.8f, 5e-3f);
}

}  // namespace
