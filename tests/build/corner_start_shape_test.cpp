// Turning closed splines to start at their first corner, selections along.
#include <gtest/gtest.h>
#include "build/corner_start_shape.h"
#include "build/knot_smoothness.h"
#include "splshape.h"
#include "support/spline_fixtures.h"

namespace {

TEST(CornerStart, RotateSelectionBits) {
    struct Case { int size; std::vector<int> set; int k; std::vector<int> want; } cases[] = {
        {6, {0, 4}, 0, {0, 4}},
        {6, {0, 4}, 3, {1, 3}},
        {6, {0, 4}, 9, {1, 3}},   // beyond the size: modulo the size
        {6, {5}, -1, {0}},
        {0, {}, 3, {}},
    };
    for (const auto& c : cases) {
        BitArray b(c.size);
        for (int i : c.set) b.Set(i);
        RotateSelection(b, c.k);
        BitArray want(c.size);
        for (int i : c.want) want.Set(i);
        EXPECT_EQ(b, want) << "k " << c.k;
    }
}

TEST(CornerStart, RotateSplineStartKeepsTheCurve) {
    Spline3D src = fixtures::SmoothStartClosed();
    Spline3D dst;
    RotateSplineStart(&src, &dst, 2);
    ASSERT_EQ(dst.KnotCount(), 5);
    EXPECT_TRUE(dst.Closed());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dst.GetKnot(i), src.GetKnot((i + 2) % 5)) << i;
    EXPECT_NEAR(dst.SplineLength(), src.SplineLength(), 1e-4f);
    Spline3D none;
    Spline3D empty = fixtures::EmptySpline();
    RotateSplineStart(&empty, &none, 3);
    EXPECT_EQ(none.KnotCount(), 0);
}

TEST(CornerStart, SmoothStartIsTurnedToTheFirstCorner) {
    Spline3D smooth = fixtures::SmoothStartClosed();
    ASSERT_TRUE(IsKnotSmooth(&smooth, 0));
    ASSERT_TRUE(IsKnotSmooth(&smooth, 1));
    ASSERT_FALSE(IsKnotSmooth(&smooth, 2));
    // The rectangle already starts at a corner and the L is open: both stay.
    BezierShape shape = fixtures::ShapeOf({fixtures::Rectangle(), smooth, fixtures::LPolyline()});
    fixtures::SelectKnot(shape, 1, 3);
    fixtures::SelectKnot(shape, 0, 1);
    ShapeVSel named = shape.vertSel;
    named.ClearAll();
    named[1].Set(3 * 4 + 1);  // knot 4 of the smooth spline
    shape.vselSet.AppendSet(named, 5, MSTR(L"far"));
    shape.vselSet.AppendSet(ShapeVSel(), 6, MSTR(L"stale"));  // no arrays at all

    SplineShape* original = new SplineShape(shape);
    EXPECT_TRUE(NeedsCornerStart(original));
    SplineShape* path = original;
    BOOL owned = FALSE;
    MakeCornerStartShape(&path, &owned);
    ASSERT_NE(path, original);
    EXPECT_TRUE(owned);
    EXPECT_FALSE(NeedsCornerStart(path));

    const BezierShape& out = path->shape;
    ASSERT_EQ(out.splineCount, 3);
    EXPECT_EQ(out.GetSpline(0)->GetKnotPoint(0), Point3(0, 0, 0));
    EXPECT_EQ(out.GetSpline(1)->GetKnotPoint(0), smooth.GetKnotPoint(2));
    EXPECT_FALSE(IsKnotSmooth(out.GetSpline(1), 0));
    EXPECT_EQ(out.GetSpline(2)->GetKnotPoint(0), Point3(0, 0, 0));
    // The selection of knot 3 shows up at knot 1 of the turned spline.
    EXPECT_EQ(out.vertSel[1].NumberSet(), 1);
    EXPECT_EQ(out.vertSel[1][3 * 1 + 1], 1);
    EXPECT_EQ(out.vertSel[0][3 * 1 + 1], 1);
    ASSERT_EQ(out.vselSet.Count(), 2);
    EXPECT_EQ(out.vselSet.GetName(0), MSTR(L"far"));
    EXPECT_EQ(out.vselSet.ids[0], 5u);
    EXPECT_EQ(out.vselSet[0][1][3 * 2 + 1], 1);
    EXPECT_EQ(out.vselSet[1].Count(), 0);
    // The caller's original is untouched and still its own.
    EXPECT_EQ(original->shape.GetSpline(1)->GetKnotPoint(0), smooth.GetKnotPoint(0));
    original->DeleteThis();

    // A second pass over an owned shape replaces and frees it.
    SplineShape* again = path;
    MakeCornerStartShape(&again, &owned);
    EXPECT_TRUE(owned);
    EXPECT_EQ(again->shape.GetSpline(1)->GetKnotPoint(0), smooth.GetKnotPoint(2));
    again->DeleteThis();

    SplineShape* none = nullptr;
    MakeCornerStartShape(&none, &owned);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(NeedsCornerStart(nullptr));
}

}  // namespace
