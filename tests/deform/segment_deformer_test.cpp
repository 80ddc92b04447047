// Lengths, joints, corner planes, rolls and copies of segment deformers.
#include <gtest/gtest.h>
#include <cmath>

#include "deform/path_record.h"
#include "deform/spline_path.h"
#include "layout_support.h"

using namespace layout;

namespace {

QN_PathRecord Layout(Spline3D& s, const QN_RowSettings& settings = Settings()) {
    return QN_PathRecord::BuildFromKnots(0, &s, settings);
}

TEST(SegmentDeformer, RightAngleCornerPlanes) {
    Spline3D s = fixtures::LPolyline(10);
    QN_PathRecord rec = Layout(s);
    ASSERT_EQ(rec.DeformerCount, 2);
    const QN_SegmentDeformer& a = rec.Deformers[0];
    const QN_SegmentDeformer& b = rec.Deformers[1];
    const float r = std::sqrt(0.5f);
    // The mitre between +X and +Y: at 45 degrees to both runs, the end plane
    // of the first pointing back into it, the start plane of the second along it.
    EXPECT_TRUE(a.EndPlaneNormal.Equals(Point3(-r, -r, 0), 1e-4f));
    EXPECT_TRUE(b.StartPlaneNormal.Equals(Point3(r, r, 0), 1e-4f));
    EXPECT_NEAR(a.EndCornerAngle, kPi / 2, 1e-3f);
    EXPECT_NEAR(b.StartCornerAngle, kPi / 2, 1e-3f);
    EXPECT_TRUE(a.EndOutDirection.Equals(Point3(0, 1, 0), 1e-4f));
    EXPECT_TRUE(b.StartInDirection.Equals(Point3(1, 0, 0), 1e-4f));
    // Both planes pass through the corner.
    EXPECT_NEAR(a.EndPlaneOffset, a.EndPlaneNormal % Point3(10, 0, 0), 1e-4f);
    EXPECT_NEAR(b.StartPlaneOffset, b.StartPlaneNormal % Point3(10, 0, 0), 1e-4f);
    // The open ends are straight and square, with no corner angle.
    EXPECT_TRUE(a.StartPlaneNormal.Equals(Point3(1, 0, 0), 1e-4f));
    EXPECT_TRUE(b.EndPlaneNormal.Equals(Point3(0, -1, 0), 1e-4f));
    EXPECT_EQ(a.StartCornerAngle, 0.0f);
    EXPECT_EQ(b.EndCornerAngle, 0.0f);
    // A level turn does not roll the profile.
    EXPECT_NEAR(a.StartRoll, 0.0f, 1e-6f);
    EXPECT_NEAR(a.EndRoll, 0.0f, 1e-6f);
    // Joints: open start, joined corner, open end.
    EXPECT_FALSE(a.StartJoined);
    EXPECT_TRUE(a.EndJoined);
    EXPECT_TRUE(b.StartJoined);
    EXPECT_FALSE(b.EndJoined);
    // Extension of a profile at the right angle: width x tan(pi/4).
    EXPECT_NEAR(a.GetEndExtension(3), 3.0f, 1e-3f);
    EXPECT_EQ(a.GetStartExtension(3), 0.0f);
    EXPECT_EQ(a.GetEndExtension(1e-8f), 0.0f);
    EXPECT_EQ(a.GetEndExtension(-2.0f), 0.0f);
}

TEST(SegmentDeformer, SingleClosedRunHasNoJointsOrRolls) {
    Spline3D s = fixtures::Circle(10);
    QN_PathRecord rec = Layout(s);
    ASSERT_EQ(rec.DeformerCount, 1);
    const QN_SegmentDeformer& d = rec.Deformers[0];
    EXPECT_TRUE(d.Closed);
    EXPECT_FALSE(d.StartJoined);
    EXPECT_FALSE(d.EndJoined);
    EXPECT_EQ(d.StartRoll, 0.0f);
    EXPECT_EQ(d.EndRoll, 0.0f);
    EXPECT_TRUE(d.EndPoint.Equals(d.StartPoint));
}

TEST(SegmentDeformer, StartOffsetTrimsTheRunThatHoldsIt) {
    Spline3D s = fixtures::LPolyline(10);
    QN_PathRecord rec = Layout(s, Settings(5, 0));
    EXPECT_NEAR(rec.Deformers[0].StartTrim, 5.0f, 1e-5f);
    EXPECT_TRUE(rec.Deformers[0].StartPoint.Equals(Point3(5, 0, 0), 1e-4f));
    EXPECT_NEAR(rec.Deformers[0].TrimmedLength, 5.0f, 1e-4f);
    EXPECT_EQ(rec.Deformers[1].StartTrim, 0.0f);
    // "OffsetStart" 15 reaches 5 into the second run.
    QN_PathRecord far = Layout(s, Settings(15, 0));
    EXPECT_NEAR(far.Deformers[1].StartTrim, 5.0f, 1e-4f);
    EXPECT_TRUE(far.Deformers[1].StartPoint.Equals(Point3(10, 5, 0), 1e-4f));
    // "OffsetEnd" 4 ends the last run 4 before its end, with a square plane.
    QN_PathRecord end = Layout(s, Settings(0, 4));
    const QN_SegmentDeformer& last = end.Deformers[1];
    EXPECT_NEAR(last.TrimmedLength, 6.0f, 1e-4f);
    EXPECT_TRUE(last.EndPoint.Equals(Point3(10, 6, 0), 1e-3f));
    EXPECT_TRUE(last.EndPlaneNormal.Equals(Point3(0, -1, 0), 1e-3f));
}

// A negative start or end offset extends the path beyond its ends along the
// cut planes; finalising the record again (as the deform pass does) leaves
// every deformer exactly as it was.
TEST(SegmentDeformer, FinalizeTwiceEqualsOnce) {
    Spline3D s = fixtures::LPolyline(10);
    QN_PathRecord rec = Layout(s, Settings(-5, -3));
    EXPECT_TRUE(rec.Deformers[0].StartPoint.Equals(Point3(-5, 0, 0), 1e-4f));
    EXPECT_TRUE(rec.Deformers[1].EndPoint.Equals(Point3(10, 13, 0), 1e-4f));

    struct Case { const char* name; Spline3D spline; QN_RowSettings settings; } cases[] = {
        {"open L", fixtures::LPolyline(10), Settings(-5, -3)},
        {"closed rectangle", fixtures::Rectangle(10, 20), Settings(-5, -3)},
        {"rectangle laid out from knot 0", fixtures::Rectangle(10, 20), Settings(-2, 4)},
        {"climbing polyline", fixtures::Polyline({{0, 0, 0}, {10, 0, 3}, {10, 10, 6}, {0, 10, 9}}), Settings(-4, -4)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QN_PathRecord once = Layout(c.spline, c.settings);
        QN_PathRecord twice = once;
        for (int pass = 0; pass < 2; ++pass) {
            twice.Finalize(false);
            ASSERT_EQ(twice.Deformers.size(), once.Deformers.size());
            for (size_t i = 0; i < once.Deformers.size(); ++i) {
                const QN_SegmentDeformer& before = once.Deformers[i];
                const QN_SegmentDeformer& after = twice.Deformers[i];
                EXPECT_EQ(after.StartPoint, before.StartPoint) << "pass " << pass << " run " << i;
                EXPECT_EQ(after.EndPoint, before.EndPoint);
                EXPECT_EQ(after.StartPlaneOffset, before.StartPlaneOffset);
                EXPECT_EQ(after.EndPlaneOffset, before.EndPlaneOffset);
                EXPECT_EQ(after.StartPlaneNormal, before.StartPlaneNormal);
                EXPECT_EQ(after.EndPlaneNormal, before.EndPlaneNormal);
                EXPECT_EQ(after.StartRoll, before.StartRoll);
                EXPECT_EQ(after.EndRoll, before.EndRoll);
                EXPECT_EQ(after.StartJoined, before.StartJoined);
                EXPECT_EQ(after.EndJoined, before.EndJoined);
            }
        }
    }
}

// Rolls more than pi/2 apart: the larger one loses pi.
TEST(SegmentDeformer, RollsStayWithinHalfPi) {
    // A closed path whose corners bend vertically gives large rolls; check
    // the invariant on every run of a few such paths.
    std::vector<Spline3D> paths = {
        fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {20, 5, 10}}, false),
        fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, -5}}, true),
        fixtures::Polyline({{0, 0, 0}, {10, 0, 3}, {13, 10, 9}, {0, 7, 2}, {-3, 3, 8}}, true),
    };
    for (Spline3D& s : paths) {
        QN_PathRecord rec = Layout(s);
        for (const QN_SegmentDeformer& d : rec.Deformers) {
            EXPECT_LE(std::fabs(d.StartRoll - d.EndRoll), kPi / 2 + 1e-5f);
            EXPECT_TRUE(IsUnit(d.StartPlaneNormal));
            EXPECT_TRUE(IsUnit(d.EndPlaneNormal));
        }
    }
}

// A record of hand-made runs (knot range {k[i], k[i+1]}, its segments), laid
// out as the corner form lays out corners, also at knots that it would not
// cut at (a hairpin counts as smooth there, but a given knot list may put a
// joint on it).
QN_PathRecord RecordWithJoints(Spline3D& s, const std::vector<int>& knots, const QN_RowSettings& settings) {
    QN_PathRecord rec;
    rec.Spline = &s;
    rec.SplineClosed = s.Closed() ? 1 : 0;
    rec.HasCorners = 1;
    rec.Settings = settings;
    for (size_t i = 0; i + 1 < knots.size(); ++i) {
        QN_SegmentDeformer d(settings);
        d.Spline = &s;
        d.KnotIndex = (int)i;
        d.KnotRanges.AppendCopy({knots[i], knots[i + 1], 0, 0});
        d.SegmentRanges.AppendCopy({knots[i], knots[i + 1] - 1, 0, 0});
        d.BuildLengthTables(0);
        rec.Deformers.push_back(d);
    }
    rec.Finalize(false);
    return rec;
}

// Near a hairpin the mitre reach is held to a bounded multiple of the
// profile width, and an exact reversal still gets unit cut planes.
TEST(SegmentDeformer, HairpinsStayBounded) {
    for (float dy : {1.0f, 0.01f, 0.0001f, 0.0f}) {
        SCOPED_TRACE(dy);
        Spline3D s = fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {0, dy, 0}});
        QN_PathRecord rec = RecordWithJoints(s, {0, 1, 2}, Settings());
        ASSERT_EQ(rec.DeformerCount, 2);
        const QN_SegmentDeformer& a = rec.Deformers[0];
        const QN_SegmentDeformer& b = rec.Deformers[1];
        EXPECT_TRUE(IsUnit(a.EndPlaneNormal));
        EXPECT_TRUE(IsUnit(b.StartPlaneNormal));
        EXPECT_TRUE(std::isfinite(a.EndPlaneOffset) && std::isfinite(b.StartPlaneOffset));
        for (float w : {1.0f, 5.0f}) {
            EXPECT_LE(a.GetEndExtension(w), 10.0f * w + 1e-3f);
            EXPECT_LE(b.GetStartExtension(w), 10.0f * w + 1e-3f);
        }
        // The longest piece: a run plus at most ten widths at its corner.
        EXPECT_LE(rec.GetMaxPieceLength(2), std::max(a.RunLength, b.RunLength) + 10.0f * 2 + 1e-2f);
    }
    // The corner plane at an exact reversal stands square to the runs.
    Spline3D s = fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
    QN_PathRecord rec = RecordWithJoints(s, {0, 1, 2}, Settings());
    EXPECT_TRUE(rec.Deformers[0].EndPlaneNormal.Equals(Point3(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(rec.Deformers[1].StartPlaneNormal.Equals(Point3(-1, 0, 0), 1e-5f));
}

TEST(SegmentDeformer, TangentNearKnotsIsTheChord) {
    Spline3D s = fixtures::Circle(10);
    Point3 t;
    QN_SegmentDeformer::GetTangent(t, &s, 1, 0.005f);
    EXPECT_TRUE(t.Equals(s.InterpBezier3D(1, 0.01f, PARAM_NORMALIZED) - s.GetKnotPoint(1), 1e-6f));
    QN_SegmentDeformer::GetTangent(t, &s, 3, 0.995f);
    EXPECT_TRUE(t.Equals(s.GetKnotPoint(0) - s.InterpBezier3D(3, 0.99f, PARAM_NORMALIZED), 1e-6f));
    QN_SegmentDeformer::GetTangent(t, &s, 2, 0.5f);
    EXPECT_TRUE(t.Equals(s.TangentBezier3D(2, 0.5f, PARAM_NORMALIZED), 1e-6f));
}

TEST(SegmentDeformer, CopiesShareTheSplineAndThreadClonesOwnTheirs) {
    Spline3D s = fixtures::LPolyline(10);
    QN_PathRecord rec = Layout(s);
    const QN_SegmentDeformer& d = rec.Deformers[1];
    QN_SegmentDeformer clone = QN_SegmentDeformer::CloneForThread(d);
    EXPECT_TRUE(clone.OwnsSpline);
    ASSERT_NE(clone.Spline, nullptr);
    EXPECT_NE(clone.Spline, d.Spline);
    EXPECT_EQ(clone.Spline->KnotCount(), 3);
    QN_SegmentDeformer copy(clone);
    EXPECT_FALSE(copy.OwnsSpline);
    EXPECT_EQ(copy.Spline, clone.Spline);
    QN_SegmentDeformer assigned;
    assigned = clone;
    EXPECT_FALSE(assigned.OwnsSpline);
    // Mapping with the clone equals mapping with the original.
    Point3 p(3, 1, 2), q = p;
    d.TransformPoint(p);
    clone.TransformPoint(q);
    EXPECT_EQ(p, q);
    // A clone moved into a table keeps its spline alive there.
    std::vector<QN_SegmentDeformer> workers;
    workers.push_back(QN_SegmentDeformer::CloneForThread(d));
    workers.push_back(QN_SegmentDeformer::CloneForThread(d));
    EXPECT_TRUE(workers[0].OwnsSpline && workers[1].OwnsSpline);
    EXPECT_EQ(workers[0].Spline->KnotCount(), 3);
}

TEST(SegmentDeformer, UnusableDeformerIsLeftAlone) {
    QN_SegmentDeformer d(Settings(5, 5));
    Spline3D empty = fixtures::EmptySpline();
    d.Spline = &empty;
    d.BuildLengthTables(0);
    d.Prepare(0, false);
    d.LinkNeighbours(&d, &d);
    EXPECT_EQ(d.RunLength, 0.0f);
    EXPECT_EQ(d.StartPoint, Point3());
    EXPECT_FALSE(d.StartJoined);
    Point3 p(1, 2, 3);
    d.TransformPoint(p);
    EXPECT_EQ(p, Point3(1, 2, 3));
    Spline3D line = fixtures::OpenLine();
    d.Spline = &line;  // knots but no ranges
    d.BuildLengthTables(0);
    d.TransformPoint(p);
    EXPECT_EQ(p, Point3(1, 2, 3));
}

}  // namespace
