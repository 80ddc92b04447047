// BezierShape: ownership of splines, vertex selections and named sets.
#include <gtest/gtest.h>
#include "shape.h"
#include "splshape.h"
#include "support/spline_fixtures.h"

namespace {

// Checks that a BezierShape keeps its spline list, its vertex selections and its named selection
// sets consistent through inserting, deleting, copying, assigning, resizing and clearing.
// Selections hold three bits per knot, with the knot's own point in the middle, so knot k has bit
// 3k + 1. The fixtures supply the starting shapes, and the tests then change them step by step, so
// later expectations rest on the edits before them.
TEST(BezierShape, OwnsSplinesAndKeepsSelectionsInStep) {
    BezierShape shape = fixtures::TwoSplineShape();
    ASSERT_EQ(shape.splineCount, 2);
    EXPECT_EQ(shape.vertSel.Count(), 2);
    EXPECT_EQ(shape.vertSel[0].GetSize(), 9);
    EXPECT_EQ(shape.vertSel[1].GetSize(), 12);
    EXPECT_EQ(shape.GetNumVerts(), 21);
    EXPECT_EQ(shape.GetTotalKnots(), 7);
    // The open spline of 3 knots gives 2 segments and the closed one of 4 knots gives 4.
    EXPECT_EQ(shape.GetNumSegs(), 6);
    EXPECT_FLOAT_EQ(shape.GetLengthOfCurve(), 80.0f);

    Spline3D* line = new Spline3D(fixtures::OpenLine());
    // The shape owns the line from here on, so the test never deletes it. The old second spline
    // moves to index 2 and takes its 12 bits along.
    EXPECT_EQ(shape.InsertSpline(line, 1), 1);
    EXPECT_EQ(shape.InsertSpline(line, 0), -1);  // never held twice
    EXPECT_EQ(shape.GetSpline(1), line);
    EXPECT_EQ(shape.vertSel.Count(), 3);
    EXPECT_EQ(shape.vertSel[1].GetSize(), 6);
    EXPECT_EQ(shape.vertSel[2].GetSize(), 12);
    EXPECT_TRUE(shape.DeleteSpline(0));
    EXPECT_FALSE(shape.DeleteSpline(5));
    EXPECT_EQ(shape.GetSpline(0), line);
    EXPECT_EQ(shape.GetSpline(-1), nullptr);
    EXPECT_EQ(shape.GetSpline(2), nullptr);
    EXPECT_EQ(shape.vertSel.Count(), 2);
    EXPECT_EQ(shape.vertSel[5].GetSize(), 0);  // out of range: empty, no crash
}

TEST(BezierShape, CopyIsDeep) {
    BezierShape a = fixtures::TwoSplineShape();
    fixtures::SelectKnot(a, 1, 2);
    // The set gets its own copy of the selection, so clearing vertSel below leaves it alone.
    ShapeVSel set = a.vertSel;
    a.vselSet.AppendSet(set, 7, MSTR(L"corners"));
    BezierShape b(a);
    // Each part of the source is changed after the copy; anything still shared would show up in b.
    a.GetSpline(0)->SetClosed(1);
    a.vertSel.ClearAll();
    a.vselSet[0].ClearAll();
    a.vselSet.RenameSet(MSTR(L"corners"), MSTR(L"other"));
    EXPECT_NE(b.GetSpline(0), a.GetSpline(0));
    EXPECT_FALSE(b.GetSpline(0)->Closed());
    // Bit 7 is 3 * 2 + 1, the point of knot 2.
    EXPECT_EQ(b.vertSel[1][7], 1);
    ASSERT_EQ(b.vselSet.Count(), 1);
    EXPECT_EQ(b.vselSet.FindSet(MSTR(L"corners")), 0);
    EXPECT_EQ(b.vselSet.GetName(0), MSTR(L"corners"));
    EXPECT_EQ(b.vselSet[0][1][7], 1);
    EXPECT_EQ(b.vselSet.ids[0], 7u);
    // Assignment replaces the sets b already had, so the old name is gone and the closed flag
    // arrives.
    b = a;
    EXPECT_EQ(b.vselSet.FindSet(MSTR(L"corners")), -1);
    EXPECT_EQ(b.vselSet.GetName(3), MSTR());
    EXPECT_TRUE(b.GetSpline(0)->Closed());
}

TEST(BezierShape, NamedSetsFollowTheShape) {
    BezierShape s = fixtures::ShapeOf({fixtures::LPolyline()});
    ShapeVSel sel = s.vertSel;
    sel[0].Set(4);
    s.vselSet.AppendSet(sel, 1, MSTR(L"a"));
    s.vselSet.AppendSet(sel, 2, MSTR(L"b"));
    EXPECT_TRUE(s.vselSet.RemoveSet(MSTR(L"a")));
    EXPECT_FALSE(s.vselSet.RemoveSet(MSTR(L"a")));
    ASSERT_EQ(s.vselSet.Count(), 1);
    s.GetSpline(0)->AddKnot(SplineKnot());
    // UpdateSels brings the current selection and the stored sets to the new knot count, from 9
    // bits to 12.
    s.UpdateSels();
    EXPECT_EQ(s.vertSel[0].GetSize(), 12);
    EXPECT_EQ(s.vselSet[0][0].GetSize(), 12);
    EXPECT_EQ(s.vselSet[0][0][4], 1);  // kept across the resize
    EXPECT_TRUE(s.vselSet[0].IsCompatible(s));
    s.NewShape();
    EXPECT_EQ(s.splineCount, 0);
    EXPECT_EQ(s.vselSet.Count(), 0);
}

TEST(SplineShape, HoldsItsShape) {
    SplineShape* obj = new SplineShape(fixtures::TwoSplineShape());
    ShapeObject* base = obj;
    EXPECT_EQ(obj->shape.splineCount, 2);
    delete base;  // virtual destructor frees the splines (checked under the sanitizer)
}

}  // namespace
