// The usable range of the path and the arc-length walk along it.
#include <gtest/gtest.h>

#include "clone_fixture.h"

using namespace clonetest;

namespace {

// ---------------------------------------------------------------- range

TEST(ClonePathRange, OffsetsCoveringThePathLeaveNoRange) {
    // The offsets add up to 6 + 4 = 10, the whole path. No range may remain even for cut type 0,
    // which otherwise ignores the offsets.
    for (int cutType : {0, 1}) {
        Rig rig(fixtures::ShapeOf({XLine({0, 10})}));
        rig->Settings.CutType = cutType;
        rig->Settings.OffsetStart = 6.0f;
        rig->Settings.OffsetEnd = 4.0f;
        // The engine can be planned more than once, so a range that comes out empty has to clear
        // the flag and not merely leave it unset.
        rig->RangeStart.Found = 1;  // left over from an earlier pass
        rig->ComputePathRange();
        EXPECT_FLOAT_EQ(rig->TotalLength, 10.0f);
        EXPECT_EQ(rig->ExtraEnd, 0) << cutType;
        EXPECT_EQ(rig->RangeStart.Found, 0) << cutType;
        EXPECT_EQ(rig->RangeEnd.Found, 0) << cutType;
    }
}

TEST(ClonePathRange, OffsetsShortenTheRangeOnlyForCutTypeOne) {
    struct Case {
        int cutType;
        float start, end;
    } cases[] = {{0, 0.0f, 10.0f}, {1, 2.0f, 7.0f}};
    // The path is 10 long, so for cut type 1 the range runs from 2 to 10 - 3 = 7. The line starts
    // at x = 0 and follows X, which makes x and path distance the same number.
    for (const Case& c : cases) {
        Rig rig(fixtures::ShapeOf({XLine({0, 4, 10})}));
        rig->Settings.CutType = c.cutType;
        rig->Settings.OffsetStart = 2.0f;
        rig->Settings.OffsetEnd = 3.0f;
        rig->ComputePathRange();
        ASSERT_TRUE(rig->RangeStart.Found);
        ASSERT_TRUE(rig->RangeEnd.Found);
        EXPECT_NEAR(rig->RangeStart.Knot.Knot().x, c.start, 1e-4) << c.cutType;
        EXPECT_NEAR(rig->RangeStart.PathPos, c.start, 1e-4);
        EXPECT_NEAR(rig->RangeEnd.Knot.Knot().x, c.end, 1e-4) << c.cutType;
        EXPECT_NEAR(rig->RangeEnd.PathPos, c.end, 1e-4);
        EXPECT_EQ(rig->ExtraEnd, 1);
    }
}

TEST(ClonePathRange, ClosedPathEndsWhereItStartsWithoutAnExtraEnd) {
    for (bool closed : {true, false}) {
        // The same four knots give four segments when closed and three when open, so only the
        // closed path has a last segment leading back to the origin.
        Spline3D sp = fixtures::Polyline({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 10, 0)},
                                         closed);
        Rig rig(fixtures::ShapeOf({sp}));
        rig->ComputePathRange();
        const int lastSeg = closed ? 3 : 2;
        // The end of a closed path is reported as position 10 on its last segment, not as position
        // 0 on segment 0, although both are the same point.
        EXPECT_EQ(rig->RangeEnd.SegmentIndex, lastSeg);
        EXPECT_NEAR(rig->RangeEnd.SegmentPos, 10.0f, 1e-4);
        EXPECT_NEAR(Dist(rig->RangeEnd.Knot.Knot(), closed ? Point3(0, 0, 0) : Point3(0, 10, 0)), 0.0f, 1e-4);
        // An open path has a separate end point that can take one more placement; on a closed path
        // that placement would fall on the start.
        EXPECT_EQ(rig->ExtraEnd, closed ? 0 : 1) << closed;
    }
}

TEST(ClonePathRange, SelectedKnotsBoundTheRangeAndKeepTheirPathDistance) {
    // The knots are selected before the rig is built, since the rig keeps its own shape and the
    // selection table is filled from that one.
    BezierShape shape = fixtures::ShapeOf({XLine({0, 3, 6, 10})});
    fixtures::SelectKnot(shape, 0, 1);
    fixtures::SelectKnot(shape, 0, 3);
    Rig rig(shape);
    // The settings hold only a pointer to this table, so it has to outlive the ComputePathRange
    // call.
    Tab<BitArray> selection;
    selection.AppendCopy(rig.shape.vertSel[0]);
    rig->Settings.Distribution = 3;
    rig->Settings.DistributionType = 2;
    rig->Settings.VertexSelections = &selection;
    rig->Settings.CutType = 1;
    rig->Settings.OffsetStart = 1.0f;
    rig->Settings.OffsetEnd = 1.0f;
    rig->ComputePathRange();
    ASSERT_TRUE(rig->RangeStart.Found);
    // From knot 1 (at 3) plus the start offset to knot 3 (at 10) less the end
    // offset; the start's path distance is where it lies, not the offset alone.
    EXPECT_NEAR(rig->RangeStart.Knot.Knot().x, 4.0f, 1e-4);
    // Path distance counts from the first knot of the spline: 3 up to knot 1 plus the offset of 1
    // gives 4.
    EXPECT_NEAR(rig->RangeStart.PathPos, 4.0f, 1e-4);
    EXPECT_NEAR(rig->RangeEnd.Knot.Knot().x, 9.0f, 1e-4);
    EXPECT_NEAR(rig->RangeEnd.PathPos, 9.0f, 1e-4);
}

TEST(ClonePathRange, SplinesWithoutSegmentsAreSkipped) {
    Rig rig(fixtures::ShapeOf({fixtures::SingleKnot(Point3(5, 5, 5)), XLine({0, 10})}));
    rig->ComputePathRange();
    EXPECT_FLOAT_EQ(rig->TotalLength, 10.0f);
    ASSERT_TRUE(rig->RangeStart.Found);
    // The one-knot spline still keeps index 0, so skipping it does not renumber the splines after
    // it.
    EXPECT_EQ(rig->RangeStart.SplineIndex, 1);
    EXPECT_EQ(rig->RangeStart.SegmentIndex, 0);
    EXPECT_NEAR(Dist(rig->RangeEnd.Knot.Knot(), Point3(10, 0, 0)), 0.0f, 1e-4);

    // Nothing but one-knot splines: no range, and a walk finds nothing.
    Rig lone(fixtures::ShapeOf({fixtures::SingleKnot(), fixtures::SingleKnot()}));
    lone->ComputePathRange();
    EXPECT_EQ(lone->RangeStart.Found, 0);
    // This knot is not taken from a range start, as there is none; the walk must still return and
    // leave Found at 0.
    QN_Knot k;
    lone->WalkKnot(k, 3.0f, true, false);
    EXPECT_EQ(k.Found, 0);
}

// ---------------------------------------------------------------- walk

// Walks from the range start by d.
QN_Knot WalkFromStart(QN_CloneMeshToSpline& e, float d, bool whole = false) {
    // Walking changes the knot in place, so a copy is walked and the engine's range start stays
    // usable for the next call. ComputePathRange must have run first.
    QN_Knot k = e.RangeStart;
    e.WalkKnot(k, d, whole, false);
    return k;
}

TEST(CloneWalk, LandsAtTheArcLengthOnCurvedPaths) {
    Spline3D circle = fixtures::Circle(10.0f);
    Spline3D l = fixtures::LPolyline(10.0f);
    Rig rig(fixtures::ShapeOf({l, circle}));
    rig->ComputePathRange();
    const float total = rig->TotalLength;
    for (int i = 0; i < 40; ++i) {
        // The added 0.37 keeps the first walk from being a zero-distance one, which would not
        // move. It is also smaller than one step of total / 40, so the last sample stays short of
        // the path's end.
        const float d = total * (float)i / 40.0f + 0.37f;
        QN_Knot k = WalkFromStart(*rig, d);
        ASSERT_TRUE(k.Found) << d;
        EXPECT_NEAR(k.PathPos, d, 1e-3) << d;
        EXPECT_LT(Dist(k.Knot.Knot(), PointAtPathDistance(rig.shape, d)), 2e-3) << d;
        // The tangent points along the path.
        EXPECT_GT(k.Tangent.Normalize() % TangentAtPathDistance(rig.shape, d), 0.99f) << d;
    }
}

TEST(CloneWalk, WrapOnAClosedPathLandsAtTheWrappedTarget) {
    Rig rig(fixtures::ShapeOf({Square(10.0f)}));
    rig->ComputePathRange();
    QN_Knot k = WalkFromStart(*rig, 20.0f);
    ASSERT_TRUE(k.Found);
    EXPECT_NEAR(k.PathPos, 20.0f, 1e-4);
    // The square is 40 round, so 20 + 25 = 45 wraps to 5. PathPos wraps as well and does not keep
    // counting up.
    rig->WalkKnot(k, 25.0f, false, false);
    ASSERT_TRUE(k.Found);
    EXPECT_NEAR(k.PathPos, 5.0f, 1e-4);
    EXPECT_EQ(k.SegmentIndex, 0);
    EXPECT_NEAR(k.SegmentPos, 5.0f, 1e-4);
    EXPECT_NEAR(Dist(k.Knot.Knot(), Point3(5, 0, 0)), 0.0f, 1e-4);
}

TEST(CloneWalk, ExactLengthOfAClosedSplineLandsOnTheNextSpline) {
    Spline3D line = fixtures::Polyline({Point3(30, 0, 0), Point3(40, 0, 0)});
    Rig rig(fixtures::ShapeOf({Square(10.0f), line}));
    rig->ComputePathRange();
    // The square ends at 40. A distance within rounding of that, on either side, has to give the
    // same knot, or tiny float errors would decide which spline a copy lands on.
    for (float d : {40.0f, 40.00005f, 39.99995f}) {
        QN_Knot k = WalkFromStart(*rig, d);
        ASSERT_TRUE(k.Found) << d;
        EXPECT_EQ(k.SplineIndex, 1) << d;
        EXPECT_EQ(k.SegmentIndex, 0) << d;
        // Position 0 shows that the small remainder or shortfall is dropped and not carried into
        // the new segment.
        EXPECT_FLOAT_EQ(k.SegmentPos, 0.0f) << d;
        EXPECT_NEAR(Dist(k.Knot.Knot(), Point3(30, 0, 0)), 0.0f, 1e-4) << d;
    }
}

TEST(CloneWalk, WholeShapeWalkToleratesATinyOvershootAtASplineEnd) {
    Spline3D a = XLine({0, 10});
    Spline3D b = fixtures::Polyline({Point3(20, 0, 0), Point3(30, 0, 0)});
    Rig rig(fixtures::ShapeOf({a, b}));
    rig->ComputePathRange();
    // The overshoot of 0.005 on a segment of 10 is absorbed: the knot stays on the first spline
    // with a segment position slightly above the segment's length.
    QN_Knot k = WalkFromStart(*rig, 10.005f, true);  // 0.05 % of the segment
    ASSERT_TRUE(k.Found);
    EXPECT_EQ(k.SplineIndex, 0);
    EXPECT_GT(k.SegmentPos, 10.0f);
    // Here 0.05 is left after the first spline, too much to absorb, so it is walked on the second
    // one.
    QN_Knot far = WalkFromStart(*rig, 10.05f, true);  // 0.5 %: goes on
    ASSERT_TRUE(far.Found);
    EXPECT_EQ(far.SplineIndex, 1);
    EXPECT_NEAR(far.SegmentPos, 0.05f, 1e-4);
}

TEST(CloneWalk, ZeroDistanceKeepsTheKnotAndNegativeFindsNothing) {
    Rig rig(fixtures::ShapeOf({XLine({0, 10})}));
    rig->ComputePathRange();
    QN_Knot k = WalkFromStart(*rig, 4.0f);
    // Clearing the flag by hand shows that a zero walk touches nothing at all: it does not even
    // set Found, so callers cannot rely on it to confirm a knot.
    k.Found = 0;
    const QN_Knot before = k;
    rig->WalkKnot(k, 0.0f, false, false);
    EXPECT_EQ(k.Found, 0);
    EXPECT_EQ(k.PathPos, before.PathPos);
    EXPECT_EQ(k.SegmentPos, before.SegmentPos);

    QN_Knot back = WalkFromStart(*rig, 4.0f);
    // A negative distance clears Found but leaves the position at 4, so the flag has to be checked
    // before the knot is used.
    rig->WalkKnot(back, -2.0f, false, false);
    EXPECT_EQ(back.Found, 0);
    EXPECT_FLOAT_EQ(back.SegmentPos, 4.0f);
}

TEST(CloneWalk, PastTheLastSegmentOfTheRangeComesRoundFromTheRangeStart) {
    Rig rig(fixtures::ShapeOf({XLine({0, 4, 10})}));
    rig->Settings.CutType = 1;
    rig->Settings.OffsetStart = 1.0f;
    rig->Settings.OffsetEnd = 7.0f;
    // The walk comes round at the end of segment 0, at 4, and not at the range end of 3. Coming
    // round at 3 would leave 2 of the distance and land at 3 instead of 2.
    rig->ComputePathRange();  // range 1 .. 3, inside segment 0 (0 .. 4)
    QN_Knot k = WalkFromStart(*rig, 1.0f);  // at 2
    ASSERT_TRUE(k.Found);
    EXPECT_NEAR(k.Knot.Knot().x, 2.0f, 1e-4);
    // 3 on from 2 runs 1 past the end of the range's last segment and comes
    // round from the range start at 1: lands at 2, and says so.
    rig->WalkKnot(k, 3.0f, false, false);
    ASSERT_TRUE(k.Found);
    EXPECT_NEAR(k.Knot.Knot().x, 2.0f, 1e-4);
    // The path distance is that of the place reached, 2, not the 5 that adding the step would
    // give.
    EXPECT_NEAR(k.PathPos, 2.0f, 1e-4);
}

TEST(CloneWalk, AZeroLengthPathEndsWithoutFinding) {
    // Two knots at one point make a segment of length 0. Going round it never uses up any
    // distance, so the walk needs its own way to stop.
    Rig rig(fixtures::ShapeOf({fixtures::Polyline({Point3(1, 1, 1), Point3(1, 1, 1)})}));
    rig->ComputePathRange();
    EXPECT_FLOAT_EQ(rig->TotalLength, 0.0f);
    QN_Knot k;
    rig->WalkKnot(k, 1.0f, false, false);
    EXPECT_EQ(k.Found, 0);
}

}  // namespace
