// Given knot lists: the knot table, gap pairs, moving knots between outlines,
// per-spline lists and the runs between given knots.
#include <gtest/gtest.h>
#include <cmath>
#include <string>

#include "build/path_knots.h"
#include "deform/knot_table.h"
#include "deform/spline_path.h"
#include "layout_support.h"

using namespace layout;

namespace {

// A taken knot at pos along segment seg of spline spl of shape, evaluated.
QN_Knot KnotAt(BezierShape& shape, int spl, int seg, float pos, float pathPos = 0) {
    QN_Knot k;
    k.SplineIndex = spl;
    k.SegmentIndex = seg;
    k.SegmentPos = pos;
    k.SegmentLength = k.ParamLength = shape.GetSpline(spl)->SegmentLength(seg);
    k.PathPos = pathPos;
    k.Selected = 1;
    k.Found = 1;
    EvalPathKnot(&shape, &k, false);
    return k;
}

QN_RowSettings Given(Tab<QN_Knot>* knots, int distributionType = 1) {
    QN_RowSettings s = Settings();
    s.GivenKnots = knots;
    s.DistributionType = distributionType;
    return s;
}

TEST(KnotTable, ThreeKnotsOnAnOpenLineGiveTwoRuns) {
    BezierShape shape = fixtures::ShapeOf({fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}})});
    Tab<QN_Knot> knots;
    knots.AppendCopy(KnotAt(shape, 0, 0, 0, 0));
    knots.AppendCopy(KnotAt(shape, 0, 1, 4, 14));
    knots.AppendCopy(KnotAt(shape, 0, 1, 20, 30));
    for (int type : {1, 4}) {
        QN_SplinePath path;
        path.Build(0, &shape, Given(&knots, type));
        ASSERT_EQ(path.GetRecordCount(), 1);
        const QN_PathRecord* rec = path.GetRecord(0);
        ASSERT_EQ(rec->DeformerCount, 2);
        EXPECT_EQ(rec->Deformers[0].KnotIndex, 0);
        EXPECT_EQ(rec->Deformers[1].KnotIndex, 1);
        EXPECT_NEAR(rec->Deformers[0].RunLength, 14.0f, 1e-4f);
        EXPECT_NEAR(rec->Deformers[1].RunLength, 16.0f, 1e-4f);
        EXPECT_TRUE(rec->Deformers[1].StartPoint.Equals(Point3(14, 0, 0), 1e-4f));
        EXPECT_FALSE(rec->Deformers[0].Skip || rec->Deformers[1].Skip);
        // The joint between them lies inside a segment: neither side is joined.
        EXPECT_FALSE(rec->Deformers[0].EndJoined);
        EXPECT_FALSE(rec->Deformers[1].StartJoined);
        EXPECT_EQ(path.KnotTable.Count(), 3);
        // Nothing keeps pointing at the per-spline list once it is gone.
        EXPECT_EQ(rec->Settings.SplineKnotList, nullptr);
        EXPECT_EQ(rec->Deformers[0].Settings.SplineKnotList, nullptr);
    }
}

// One knot on a closed spline: a single run around the whole loop.
TEST(KnotTable, OneKnotOnAClosedSplineRunsAroundTheLoop) {
    BezierShape shape = fixtures::ShapeOf({fixtures::Rectangle(10, 20)});
    for (float pos : {0.0f, 5.0f}) {
        Tab<QN_Knot> knots;
        knots.AppendCopy(KnotAt(shape, 0, 1, pos));
        QN_SplinePath path;
        path.Build(0, &shape, Given(&knots));
        ASSERT_EQ(path.GetRecordCount(), 1);
        const QN_PathRecord* rec = path.GetRecord(0);
        ASSERT_EQ(rec->DeformerCount, 1);
        EXPECT_TRUE(rec->Deformers[0].Closed);
        EXPECT_NEAR(rec->Deformers[0].RunLength, 60.0f, 1e-3f) << pos;
        EXPECT_NEAR(rec->GetTotalLength(), 60.0f, 1e-3f);
    }
}

// A linked row's copy on a closed path leaves a gap: the gap pair lies on one
// segment, the run between them is skipped, and the closing run goes around
// the rest of the loop.
TEST(KnotTable, GapPairOnOneSegmentOfAClosedPath) {
    BezierShape shape = fixtures::ShapeOf({fixtures::Rectangle(10, 20)});
    Tab<QN_Knot> knots;
    knots.AppendCopy(KnotAt(shape, 0, 0, 5, 5));
    QN_RowSettings s = Given(&knots, 4);
    s.LinkedShape = &shape;
    s.LinkedFittedLength = 4;
    QN_SplinePath path;
    path.Build(0, &shape, s);
    ASSERT_EQ(path.GetRecordCount(), 1);
    ASSERT_EQ(path.KnotTable.Count(), 2);
    EXPECT_NEAR(path.KnotTable[0].SegmentPos, 3.0f, 1e-4f);
    EXPECT_TRUE(path.KnotTable[0].EndCut);
    EXPECT_NEAR(path.KnotTable[1].SegmentPos, 7.0f, 1e-4f);
    EXPECT_TRUE(path.KnotTable[1].StartCut);
    const QN_PathRecord* rec = path.GetRecord(0);
    ASSERT_EQ(rec->DeformerCount, 2);
    EXPECT_TRUE(rec->Deformers[0].Skip);
    EXPECT_NEAR(rec->Deformers[0].RunLength, 4.0f, 1e-4f);
    EXPECT_FALSE(rec->Deformers[1].Skip);
    EXPECT_NEAR(rec->Deformers[1].RunLength, 56.0f, 1e-3f);
    // Only a row linked by its placement ("DistributionType" 4) skips the gap.
    s.DistributionType = 1;
    QN_SplinePath unlinked;
    unlinked.Build(0, &shape, s);
    ASSERT_EQ(unlinked.GetRecord(0)->DeformerCount, 2);
    EXPECT_FALSE(unlinked.GetRecord(0)->Deformers[0].Skip);
}

TEST(KnotTable, KnotsCloserThanAHundredthAreDropped) {
    BezierShape shape = fixtures::ShapeOf({fixtures::OpenLine(10), fixtures::Polyline({{0, 5, 0}, {10, 5, 0}})});
    struct Case { int secondSpline; int kept; } cases[] = {{0, 1}, {1, 2}};
    for (const Case& c : cases) {
        Tab<QN_Knot> knots;
        knots.AppendCopy(KnotAt(shape, 0, 0, 5, 5.0f));
        knots.AppendCopy(KnotAt(shape, c.secondSpline, 0, 5.005f, 5.005f));
        QN_RowSettings s = Given(&knots);
        bool ok = false;
        QN_SplinePath path;
        path.BuildKnotTable(0, &shape, &s, &ok, 0);
        EXPECT_TRUE(ok);
        ASSERT_NE(s.GivenKnots, &knots);
        EXPECT_EQ(s.GivenKnots->Count(), c.kept) << c.secondSpline;
    }
}

TEST(KnotTable, UnlinkedTableIsSortedAndMeasuredOnTheWorkShape) {
    BezierShape shape = fixtures::TwoSplineShape();  // L (segments 10, 10), rectangle 10 x 20
    Tab<QN_Knot> knots;
    knots.AppendCopy(KnotAt(shape, 1, 2, 4, 100));
    knots.AppendCopy(KnotAt(shape, 0, 1, 2, 50));
    knots.AppendCopy(KnotAt(shape, 1, 0, 1, 60));
    QN_RowSettings s = Given(&knots);
    bool ok = false;
    QN_SplinePath path;
    path.BuildKnotTable(0, &shape, &s, &ok, 0);
    ASSERT_TRUE(ok);
    const Tab<QN_Knot>& t = *s.GivenKnots;
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t[0].SplineIndex, 0);
    EXPECT_NEAR(t[0].PathPos, 12.0f, 1e-4f);
    EXPECT_EQ(t[1].SplineIndex, 1);
    EXPECT_EQ(t[1].SegmentIndex, 0);
    EXPECT_NEAR(t[1].PathPos, 21.0f, 1e-4f);
    EXPECT_EQ(t[2].SegmentIndex, 2);
    EXPECT_NEAR(t[2].PathPos, 20 + 10 + 20 + 4.0f, 1e-4f);
    // Nothing to process: no table.
    Tab<QN_Knot> none;
    QN_RowSettings e = Given(&none);
    path.BuildKnotTable(0, &shape, &e, &ok, 0);
    EXPECT_FALSE(ok);
    QN_SplinePath p2;
    p2.Build(0, &shape, e);
    EXPECT_EQ(p2.GetRecordCount(), 0);
}

TEST(KnotTable, KnotsOffTheShapeAreDropped) {
    BezierShape shape = fixtures::ShapeOf({fixtures::OpenLine(10)});
    Tab<QN_Knot> knots;
    QN_Knot bad;
    bad.Selected = 1;
    for (int spl : {0, 3, -1}) {
        for (int seg : {-1, 1, 7}) {
            bad.SplineIndex = spl;
            bad.SegmentIndex = seg;
            bad.PathPos = (float)knots.Count();
            knots.AppendCopy(bad);
        }
    }
    knots.AppendCopy(KnotAt(shape, 0, 0, 6, 50));
    QN_RowSettings s = Given(&knots);
    QN_SplinePath path;
    path.Build(0, &shape, s);
    ASSERT_EQ(path.KnotTable.Count(), 1);
    EXPECT_NEAR(path.KnotTable[0].SegmentPos, 6.0f, 1e-5f);
    // The same on a linked row, whose shape is read as well (segment indexes
    // wrap onto the linked spline there; other splines are dropped).
    s.LinkedShape = &shape;
    s.LinkedFittedLength = 2;
    QN_SplinePath linked;
    linked.Build(0, &shape, s);
    EXPECT_GE(linked.KnotTable.Count(), 2);
    for (int i = 0; i < linked.KnotTable.Count(); ++i) {
        EXPECT_EQ(linked.KnotTable[i].SplineIndex, 0);
        EXPECT_EQ(linked.KnotTable[i].SegmentIndex, 0);
        EXPECT_TRUE(std::isfinite(linked.KnotTable[i].PathPos));
    }
}

TEST(KnotTable, GapPairs) {
    BezierShape open = fixtures::ShapeOf({fixtures::Polyline({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}})});
    BezierShape closed = fixtures::ShapeOf({fixtures::Rectangle(20, 10)});
    QN_RowSettings s = Settings();
    s.MakeKnotGaps = 1;
    s.LinkedFittedLength = 4;
    Tab<QN_Knot> out;
    struct Case { BezierShape* shape; int seg; float pos; int count; int seg0; float pos0; } cases[] = {
        {&open, 0, 10, 2, 0, 8},    // 8 (end cut) and 12 (start cut)
        {&open, 0, 1, 1, 0, 3},     // before the open start: only the start cut
        {&open, 1, 19, 1, 1, 17},   // past the open end: only the end cut
        {&closed, 0, 1, 2, 3, 9},   // wraps onto the last segment, 1 before its end
        {&open, 0, 19, 2, 0, 17},   // the start cut moves onto the next segment
    };
    for (const Case& c : cases) {
        QN_Knot k = KnotAt(*c.shape, 0, c.seg, c.pos);
        ExpandGivenKnot(0, c.shape, &s, &k, out, false);
        ASSERT_EQ(out.Count(), c.count) << c.pos;
        EXPECT_EQ(out[0].SegmentIndex, c.seg0);
        EXPECT_NEAR(out[0].SegmentPos, c.pos0, 1e-4f);
        for (int i = 0; i < out.Count(); ++i)
            EXPECT_TRUE(out[i].Knot.Knot().Equals(c.shape->GetSpline(0)->InterpBezier3D(
                            out[i].SegmentIndex, out[i].SegmentPos / out[i].SegmentLength, PARAM_NORMALIZED),
                        1e-4f));
    }
    QN_Knot k = KnotAt(open, 0, 0, 10);
    ExpandGivenKnot(0, &open, &s, &k, out, false);
    EXPECT_TRUE(out[0].EndCut && !out[0].StartCut);
    EXPECT_TRUE(out[1].StartCut && !out[1].EndCut);
    EXPECT_EQ(out[1].SegmentIndex, 0);
    EXPECT_NEAR(out[1].SegmentPos, 12.0f, 1e-4f);
    k = KnotAt(open, 0, 1, 2);
    k.SegmentIndex = 0;
    k.SegmentPos = 19;
    ExpandGivenKnot(0, &open, &s, &k, out, false);
    EXPECT_EQ(out[1].SegmentIndex, 1);
    EXPECT_NEAR(out[1].SegmentPos, 1.0f, 1e-4f);
}

TEST(KnotTable, SplineKnotListsAddAClosingKnot) {
    BezierShape shape = fixtures::ShapeOf({fixtures::Rectangle(10, 10)});
    Spline3D* sq = shape.GetSpline(0);
    Tab<QN_Knot> all;
    for (int k = 0; k < 4; ++k) all.AppendCopy(KnotAt(shape, 0, k, 0, 10.0f * k));
    struct Case { int taken; int type; int count; } cases[] = {{4, 1, 5}, {4, 2, 5}, {3, 2, 3}, {3, 3, 3}, {3, 1, 4}};
    for (const Case& c : cases) {
        Tab<QN_Knot> given;
        for (int k = 0; k < c.taken; ++k) given.AppendCopy(all[k]);
        Tab<QN_Knot>* list = &given;
        bool created = false;
        QN_SplinePath::BuildSplineKnots(&list, 0, sq, &created, c.type);
        ASSERT_TRUE(created);
        ASSERT_NE(list, &given);
        EXPECT_EQ(list->Count(), c.count) << c.taken << " " << c.type;
        if (list->Count() > c.taken) {
            const QN_Knot& closing = (*list)[list->Count() - 1];
            EXPECT_NEAR(closing.PathPos, 40.0f, 1e-4f);
            EXPECT_NEAR(closing.PrevGap, 40.0f - 10.0f * (c.taken - 1), 1e-4f);
        }
        delete list;
    }
    Tab<QN_Knot>* none = nullptr;
    bool created = true;
    QN_SplinePath::BuildSplineKnots(&none, 0, sq, &created, 1);
    EXPECT_FALSE(created);
    EXPECT_EQ(none, nullptr);
}

TEST(KnotTable, KnotsKeepTheirParameterBetweenParallelOutlines) {
    // Straight outlines at 5 and 10 beside a line, and concentric circles.
    struct Case { Spline3D linked, own; float w; } cases[] = {
        {fixtures::Polyline({{0, 5, 0}, {20, 5, 0}}), fixtures::Polyline({{0, 10, 0}, {20, 10, 0}}), 10},
        {fixtures::Circle(9), fixtures::Circle(7), 4},
    };
    for (Case& c : cases) {
        BezierShape linked = fixtures::ShapeOf({c.linked});
        BezierShape own = fixtures::ShapeOf({c.own});
        for (float u : {0.2f, 0.5f, 0.8f}) {
            QN_Knot k = KnotAt(linked, 0, 0, u * linked.GetSpline(0)->SegmentLength(0));
            AdjustKnotToOffset(&own, &linked, c.w, &k, false, false);
            EXPECT_NEAR(k.SegmentPos / own.GetSpline(0)->SegmentLength(0), u, 2e-3f);
            EXPECT_NEAR(k.SegmentLength, own.GetSpline(0)->SegmentLength(0), 1e-5f);
        }
    }
}

// A row at another sideways offset than the row it is linked to: the gap
// pair around the linked row's copy lands where that copy stands, seen from
// this row's outline.
TEST(KnotTable, LinkedKnotsMoveOntoThisRowsOutline) {
    struct Case { const char* name; Spline3D path; } cases[] = {
        {"straight", fixtures::OpenLine(20)},
        {"circle", fixtures::Circle(10)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BezierShape shape = fixtures::ShapeOf({c.path});
        QN_SplinePath linkedRow;
        linkedRow.Build(0, &shape, Settings(0, 0, 1));  // outline at 1 from the path
        BezierShape& linkedShape = linkedRow.WorkShape;
        Spline3D* ls = linkedShape.GetSpline(0);
        const float pos = 0.35f * ls->SegmentLength(0);
        Tab<QN_Knot> knots;
        knots.AppendCopy(KnotAt(linkedShape, 0, 0, pos, pos));
        QN_RowSettings s = Given(&knots, 4);
        s.Offset = Point3(0, 3, 0);  // this row's outline at 3
        s.LinkedOffset = Point3(0, 1, 0);
        s.LinkedShape = &linkedShape;
        s.LinkedFittedLength = 2;
        QN_SplinePath path;
        path.Build(0, &shape, s);
        ASSERT_EQ(path.KnotTable.Count(), 2);
        Spline3D* own = path.WorkShape.GetSpline(0);
        for (int i = 0; i < 2; ++i) {
            const QN_Knot& k = path.KnotTable[i];
            // Where the linked copy's edge stands on the linked outline...
            Point3 there = ls->InterpBezier3D(0, (pos + (i == 0 ? -1.0f : 1.0f)) / ls->SegmentLength(0), PARAM_NORMALIZED);
            Point3 here = own->InterpBezier3D(k.SegmentIndex, k.SegmentPos / k.SegmentLength, PARAM_NORMALIZED);
            // ...and its knot on this outline: 2 further to the left, square
            // to the path (from the centre of the circle, along the radius).
            EXPECT_NEAR((here - there).Length(), 2.0f, 2e-2f) << i;
            EXPECT_TRUE(here.Equals(k.Knot.Knot(), 1e-3f));
            if (std::string(c.name) == "circle")
                EXPECT_NEAR(((here.Normalize()) ^ (there.Normalize())).Length(), 0.0f, 2e-3f);
            else
                EXPECT_NEAR(here.x, there.x, 1e-3f);
        }
    }
}

// Knots on segment ends and on zero-length segments move to finite places.
TEST(KnotTable, AdjustedKnotsStayFinite) {
    BezierShape linked = fixtures::ShapeOf({fixtures::CoincidentKnots()});
    BezierShape own = fixtures::ShapeOf({fixtures::Polyline({{0, 2, 0}, {10, 2, 0}, {10, 2, 0}, {20, 2, 0}})});
    for (int seg = 0; seg < 3; ++seg) {
        for (float f : {0.0f, 0.5f, 1.0f}) {
            QN_Knot k = KnotAt(linked, 0, seg, f * linked.GetSpline(0)->SegmentLength(seg));
            AdjustKnotToOffset(&own, &linked, 4, &k, false, false);
            EXPECT_TRUE(std::isfinite(k.SegmentPos));
            EXPECT_GE(k.SegmentPos, 0.0f);
            EXPECT_LE(k.SegmentPos, k.SegmentLength + 1e-5f);
        }
    }
}

TEST(KnotTable, KnotWithTangents) {
    Spline3D line = fixtures::OpenLine(10);
    SplineKnot first = GetKnotWithTangents(&line, 0);
    Point3 at001 = line.InterpBezier3D(0, 0.01f, PARAM_NORMALIZED);
    EXPECT_TRUE(first.InVec().Equals(Point3(0, 0, 0) * 2.0f - at001, 1e-6f));
    EXPECT_TRUE(first.OutVec().Equals(at001, 1e-6f));
    // The knot before the end of an open spline still has a segment after it.
    Spline3D p = fixtures::Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}});
    SplineKnot k2 = GetKnotWithTangents(&p, 2);
    EXPECT_TRUE(k2.OutVec().Equals(p.InterpBezier3D(2, 0.01f, PARAM_NORMALIZED), 1e-6f));
    EXPECT_TRUE(k2.InVec().Equals(p.InterpBezier3D(1, 0.99f, PARAM_NORMALIZED), 1e-6f));
    SplineKnot k3 = GetKnotWithTangents(&p, 3);
    EXPECT_TRUE(k3.OutVec().Equals(Point3(20, 10, 0) * 2.0f - p.InterpBezier3D(2, 0.99f, PARAM_NORMALIZED), 1e-5f));
    EXPECT_EQ(k3.Knot(), Point3(20, 10, 0));
    EXPECT_EQ(k3.Ktype(), p.GetKnotType(3));
    // Closed: knot 0 arrives along the closing segment.
    Spline3D r = fixtures::Rectangle();
    SplineKnot k0 = GetKnotWithTangents(&r, 0);
    EXPECT_TRUE(k0.InVec().Equals(r.InterpBezier3D(3, 0.99f, PARAM_NORMALIZED), 1e-6f));
    // Out of range and one-knot splines answer without reading past the end.
    EXPECT_EQ(GetKnotWithTangents(&r, 4).Knot(), Point3());
    EXPECT_EQ(GetKnotWithTangents(&r, -1).Knot(), Point3());
    Spline3D one = fixtures::SingleKnot(Point3(1, 2, 3));
    EXPECT_EQ(GetKnotWithTangents(&one, 0).OutVec(), Point3(1, 2, 3));
}

TEST(KnotTable, SegmentStarts) {
    BezierShape shape = fixtures::TwoSplineShape();
    Tab<float> starts;
    Tab<int> first;
    BuildSegmentStarts(&shape, starts, first);
    ASSERT_EQ(starts.Count(), 6);
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first[1], 2);
    const float want[6] = {0, 10, 20, 30, 50, 60};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(starts[i], want[i], 1e-4f) << i;
    BezierShape empty;
    BuildSegmentStarts(&empty, starts, first);
    EXPECT_EQ(starts.Count(), 0);
}

}  // namespace
