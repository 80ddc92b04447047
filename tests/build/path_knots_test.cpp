// Knot lists of a path: which knots are taken, where they lie along the
// path, and the evaluation of a knot at its segment position.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "build/path_knots.h"
#include "shape.h"
#include "support/spline_fixtures.h"

namespace {

// segPos is a distance within the segment, while pathPos runs on across all splines of the shape.
// The last knot of an L with sides of 10 is {0, 1, 10, 20}: 10 along segment 1 and 20 from the
// start of the path.
struct Expect {
    int spline, segment;
    float segPos, pathPos;
};

// Runs BuildPathKnots on a fresh list with only the offsets and the separate-splines switch set.
// In the tests below, type 0 takes corners, 1 takes every knot, and 2 and 3 depend on the
// selection table.
Tab<QN_Knot> Build(BezierShape& shape, int type, float offStart = 0, float offEnd = 0, bool separately = false,
                   const Tab<BitArray>* sel = nullptr, bool deformRow = false) {
    QN_RowSettings st;
    st.OffsetStart = offStart;
    st.OffsetEnd = offEnd;
    st.ProcessSplinesSeparately = separately ? 1 : 0;
    Tab<QN_Knot> out;
    BuildPathKnots(0, &shape, &out, st, sel, type, deformRow);
    return out;
}

void ExpectKnots(const Tab<QN_Knot>& got, const std::vector<Expect>& want, const char* what) {
    // The count is asserted first because the loop indexes want by got's count. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.Count(), (int)want.size()) << what;
    for (int i = 0; i < got.Count(); ++i) {
        EXPECT_EQ(got[i].SplineIndex, want[i].spline) << what << " knot " << i;
        EXPECT_EQ(got[i].SegmentIndex, want[i].segment) << what << " knot " << i;
        EXPECT_NEAR(got[i].SegmentPos, want[i].segPos, 1e-4f) << what << " knot " << i;
        EXPECT_NEAR(got[i].PathPos, want[i].pathPos, 1e-4f) << what << " knot " << i;
    }
}

// The knot's recorded point lies on its spline at the recorded segment position.
void ExpectOnPath(BezierShape& shape, const Tab<QN_Knot>& knots) {
    for (const QN_Knot& k : knots) {
        Spline3D* s = shape.GetSpline(k.SplineIndex);
        ASSERT_NE(s, nullptr);
        ASSERT_GE(k.SegmentIndex, 0);
        // An open spline has one segment fewer than knots, so its last knot must be recorded at
        // the end of the last segment and not under its own index.
        ASSERT_LT(k.SegmentIndex, s->Segments());
        EXPECT_FLOAT_EQ(k.SegmentLength, s->SegmentLength(k.SegmentIndex));
        // SegmentPos is a distance, so it is divided by the length to get the 0..1 position that
        // the normalized interpolation takes. A zero-length segment uses its start.
        float u = k.SegmentLength > 0 ? k.SegmentPos / k.SegmentLength : 0;
        EXPECT_TRUE(k.Knot.Knot().Equals(s->InterpBezier3D(k.SegmentIndex, u, SPLINE_INTERP_NORMALIZED), 1e-4f));
    }
}

TEST(PathKnots, CornersOfARectangleAndAnL) {
    BezierShape rect = fixtures::ShapeOf({fixtures::Rectangle(10, 20)});
    Tab<QN_Knot> r = Build(rect, 0);
    // Sides of 10, 20, 10 and 20 put the corners at 0, 10, 30 and 40. Corner lists carry a path
    // position 0.01 higher than that, while the position in the segment stays exact.
    ExpectKnots(r, {{0, 0, 0, 0.01f}, {0, 1, 0, 10.01f}, {0, 2, 0, 30.01f}, {0, 3, 0, 40.01f}}, "rectangle");
    for (const QN_Knot& k : r) EXPECT_TRUE(k.CornerKnot && k.Found && k.Selected);
    ExpectOnPath(rect, r);

    BezierShape l = fixtures::ShapeOf({fixtures::LPolyline(10)});
    ExpectKnots(Build(l, 0), {{0, 1, 0, 10.01f}}, "L corners");
    Tab<QN_Knot> ends;
    // The ends of the open L are missing from its corner list and come from this separate call.
    // They get the same 0.01 on PathPos, but SplinePos below is the plain 20.
    AddOpenSplineEndKnots(0, &l, nullptr, &ends);
    ExpectKnots(ends, {{0, 0, 0, 0.01f}, {0, 1, 10, 20.01f}}, "L ends");
    EXPECT_FLOAT_EQ(ends[1].SplinePos, 20.0f);
    ExpectOnPath(l, ends);
}

TEST(PathKnots, AllKnotsWithOffsets) {
    // The L (length 20), then a closed 10 x 20 rectangle whose knots lie at
    // path distances 20, 30, 50 and 60.
    BezierShape two = fixtures::TwoSplineShape();
    // The whole path is 20 + 60 = 80 long. A start offset of 25 drops the knots at 0, 10 and both
    // at 20. Processed separately, the same 25 exceeds the L's own length of 20 and removes all
    // its knots, while the closed rectangle keeps its four. An end offset of 5 puts the limit at
    // 75.
    struct Case {
        const char* what;
        float offStart, offEnd;
        bool separately;
        std::vector<Expect> want;
    } cases[] = {
        {"no offsets", 0, 0, false,
         {{0, 0, 0, 0}, {0, 1, 0, 10}, {0, 1, 10, 20}, {1, 0, 0, 20}, {1, 1, 0, 30}, {1, 2, 0, 50}, {1, 3, 0, 60}}},
        {"start offset inside the first spline", 5, 0, false,
         {{0, 1, 0, 10}, {0, 1, 10, 20}, {1, 0, 0, 20}, {1, 1, 0, 30}, {1, 2, 0, 50}, {1, 3, 0, 60}}},
        {"start offset beyond the first spline", 25, 0, false, {{1, 1, 0, 30}, {1, 2, 0, 50}, {1, 3, 0, 60}}},
        {"offsets ignored on a closed spline processed separately", 25, 0, true,
         {{1, 0, 0, 20}, {1, 1, 0, 30}, {1, 2, 0, 50}, {1, 3, 0, 60}}},
        // The end offset reaches into the closed rectangle: its first knot,
        // where it also ends, is left out; the open L keeps its start knot.
        {"end offset", 0, 5, false,
         {{0, 0, 0, 0}, {0, 1, 0, 10}, {0, 1, 10, 20}, {1, 1, 0, 30}, {1, 2, 0, 50}, {1, 3, 0, 60}}},
    };
    for (const auto& c : cases) {
        Tab<QN_Knot> got = Build(two, 1, c.offStart, c.offEnd, c.separately);
        ExpectKnots(got, c.want, c.what);
        ExpectOnPath(two, got);
    }
}

TEST(PathKnots, OneSegmentSplineKeepsItsEndKnotBeyondTheStartOffset) {
    BezierShape line = fixtures::ShapeOf({fixtures::OpenLine(10)});
    // The knot at 0 lies before the offset and goes; the end knot, at 10 on segment 0, stays. With
    // an offset of 10 the end knot goes too, so a knot exactly at a start offset is not kept,
    // although one at 0 is kept when there is no offset.
    ExpectKnots(Build(line, 1, 1.0f), {{0, 0, 10, 10}}, "start offset 1 on a line of 10");
    EXPECT_EQ(Build(line, 1, 10.0f).Count(), 0);
}

TEST(PathKnots, SelectedKnotsAndLaterCornersForDeformRows) {
    // Zigzag of corner knots 0..4.
    Spline3D zig = fixtures::Polyline(
        {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(20, 10, 0), Point3(20, 20, 0)});
    BezierShape shape = fixtures::ShapeOf({zig});
    Tab<BitArray> sel;
    // The table holds one bit array per spline with three bits per knot: in handle, knot, out
    // handle. Five knots need 15 bits, and knot k itself is bit 3k + 1, so knot 2 is bit 7.
    sel.Append(BitArray(15));
    sel[0].Set(3 * 2 + 1);  // knot 2
    ExpectKnots(Build(shape, 2, 0, 0, false, &sel, false), {{0, 2, 0, 20}}, "selection only");
    // A deform row adds the corners after the selected knot, here knots 3 and 4, the open end
    // included. Knot 1 is a corner as well, but lies before the selection and stays out.
    Tab<QN_Knot> deform = Build(shape, 2, 0, 0, false, &sel, true);
    ExpectKnots(deform, {{0, 2, 0, 20}, {0, 3, 0, 30}, {0, 3, 10, 40}}, "with later corners");
    // PrevGap is the distance to the knot before it in this list, so the first entry has 0 even
    // though it lies 20 along the path.
    EXPECT_FLOAT_EQ(deform[0].PrevGap, 0.0f);
    EXPECT_FLOAT_EQ(deform[1].PrevGap, 10.0f);
    EXPECT_FLOAT_EQ(deform[2].PrevGap, 10.0f);
    // A table without an entry for the spline selects none of its knots.
    Tab<BitArray> none;
    EXPECT_EQ(Build(shape, 3, 0, 0, false, &none, true).Count(), 0);
    EXPECT_EQ(Build(shape, 3, 0, 0, false, nullptr, true).Count(), 0);
    // An unknown type gives an empty list.
    EXPECT_EQ(Build(shape, 7).Count(), 0);
}

TEST(PathKnots, DegenerateSplinesGiveNoKnotAndNoBadIndex) {
    BezierShape shape = fixtures::ShapeOf(
        {fixtures::EmptySpline(), fixtures::SingleKnot(), fixtures::CoincidentKnots(), fixtures::SingleKnot()});
    Tab<QN_Knot> all = Build(shape, 1);
    // Only the third spline has segments. Its knots keep spline index 2, and their path positions
    // start at 0 because the splines before it add no length. Knots 1 and 2 both lie at 10, at
    // either end of a zero-length segment, and both are listed.
    ExpectKnots(all, {{2, 0, 0, 0}, {2, 1, 0, 10}, {2, 2, 0, 10}, {2, 2, 10, 20}}, "coincident knots");
    ExpectOnPath(shape, all);
    for (const QN_Knot& k : all) EXPECT_TRUE(std::isfinite(k.Tangent.x + k.Tangent.y + k.Tangent.z));
    Tab<QN_Knot> ends;
    AddOpenSplineEndKnots(0, &shape, nullptr, &ends);
    ExpectKnots(ends, {{2, 0, 0, 0.01f}, {2, 2, 10, 20.01f}}, "ends");
    // A null shape adds nothing and does not clear the list either: the two ends found before are
    // still there.
    BuildPathKnots(0, nullptr, &ends, QN_RowSettings(), nullptr, 1, false);
    AddOpenSplineEndKnots(0, nullptr, nullptr, &ends);
    EXPECT_EQ(ends.Count(), 2);
}

TEST(PathKnots, VertexSelectionBits) {
    Tab<BitArray> sel;
    // Six bits cover two knots. Bit 1 is knot 0, and knot 1 would be bit 4. Knot 2 would be bit 7,
    // beyond the array, and must read as not selected, as must splines without an entry and a null
    // table.
    sel.Append(BitArray(6));
    sel[0].Set(1);
    sel[0].Set(3);  // in handle of knot 1: not the knot
    struct Case { int spline, k; bool selected; } cases[] = {
        {0, 0, true}, {0, 1, false}, {0, 2, false}, {0, -1, false}, {1, 0, false}, {-1, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(IsKnotVertexSelected(&sel, c.spline, c.k), c.selected);
    EXPECT_FALSE(IsKnotVertexSelected(nullptr, 0, 0));
}

TEST(PathKnots, SortOrder) {
    Tab<QN_Knot> list;
    // The order is by spline, then segment, then path position, with NaN last in its group. NaN is
    // neither less than nor greater than a number, so without a fixed place for it the comparison
    // would give the sort no consistent order.
    struct Key { int s, g; float p; } keys[] = {{1, 0, 5}, {0, 2, 3}, {0, 0, 9}, {0, 2, 1}, {0, 0, NAN}, {0, 0, 2}};
    for (const auto& k : keys) {
        QN_Knot q;
        q.SplineIndex = k.s;
        q.SegmentIndex = k.g;
        q.PathPos = k.p;
        list.Append(std::move(q));
    }
    list.Sort(CompareKnots);
    const Key want[] = {{0, 0, 2}, {0, 0, 9}, {0, 0, NAN}, {0, 2, 1}, {0, 2, 3}, {1, 0, 5}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i].SplineIndex, want[i].s);
        EXPECT_EQ(list[i].SegmentIndex, want[i].g);
        // NaN never equals itself, so its value cannot be compared. Its place is still proved,
        // because the other five entries are matched one by one.
        if (!std::isnan(want[i].p)) {
            EXPECT_EQ(list[i].PathPos, want[i].p);
        }
    }
    EXPECT_EQ(CompareKnots(&list[0], &list[0]), 0);
    EXPECT_EQ(CompareKnots(&list[0], &list[1]), -1);
    EXPECT_EQ(CompareKnots(&list[5], &list[1]), 1);
}

// Sets only what EvalPathKnot needs to find the place. The length is given by the caller, so tests
// can pass zero or one that does not belong to the segment.
QN_Knot KnotAt(int spline, int seg, float pos, float len) {
    QN_Knot k;
    k.SplineIndex = spline;
    k.SegmentIndex = seg;
    k.SegmentPos = pos;
    k.SegmentLength = k.ParamLength = len;
    return k;
}

TEST(EvalPathKnot, PointsAndTangentsOnACircle) {
    const float r = 10;
    BezierShape shape = fixtures::ShapeOf({fixtures::Circle(r)});
    Spline3D* s = shape.GetSpline(0);
    for (int seg = 0; seg < 4; ++seg) {
        float len = s->SegmentLength(seg);
        // 0.005 and 0.995 lie within 1% of a segment end, where the knot's handle gives the
        // direction; 0.2 and 0.5 are taken from the curve itself.
        for (float f : {0.0f, 0.005f, 0.2f, 0.5f, 0.995f, 1.0f}) {
            QN_Knot k = KnotAt(0, seg, f * len, len);
            EvalPathKnot(&shape, &k, false);
            Point3 p = k.Knot.Knot();
            EXPECT_NEAR(p.Length(), r, 0.003f * r);
            // Param runs backwards: 1 at the segment's start and 0 at its end, so f = 0.2 gives
            // 0.8.
            EXPECT_NEAR(k.Param, 1 - f, 1e-6f);
            Point3 t = k.Tangent.Normalize();
            EXPECT_NEAR(t % p.Normalize(), 0.0f, 0.02f);              // along the circle
            // The check before accepts both senses of travel; this one settles it. At (10, 0, 0)
            // the Z axis crossed with the outward direction is (0, 1, 0), the counter-clockwise
            // way.
            EXPECT_GT((Point3(0, 0, 1) ^ p.Normalize()) % t, 0.99f);  // counter-clockwise travel
            EXPECT_TRUE((k.Knot.OutVec() - k.Knot.InVec()).Normalize().Equals(t, 1e-4f));
        }
    }
}

TEST(EvalPathKnot, DirectionsAreNeverZero) {
    // A corner rectangle: handles on the knots, so the handle rule gives no
    // direction at either end of a segment.
    BezierShape rect = fixtures::ShapeOf({fixtures::Rectangle(10, 20)});
    BezierShape coincident = fixtures::ShapeOf({fixtures::CoincidentKnots()});
    // A segment number past the end gives the end of the path, here (0, 0, 0) reached along (0,
    // -1, 0); -1 and a NaN position give the start of the first segment. On a zero-length segment
    // the position must not be divided by the length.
    struct Case {
        BezierShape* shape;
        QN_Knot k;
        bool mirror;
        Point3 point, dir;
        const char* what;
    } cases[] = {
        {&rect, KnotAt(0, 0, 0, 10), false, {0, 0, 0}, {1, 0, 0}, "segment start without an out handle"},
        {&rect, KnotAt(0, 0, 10, 10), false, {10, 0, 0}, {1, 0, 0}, "segment end at a corner"},
        {&rect, KnotAt(0, 1, 0, 20), true, {10, 0, 0}, {0, 1, 0}, "mirrored at a segment start"},
        {&rect, KnotAt(0, 3, 20, 20), false, {0, 0, 0}, {0, -1, 0}, "end of the closing segment"},
        {&coincident, KnotAt(0, 1, 0, 0), false, {10, 0, 0}, {1, 0, 0}, "zero-length segment"},
        {&coincident, KnotAt(0, 1, 3, 0), false, {10, 0, 0}, {1, 0, 0}, "zero-length with a stale position"},
        {&rect, KnotAt(0, 9, 0, 10), false, {0, 0, 0}, {0, -1, 0}, "missing segment"},
        {&rect, KnotAt(0, -1, 0, 10), false, {0, 0, 0}, {1, 0, 0}, "segment -1"},
        {&rect, KnotAt(0, 0, NAN, 10), false, {0, 0, 0}, {1, 0, 0}, "NaN position"},
    };
    for (auto& c : cases) {
        EvalPathKnot(c.shape, &c.k, c.mirror);
        const Point3 t = c.k.Tangent;
        ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << c.what;
        // Checked before Normalize, because a zero vector has no direction to compare.
        EXPECT_GT(t.Length(), 1e-3f) << c.what;
        EXPECT_TRUE(c.k.Knot.Knot().Equals(c.point, 1e-4f)) << c.what;
        EXPECT_TRUE(t.Normalize().Equals(c.dir, 1e-4f)) << c.what;
        Point3 in = c.k.Knot.InVec(), out = c.k.Knot.OutVec();
        EXPECT_TRUE(std::isfinite(in.x + in.y + in.z + out.x + out.y + out.z)) << c.what;
    }
}

TEST(EvalPathKnot, HandleRuleNearSegmentEnds) {
    // A bezier knot's own handle gives the direction within 1% of a segment end.
    Spline3D s;
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 0, 0), Point3(-2, 0, 0), Point3(2, 2, 0)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 0, 0), Point3(8, 3, 0), Point3(12, 0, 0)));
    BezierShape shape = fixtures::ShapeOf({s});
    float len = shape.GetSpline(0)->SegmentLength(0);
    QN_Knot a = KnotAt(0, 0, 0, len);
    EvalPathKnot(&shape, &a, false);
    // The tangent is the out handle minus the knot. The in handle is then set to its mirror image,
    // (-2, -2, 0), in place of the knot's own (-2, 0, 0).
    EXPECT_TRUE(a.Tangent.Equals(Point3(2, 2, 0), 1e-5f));
    EXPECT_TRUE(a.Knot.InVec().Equals(Point3(-2, -2, 0), 1e-5f));
    QN_Knot b = KnotAt(0, 0, len, len);
    EvalPathKnot(&shape, &b, false);
    // At the end of the segment the in handle counts: (10, 0, 0) minus (8, 3, 0) is (2, -3, 0).
    // Added to the knot, that gives the new out handle (12, -3, 0).
    EXPECT_TRUE(b.Tangent.Equals(Point3(2, -3, 0), 1e-5f));
    EXPECT_TRUE(b.Knot.OutVec().Equals(Point3(12, -3, 0), 1e-4f));
}

TEST(EvalPathKnot, BadShapeOrSplineLeavesTheKnot) {
    BezierShape shape = fixtures::ShapeOf({fixtures::SingleKnot()});
    QN_Knot k = KnotAt(3, 0, 1, 2);
    // A marker value: if one of the calls below wrote to the knot, the tangent would no longer be
    // 7, 7, 7.
    k.Tangent = Point3(7, 7, 7);
    EvalPathKnot(&shape, &k, false);
    EvalPathKnot(nullptr, &k, false);
    k.SplineIndex = 0;
    EvalPathKnot(&shape, &k, false);  // a spline without segments
    EvalPathKnot(&shape, nullptr, false);
    EXPECT_EQ(k.Tangent, Point3(7, 7, 7));
}

}  // namespace
