// The range cut into segments at cut knots, and the copies shared over the
// segments by count or laid by spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "clone_fixture.h"

using namespace clonetest;

namespace {

// Range and segments on the rig's shape.
void Plan(Rig& rig, float shift = 0.0f) {
    rig->ComputePathRange();
    rig->BuildSegments(shift);
}

std::vector<Point3> Points(const Tab<QN_Knot>& knots) {
    std::vector<Point3> out;
    for (const QN_Knot& k : knots) out.push_back(k.Knot.Knot());
    return out;
}

// Sorted coordinate c of the points.
std::vector<float> Sorted(const std::vector<Point3>& pts, int c) {
    std::vector<float> out;
    for (const Point3& p : pts) out.push_back(p[c]);
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-3f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

// Open corner polyline with segments of 6, 3 and 1 that turn at every
// interior knot (a straight-through knot is smooth and cuts nothing).
Spline3D ZigZag() {
    return fixtures::Polyline({Point3(0, 0, 0), Point3(6, 0, 0), Point3(6, 3, 0), Point3(7, 3, 0)});
}

// Sorted path distances of the placements, each checked to lie where the
// path is at that distance.
std::vector<float> PathPositions(Rig& rig) {
    std::vector<float> out;
    for (const QN_Knot& k : rig->Placements) {
        EXPECT_LT(Dist(k.Knot.Knot(), PointAtPathDistance(rig.shape, k.PathPos)), 1e-3f) << k.PathPos;
        out.push_back(k.PathPos);
    }
    std::sort(out.begin(), out.end());
    return out;
}

float MinPairDistance(const std::vector<Point3>& pts) {
    float best = 1e30f;
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j) best = std::min(best, Dist(pts[i], pts[j]));
    return best;
}

// ---------------------------------------------------------------- segments

TEST(CloneSegments, OpenPolylineAndClosedSquare) {
    struct Case {
        Spline3D spline;
        std::vector<float> lengths;
        int cutPoints, openEnds;
    } cases[] = {
        {ZigZag(), {6, 3, 1}, 4, 2},
        {Square(10.0f), {10, 10, 10, 10}, 4, 0},
    };
    for (const Case& c : cases) {
        Rig rig(fixtures::ShapeOf({c.spline}));
        Plan(rig);
        ASSERT_EQ(rig->Segments.Count(), (int)c.lengths.size());
        float sum = 0.0f;
        for (int i = 0; i < rig->Segments.Count(); ++i) {
            const QN_Segment& s = rig->Segments[i];
            EXPECT_NEAR(s.Length, c.lengths[(size_t)i], 1e-4) << i;
            EXPECT_EQ(s.CreationIndex, i);
            EXPECT_EQ(s.IsFirst, i == 0 ? 1 : 0);
            // Each segment's ends are where the path says they are.
            EXPECT_LT(Dist(s.Start.Knot.Knot(), PointAtPathDistance(rig.shape, sum)), 1e-3) << i;
            sum += s.Length;
            EXPECT_LT(Dist(s.End.Knot.Knot(), PointAtPathDistance(rig.shape, sum)), 1e-3) << i;
            EXPECT_NEAR(s.End.PathPos, sum, 1e-3);
        }
        EXPECT_EQ(rig->CutPointCount, c.cutPoints);
        EXPECT_EQ(rig->OpenEndCount, c.openEnds);
        EXPECT_EQ(rig->Segments[rig->Segments.Count() - 1].EndsSpline, c.openEnds ? 1 : 0);
    }
}

TEST(CloneSegments, StraightKnotsCutOnlyWhenAllKnotsCount) {
    for (int type : {0, 1}) {
        Rig rig(fixtures::ShapeOf({XLine({0, 5, 10})}));
        rig->Settings.DistributionType = type;
        Plan(rig);
        EXPECT_EQ(rig->Segments.Count(), type == 0 ? 1 : 2) << type;
    }
}

TEST(CloneSegments, ShiftWalksBothEnds) {
    Rig rig(fixtures::ShapeOf({ZigZag()}));
    Plan(rig, 1.0f);
    ASSERT_EQ(rig->Segments.Count(), 3);
    EXPECT_NEAR(rig->Segments[0].Start.PathPos, 1.0f, 1e-4);
    EXPECT_NEAR(rig->Segments[0].End.PathPos, 7.0f, 1e-4);
    EXPECT_NEAR(rig->Segments[1].End.PathPos, 10.0f, 1e-4);
    EXPECT_LT(Dist(rig->Segments[0].End.Knot.Knot(), Point3(6, 1, 0)), 1e-4);
}

TEST(CloneSegments, OpenEndsOfOpenSplinesGetNoCornerGap) {
    Rig rig(fixtures::ShapeOf({ZigZag()}));
    rig->Settings.OffsetStartCorner = 1.0f;
    rig->Settings.OffsetEndCorner = 2.0f;
    Plan(rig);
    ASSERT_EQ(rig->Segments.Count(), 3);
    float want[3][2] = {{0, 2}, {1, 2}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
        float sg = -1, eg = -1;
        rig->TrimSegmentEnds(&rig.shape, rig->Settings, rig->Segments[i], sg, eg);
        EXPECT_FLOAT_EQ(sg, want[i][0]) << i;
        EXPECT_FLOAT_EQ(eg, want[i][1]) << i;
    }
}

// ---------------------------------------------------------------- by count

TEST(CloneByCount, SharesFollowTheSegmentLengths) {
    Rig rig(fixtures::ShapeOf({ZigZag()}));
    rig->Settings.Filling = 2;
    rig->Settings.RepeatX = 10;
    Plan(rig);
    rig->DistributeByCount();
    // Four copies at the cut points, the other six shared 4 : 2 : 0 and
    // spread evenly inside their segments.
    ASSERT_EQ(rig->Placements.Count(), 10);
    ExpectNear(PathPositions(rig), {0, 1.2f, 2.4f, 3.6f, 4.8f, 6, 7, 8, 9, 10});
    std::vector<int> copies;
    for (const QN_Segment& s : rig->Segments) copies.push_back(s.Copies);
    EXPECT_EQ(copies, (std::vector<int>{4, 2, 0}));  // sorted longest first
    for (const QN_Knot& k : rig->Placements) EXPECT_TRUE(k.Found);
}

TEST(CloneByCount, CornerGapsMoveTheEndCopiesIn) {
    Rig rig(fixtures::ShapeOf({Square(10.0f)}));
    rig->Settings.Filling = 2;
    rig->Settings.RepeatX = 8;
    rig->Settings.CutTypeCorner = 1;
    rig->Settings.OffsetStartCorner = 1.0f;
    rig->Settings.OffsetEndCorner = 1.0f;
    Plan(rig);
    rig->DistributeByCount();
    for (const QN_Segment& s : rig->Segments) EXPECT_NEAR(s.Length, 8.0f, 1e-4);
    // Eight copies at the gap points, one unit from each corner.
    int atGaps = 0;
    for (const QN_Knot& k : rig->Placements) {
        const Point3 p = k.Knot.Knot();
        const float dx = std::min(std::fabs(p.x), std::fabs(p.x - 10.0f));
        const float dy = std::min(std::fabs(p.y), std::fabs(p.y - 10.0f));
        if (std::fabs(dx + dy - 1.0f) < 1e-3f && std::min(dx, dy) < 1e-3f) ++atGaps;
        EXPECT_TRUE(k.StartCut || k.EndCut || (dx > 1.0f && dy < 1e-3f) || (dy > 1.0f && dx < 1e-3f));
    }
    EXPECT_EQ(atGaps, 8);
    EXPECT_GT(MinPairDistance(Points(rig->Placements)), 0.5f);
}

TEST(CloneByCount, GapsLongerThanTheSegmentStackNothing) {
    Rig rig(fixtures::ShapeOf({Square(10.0f)}));
    rig->Settings.Filling = 2;
    rig->Settings.RepeatX = 20;
    rig->Settings.CutTypeCorner = 1;
    rig->Settings.OffsetStartCorner = 6.0f;
    rig->Settings.OffsetEndCorner = 6.0f;
    Plan(rig);
    rig->DistributeByCount();
    // Every segment is shorter than its gaps: walks back from the start find
    // nothing, and nothing unfound becomes a placement.
    for (const QN_Knot& k : rig->Placements) EXPECT_TRUE(k.Found);
    EXPECT_GT(MinPairDistance(Points(rig->Placements)), 1e-3f);
}

TEST(CloneByCount, HugeCountsAreBounded) {
    Rig rig(fixtures::ShapeOf({ZigZag()}));
    rig->Settings.Filling = 2;
    rig->Settings.RepeatX = 2000000000;
    Plan(rig);
    rig->DistributeByCount();
    EXPECT_EQ(rig->Placements.Count(), kMaxClonesPerPass);

    // Copies at both gap points of 2,000 corners and a full share inside:
    // still one pass's limit.
    std::vector<Point3> zig;
    for (int i = 0; i <= 2000; ++i) zig.push_back(Point3((float)i * 10.0f, (i % 2) ? 5.0f : 0.0f, 0.0f));
    Rig gaps(fixtures::ShapeOf({fixtures::Polyline(zig)}));
    gaps->Settings.Filling = 2;
    gaps->Settings.RepeatX = kMaxClonesPerPass;
    gaps->Settings.CutTypeCorner = 1;
    gaps->Settings.OffsetStartCorner = 0.5f;
    gaps->Settings.OffsetEndCorner = 0.5f;
    Plan(gaps);
    ASSERT_EQ(gaps->Segments.Count(), 2000);
    gaps->DistributeByCount();
    EXPECT_EQ(gaps->Placements.Count(), kMaxClonesPerPass);

    Rig none(fixtures::ShapeOf({XLine({0, 10})}));
    none->Settings.RepeatX = 5;
    none->DistributeByCount();  // no segments: nothing, and it ends
    EXPECT_EQ(none->Placements.Count(), 0);
}

// ---------------------------------------------------------------- by spacing

TEST(CloneBySpacing, CornerGapDropsTheCopiesInsideIt) {
    Rig rig(fixtures::ShapeOf({fixtures::LPolyline(10.0f)}));
    rig->Settings.Distance = 1.0f;
    rig->Settings.RepeatX = 100;
    rig->Settings.OffsetStartCorner = 2.0f;  // after the corner; none at the open start
    Plan(rig);
    rig->DistributeBySpacing();
    std::vector<float> firstLeg, secondLeg;
    for (const QN_Knot& k : rig->Placements) {
        const Point3 p = k.Knot.Knot();
        if (p.y < 1e-4f) firstLeg.push_back(p.x);
        else secondLeg.push_back(p.y);
    }
    std::sort(firstLeg.begin(), firstLeg.end());
    std::sort(secondLeg.begin(), secondLeg.end());
    ExpectNear(firstLeg, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The corner's own copy and those at 1 and 2 past it fall into the gap
    // (the one exactly at its edge too); the end of the spline takes one.
    ExpectNear(secondLeg, {3, 4, 5, 6, 7, 8, 9, 10});
}

TEST(CloneBySpacing, BudgetCountsSkippedCopies) {
    struct Case {
        int budget;
        std::vector<float> xs;
    } cases[] = {{3, {}}, {4, {3}}, {5, {3, 4}}};
    for (const Case& c : cases) {
        Rig rig(fixtures::ShapeOf({Square(10.0f)}));
        rig->Settings.Distance = 1.0f;
        rig->Settings.RepeatX = c.budget;
        rig->Settings.OffsetStartCorner = 2.0f;
        Plan(rig);
        rig->DistributeBySpacing();
        ExpectNear(Sorted(Points(rig->Placements), 0), c.xs);
    }
    Rig open(fixtures::ShapeOf({XLine({0, 100})}));
    open->Settings.Distance = 1.0f;
    open->Settings.RepeatX = 3;
    Plan(open);
    open->DistributeBySpacing();
    ExpectNear(Sorted(Points(open->Placements), 0), {0, 1, 2});
}

TEST(CloneBySpacing, NegativeOrZeroDistancePlacesOnlySegmentEnds) {
    for (float distance : {-5.0f, 0.0f}) {
        Rig rig(fixtures::ShapeOf({ZigZag()}));
        rig->Settings.Distance = distance;
        rig->Settings.RepeatX = 100;
        Plan(rig);
        rig->DistributeBySpacing();
        ExpectNear(PathPositions(rig), {0, 6, 9, 10});
    }
}

TEST(CloneBySpacing, TinySpacingIsBounded) {
    Rig rig(fixtures::ShapeOf({ZigZag()}));
    rig->Settings.Distance = 1e-9f;
    rig->Settings.RepeatX = 2000000000;
    Plan(rig);
    rig->DistributeBySpacing();
    EXPECT_LE(rig->Placements.Count(), kMaxClonesPerPass);
    EXPECT_GT(rig->Placements.Count(), 0);
}

TEST(CloneClampedTrunc, ClampsBeforeConverting) {
    struct Case {
        double v;
        int lo, hi, want;
    } cases[] = {{3.7, 0, 100, 3},      {-3.7, -100, 100, -3}, {1e30, 0, 10000, 10000},
                 {-1e30, -5, 5, -5},    {std::nan(""), 0, 9, 0}, {1.0 / 0.0, 0, 10000, 10000},
                 {-0.5, 0, 10000, 0}};
    for (const Case& c : cases) EXPECT_EQ(ClampedTrunc(c.v, c.lo, c.hi), c.want) << c.v;
}

}  // namespace
