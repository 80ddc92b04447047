// Which knots cut the path, by distribution type, gaps and corner type; the
// turn direction at a knot.
#include <gtest/gtest.h>

#include <set>

#include "clone_fixture.h"

using namespace clonetest;

namespace {

// Open polyline: end knot 0, knot 1 straight through (smooth), knot 2 a
// real left-turning corner, end knot 3.
BezierShape OpenWithOneCorner() {
    return fixtures::ShapeOf({fixtures::Polyline({Point3(0, 0, 0), Point3(5, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0)})});
}

std::set<int> CutKnots(Rig& rig, Tab<BitArray>* sel, bool forPlacement) {
    std::set<int> out;
    Spline3D* sp = rig.shape.GetSpline(0);
    for (int k = 0; k < sp->KnotCount(); ++k)
        if (rig->IsCutKnot(sel, 0, k, forPlacement)) out.insert(k);
    return out;
}

TEST(CloneCutKnots, ByTypeGapAndCornerType) {
    struct Case {
        int type;
        bool forPlacement;
        float gap;
        int cornerType;
        std::set<int> expected;
    } cases[] = {
        {1, false, 0.0f, 0, {0, 1, 2, 3}},
        {1, false, 1.0f, 0, {0, 1, 2, 3}},
        {1, true, 1.0f, 0, {0, 1, 3}},   // with a gap only smooth and end knots
        {0, false, 0.0f, 0, {0, 2, 3}},  // corners and the open ends
        {0, false, 1.0f, 0, {0, 2, 3}},
        {0, true, 1.0f, 0, {0, 3}},      // with a gap corners drop out
        {0, true, 0.0f, 0, {0, 2, 3}},
        {0, true, 0.0f, 1, {0}},         // only the first knot of an open spline
        {0, true, 0.0f, 2, {3}},         // only the last
        {0, true, 0.0f, 3, {}},          // the corner turns toward the enclosed side
        {0, true, 0.0f, 4, {2}},
        {0, false, 0.0f, 3, {0, 2, 3}},  // the corner type filters placements only
    };
    for (const Case& c : cases) {
        Rig rig(OpenWithOneCorner());
        rig->Settings.DistributionType = c.type;
        rig->Settings.OffsetStartCorner = c.gap;
        rig->Settings.CornerType = c.cornerType;
        EXPECT_EQ(CutKnots(rig, nullptr, c.forPlacement), c.expected)
            << "type " << c.type << " placement " << c.forPlacement << " gap " << c.gap << " corner " << c.cornerType;
    }
}

TEST(CloneCutKnots, SelectedKnotsReadTheSelectionBit) {
    Rig rig(OpenWithOneCorner());
    fixtures::SelectKnot(rig.shape, 0, 1);
    fixtures::SelectKnot(rig.shape, 0, 2);
    Tab<BitArray> sel;
    sel.AppendCopy(rig.shape.vertSel[0]);
    rig->Settings.DistributionType = 2;
    EXPECT_EQ(CutKnots(rig, &sel, false), (std::set<int>{1, 2}));
    rig->Settings.OffsetEndCorner = 1.0f;  // a gap keeps only smooth or end knots
    EXPECT_EQ(CutKnots(rig, &sel, true), (std::set<int>{1}));

    // A missing table, a table without the spline's entry, or too few bits
    // select nothing.
    EXPECT_TRUE(CutKnots(rig, nullptr, false).empty());
    Tab<BitArray> empty;
    EXPECT_TRUE(CutKnots(rig, &empty, false).empty());
    Tab<BitArray> shortBits;
    BitArray few;
    few.SetSize(4);  // bits for knot 0 and the in handle of knot 1 only
    few.SetAll();
    shortBits.AppendCopy(few);
    EXPECT_EQ(CutKnots(rig, &shortBits, false), (std::set<int>{0}));
}

TEST(CloneCutKnots, ClosedSplinesHaveNoEndKnots) {
    Rig rig(fixtures::ShapeOf({Square()}));
    rig->Settings.DistributionType = 0;
    EXPECT_EQ(CutKnots(rig, nullptr, false), (std::set<int>{0, 1, 2, 3}));
    rig->Settings.CornerType = 1;
    EXPECT_TRUE(CutKnots(rig, nullptr, true).empty());
    rig->Settings.CornerType = 0;
    rig->Settings.OffsetStartCorner = 1.0f;
    EXPECT_TRUE(CutKnots(rig, nullptr, true).empty());
}

TEST(CloneKnotTurn, SameSignAtEveryCornerWhicheverWayTheSquareRuns) {
    BezierShape ccw = fixtures::ShapeOf({Square(10.0f, false)});
    BezierShape cw = fixtures::ShapeOf({Square(10.0f, true)});
    for (int k = 0; k < 4; ++k) {
        const float a = KnotTurnDirection(&ccw, 0, k);
        const float b = KnotTurnDirection(&cw, 0, k);
        // Every corner of a square turns toward the enclosed area.
        EXPECT_LT(a, 0.0f) << k;
        EXPECT_LT(b, 0.0f) << k;
    }
    // A notch that turns away from the enclosed area has the other sign.
    BezierShape notch = fixtures::ShapeOf({fixtures::Polyline(
        {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(5, 5, 0), Point3(0, 10, 0)}, true)});
    EXPECT_GT(KnotTurnDirection(&notch, 0, 3), 0.0f);
    EXPECT_LT(KnotTurnDirection(&notch, 0, 2), 0.0f);
    // The first knot of an open spline and knots out of range give 0.
    BezierShape open = OpenWithOneCorner();
    EXPECT_EQ(KnotTurnDirection(&open, 0, 0), 0.0f);
    EXPECT_EQ(KnotTurnDirection(&open, 0, 9), 0.0f);
    EXPECT_EQ(KnotTurnDirection(&open, 3, 1), 0.0f);
}

}  // namespace
