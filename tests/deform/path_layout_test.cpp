// Layout of path splines into runs between corner knots.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "deform/path_record.h"
#include "deform/spline_path.h"
#include "layout_support.h"

using namespace layout;

namespace {

// Closed splines with smooth (automatic) and corner knots in the mix.
Spline3D TearDrop() {  // smooth knots 0, 1, 3; corner at knot 2
    // Four knots on a closed spline give four segments: segment g leaves knot g, and segment 3
    // leads from knot 3 back to knot 0. With one corner, at knot 2, a loop started there comes
    // back to the same knot.
    return ClosedSpline({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}},
                        {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_AUTO});
}
Spline3D TwoCorners() {  // smooth 0, 2, 4; corners 1 and 3
    return ClosedSpline({{10, 0, 0}, {6, 8, 0}, {-4, 9, 0}, {-9, -2, 0}, {4, -9, 0}},
                        {KTYPE_AUTO, KTYPE_CORNER, KTYPE_AUTO, KTYPE_CORNER, KTYPE_AUTO});
}
Spline3D CornerStartSmoothEnd() {  // corner 0 and 2, smooth last knot 3
    return ClosedSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {3, 8, 0}},
                        {KTYPE_CORNER, KTYPE_AUTO, KTYPE_CORNER, KTYPE_AUTO});
}
Spline3D SmoothStartCornerEnd() {  // smooth 0, corners 2 and 3 (the last knot)
    return ClosedSpline({{8, 3, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                        {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_CORNER});
}
// Laid out only with a start offset. Smooth knot 0 then ends a run as a corner does, so the last
// segment, from corner 3 to knot 0, stands as a run of its own.
Spline3D OneCornerCornerEnd() {  // smooth 0 and 1, corner 2, corner last knot 3
    return ClosedSpline({{10, 0, 0}, {7, 7, 0}, {0, 10, 0}, {0, 0, 0}},
                        {KTYPE_AUTO, KTYPE_AUTO, KTYPE_CORNER, KTYPE_CORNER});
}

// The expected form of one run. Ranges are inclusive at both ends, and a run that passes through
// knot 0 is written as two ranges, the part before the wrap first.
struct RunShape {
    // Neighbouring runs share their boundary knot, as {0, 1} and {1, 2} do, while a segment
    // belongs to one run only.
    std::vector<QN_Interval> knots;
    std::vector<QN_Interval> segments;
    // True only for a run that ends at the knot it started from. The four runs of a rectangle are
    // each open although the spline is closed.
    bool closed;
};

// The spline is held as a factory, so each case lays out a fresh one. Fixtures with default
// arguments are wrapped in lambdas, because default arguments are not part of a function's type.
struct LayoutCase {
    std::string name;
    std::function<Spline3D()> spline;
    // On a closed spline any start offset here moves the layout's start to knot 0, smooth or not;
    // at 0 a smooth knot 0 lies inside a run.
    float offsetStart;
    std::vector<RunShape> runs;
};

// Knot and segment ranges only (cut lengths are 0 in the corner form).
QN_Interval I(int a, int b) { return {a, b, 0, 0}; }

// Runs are listed in path order, and the first one holds segment 0. TearDrop without offset starts
// at corner 2 and passes 3, 0 and 1 back to 2: one closed run. With offset 5 the loop is also cut
// at knot 0, giving 0 to 2 and 2 to 0, both open.
std::vector<LayoutCase> Cases() {
    using fixtures::Circle;
    using fixtures::LPolyline;
    using fixtures::OpenLine;
    using fixtures::Rectangle;
    // Each run's braces hold its knot ranges, its segment ranges and its closed flag. The closing
    // knot 0 is written {3, 3}, {0, 0} without offset, but as the single range {3, 0} where a lone
    // last segment is laid out with one.
    return {
        {"open line", [] { return OpenLine(); }, 0, {{{I(0, 1)}, {I(0, 0)}, false}}},
        {"open L", [] { return LPolyline(); }, 0, {{{I(0, 1)}, {I(0, 0)}, false}, {{I(1, 2)}, {I(1, 1)}, false}}},
        {"open L with offset", [] { return LPolyline(); }, 5,
         {{{I(0, 1)}, {I(0, 0)}, false}, {{I(1, 2)}, {I(1, 1)}, false}}},
        {"rectangle", [] { return Rectangle(); }, 0,
         {{{I(0, 1)}, {I(0, 0)}, false},
          {{I(1, 2)}, {I(1, 1)}, false},
          {{I(2, 3)}, {I(2, 2)}, false},
          {{I(3, 3), I(0, 0)}, {I(3, 3)}, false}}},
        {"rectangle clockwise", [] { return Rectangle(10, 20, true); }, 0,
         {{{I(0, 1)}, {I(0, 0)}, false},
          {{I(1, 2)}, {I(1, 1)}, false},
          {{I(2, 3)}, {I(2, 2)}, false},
          {{I(3, 3), I(0, 0)}, {I(3, 3)}, false}}},
        {"rectangle with offset", [] { return Rectangle(); }, 5,
         {{{I(0, 1)}, {I(0, 0)}, false},
          {{I(1, 2)}, {I(1, 1)}, false},
          {{I(2, 3)}, {I(2, 2)}, false},
          {{I(3, 0)}, {I(3, 3)}, false}}},
        {"circle", [] { return Circle(); }, 0, {{{I(0, 3), I(0, 0)}, {I(0, 3)}, true}}},
        {"circle with offset", [] { return Circle(); }, 5, {{{I(0, 3), I(0, 0)}, {I(0, 3)}, true}}},
        {"one interior corner", TearDrop, 0, {{{I(2, 3), I(0, 2)}, {I(2, 3), I(0, 1)}, true}}},
        {"one interior corner with offset", TearDrop, 5,
         {{{I(0, 2)}, {I(0, 1)}, false}, {{I(2, 3), I(0, 0)}, {I(2, 3)}, false}}},
        {"one interior corner, corner end, with offset", OneCornerCornerEnd, 5,
         {{{I(0, 2)}, {I(0, 1)}, false}, {{I(2, 3)}, {I(2, 2)}, false}, {{I(3, 0)}, {I(3, 3)}, false}}},
        {"two interior corners", TwoCorners, 0,
         {{{I(3, 4), I(0, 1)}, {I(3, 4), I(0, 0)}, false}, {{I(1, 3)}, {I(1, 2)}, false}}},
        {"corner start, smooth end", CornerStartSmoothEnd, 0,
         {{{I(0, 2)}, {I(0, 1)}, false}, {{I(2, 3), I(0, 0)}, {I(2, 3)}, false}}},
        {"smooth start, corner end", SmoothStartCornerEnd, 0,
         {{{I(3, 3), I(0, 2)}, {I(3, 3), I(0, 1)}, false}, {{I(2, 3)}, {I(2, 2)}, false}}},
    };
}

void ExpectRanges(const Tab<QN_Interval>& got, const std::vector<QN_Interval>& want, const std::string& what) {
    // The count must match before want is indexed. A failed ASSERT leaves only this helper, so the
    // calling test goes on to its other checks.
    ASSERT_EQ(got.Count(), (int)want.size()) << what;
    for (int i = 0; i < got.Count(); ++i) {
        EXPECT_EQ(got[i].First, want[(size_t)i].First) << what << " " << i;
        EXPECT_EQ(got[i].Last, want[(size_t)i].Last) << what << " " << i;
    }
}

TEST(PathLayout, RunsOfFixtures) {
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Spline3D s = c.spline();
        // The deformers keep a pointer to the spline, so s is declared before rec and outlives it.
        QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Settings(c.offsetStart));
        ASSERT_EQ(rec.DeformerCount, (int)c.runs.size());
        ASSERT_EQ(rec.Deformers.size(), c.runs.size());
        std::vector<int> covered((size_t)s.Segments(), 0);
        float total = 0;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const QN_SegmentDeformer& d = rec.Deformers[i];
            ExpectRanges(d.KnotRanges, c.runs[i].knots, "knot ranges of run " + std::to_string(i));
            ExpectRanges(d.SegmentRanges, c.runs[i].segments, "segment ranges of run " + std::to_string(i));
            EXPECT_EQ(d.Closed != 0, c.runs[i].closed) << "run " << i;
            // KnotIndex is the run's position in the record, not a knot number: TearDrop's single
            // run starts at knot 2 and still has index 0.
            EXPECT_EQ(d.KnotIndex, (int)i);
            EXPECT_EQ(d.Index, (int)i);
            EXPECT_EQ(d.Count, (int)c.runs.size());
            EXPECT_EQ(d.LastInRecord != 0, i + 1 == c.runs.size());
            // Segment ranges have to ascend. One written as {3, 0} would count nothing here and
            // show up below as uncovered segments.
            for (int r = 0; r < d.SegmentRanges.Count(); ++r)
                for (int g = d.SegmentRanges[r].First; g <= d.SegmentRanges[r].Last; ++g) covered[(size_t)g]++;
            total += d.RunLength;
        }
        // A count of 0 means a gap between runs, and 2 means that two runs overlap.
        for (size_t g = 0; g < covered.size(); ++g) EXPECT_EQ(covered[g], 1) << "segment " << g;
        // RunLength is the length before trimming, so the sum is the whole spline even in the
        // cases with offset 5.
        EXPECT_NEAR(total, s.SplineLength(), 1e-4f * s.SplineLength());
        EXPECT_NEAR(rec.GetTotalLength(), s.SplineLength(), 1e-4f * s.SplineLength());
    }
}

// The runs of every spline of a shape, through the path object, with and
// without a sideways offset: lengths always add up to the work spline.
TEST(PathLayout, PathObjectLaysOutEverySpline) {
    BezierShape shape = fixtures::TwoSplineShape();
    for (float offsetY : {0.0f, 2.0f}) {
        SCOPED_TRACE(offsetY);
        QN_SplinePath path;
        path.Build(0, &shape, Settings(0, 0, offsetY));
        // Stops the test here, since asking for a record outside the layout ends a debug build.
        ASSERT_EQ(path.GetRecordCount(), 2);
        EXPECT_EQ(path.GetRecord(0)->DeformerCount, 2);  // the L
        EXPECT_EQ(path.GetRecord(1)->DeformerCount, 4);  // the rectangle
        EXPECT_FALSE(path.GetRecord(0)->SplineClosed);
        EXPECT_TRUE(path.GetRecord(1)->SplineClosed);
        for (int r = 0; r < 2; ++r) {
            const QN_PathRecord* rec = path.GetRecord(r);
            // The record points into the path's own work shape. Lengths are therefore compared
            // with that spline, as the sideways offset can make it differ from the source.
            EXPECT_EQ(rec->Spline, path.WorkShape.GetSpline(r));
            EXPECT_NEAR(rec->GetTotalLength(), rec->Spline->SplineLength(), 1e-3f);
        }
    }
}

TEST(PathLayout, AlignAnchorByPivotAlign) {
    // For 0 to 8 the anchor is y = align % 3 - 1 and z = 1 - align / 3: 5 gives y = 2 - 1 = 1 and
    // z = 1 - 1 = 0. Values outside that range, here -1 and 9, fall back to the centre, like 4.
    struct Case { int align; Point3 anchor; } cases[] = {
        {0, {0, -1, 1}}, {1, {0, 0, 1}}, {2, {0, 1, 1}}, {3, {0, -1, 0}}, {4, {0, 0, 0}},
        {5, {0, 1, 0}}, {6, {0, -1, -1}}, {7, {0, 0, -1}}, {8, {0, 1, -1}}, {-1, {0, 0, 0}}, {9, {0, 0, 0}},
    };
    BezierShape shape = fixtures::ShapeOf({fixtures::OpenLine()});
    for (const Case& c : cases) {
        QN_RowSettings s = Settings();
        s.PivotAlign = c.align;
        QN_SplinePath path;
        path.Build(0, &shape, s);
        EXPECT_EQ(path.AlignAnchor, c.anchor) << c.align;
    }
}

TEST(PathLayout, CyclicDeformerAccess) {
    Spline3D s = fixtures::Rectangle();
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Settings());
    EXPECT_EQ(rec.GetDeformerCyclic(-1), &rec.Deformers[3]);
    EXPECT_EQ(rec.GetDeformerCyclic(4), &rec.Deformers[0]);
    // Indices wrap modulo the four runs, negative ones too: -9 + 12 = 3. The large index below is
    // 4 * 500000000 + 1, so it lands on 1.
    EXPECT_EQ(rec.GetDeformerCyclic(-9), &rec.Deformers[3]);
    EXPECT_EQ(rec.GetDeformerCyclic(2000000001), &rec.Deformers[1]);
    // With no deformers there is nothing to wrap around, so the answer is null.
    QN_PathRecord empty;
    EXPECT_EQ(empty.GetDeformerCyclic(0), nullptr);
}

TEST(PathLayout, MaxPieceLengthLessOffsets) {
    Spline3D line = fixtures::OpenLine(10);
    QN_PathRecord one = QN_PathRecord::BuildFromKnots(0, &line, Settings(2, 3));
    EXPECT_NEAR(one.GetMaxPieceLength(0), 5.0f, 1e-4f);
    Spline3D l = fixtures::LPolyline(10);
    QN_PathRecord two = QN_PathRecord::BuildFromKnots(0, &l, Settings(2, 3));
    // The start offset shortens the first run to 10 - 2 = 8 and the end offset the last to 10 - 3
    // = 7; the longer one counts.
    EXPECT_NEAR(two.GetMaxPieceLength(0), 8.0f, 1e-4f);
    // The corner of the L adds the profile's reach beyond both runs' ends.
    EXPECT_NEAR(two.GetMaxPieceLength(4), 8.0f + 4.0f, 1e-3f);
}

// Degenerate splines lay out to records without deformers, with defined
// answers to every query.
TEST(PathLayout, DegenerateSplinesHaveNoRuns) {
    struct Case { const char* name; Spline3D spline; } cases[] = {
        {"no knots", fixtures::EmptySpline()},
        {"one knot", fixtures::SingleKnot()},
        {"one knot closed", fixtures::SingleKnot(Point3(1, 2, 3), true)},
        {"all knots on one point", fixtures::Polyline({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})},
        {"closed, all knots on one point", fixtures::Polyline({{1, 1, 1}, {1, 1, 1}}, true)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative offset extends a path and a positive one trims it; neither may create a run
        // where there is no length.
        for (float os : {0.0f, -3.0f, 3.0f}) {
            QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &c.spline, Settings(os, os));
            EXPECT_EQ(rec.DeformerCount, 0);
            EXPECT_TRUE(rec.Deformers.empty());
            EXPECT_EQ(rec.GetDeformerCyclic(0), nullptr);
            EXPECT_EQ(rec.GetTotalLength(), 0.0f);
            EXPECT_EQ(rec.GetMaxPieceLength(5), 0.0f);
            // Nothing is checked afterwards: the call only has to cope with an empty record.
            rec.Finalize(false);
        }
    }
    // A zero-length segment inside a path: the runs around it keep their
    // lengths and finite, unit cut planes; the empty run between the two
    // coincident corners gets no deformer.
    Spline3D s = fixtures::CoincidentKnots();
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, Settings(-2, -2));
    ASSERT_EQ(rec.DeformerCount, 2);
    // Both ends are extended by 2, yet RunLength leaves that out, so the sum is 20 and not 24.
    EXPECT_NEAR(rec.Deformers[0].RunLength + rec.Deformers[1].RunLength, 20.0f, 1e-4f);
    for (const QN_SegmentDeformer& d : rec.Deformers) {
        EXPECT_TRUE(IsUnit(d.StartPlaneNormal));
        EXPECT_TRUE(IsUnit(d.EndPlaneNormal));
        EXPECT_TRUE(Finite(d.StartPoint) && Finite(d.EndPoint));
        EXPECT_TRUE(std::isfinite(d.StartRoll) && std::isfinite(d.EndRoll));
    }
    // Indices count the deformers that were made, so the dropped empty run leaves no gap.
    EXPECT_EQ(rec.Deformers[1].KnotIndex, 1);
}

TEST(PathLayout, EmptyShapeAndNullShape) {
    QN_SplinePath path;
    path.Build(0, nullptr, Settings());
    EXPECT_EQ(path.GetRecordCount(), 0);
    BezierShape empty;
    // Builds the same path object a second time, now with a sideways offset that has no spline to
    // act on.
    path.Build(0, &empty, Settings(0, 0, 3));
    EXPECT_EQ(path.GetRecordCount(), 0);
    // A profile width of 10 adds no length when there are no runs.
    EXPECT_EQ(path.GetMaxLength(10), 0.0f);
}

#ifndef NDEBUG
// EXPECT_DEATH runs the call in a child process and matches its error output. With no records even
// index 0 is outside, and -1 tests the lower bound.
TEST(PathLayoutDeathTest, RecordIndexOutsideTheLayoutStopsADebugBuild) {
    QN_SplinePath path;
    path.Build(0, nullptr, Settings());
    EXPECT_DEATH(path.GetRecord(0), "path record index outside the layout");
    EXPECT_DEATH(path.GetRecord(-1), "path record index outside the layout");
}
#endif

}  // namespace
