// The planner: where Build puts the copies of a row in every mode, spline
// by spline or on the whole shape, checked against an arc length measured
// here from the splines' own Bezier control points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "clone_fixture.h"
#include "deform/spline_path.h"
#include "object/row_modes.h"

using namespace clonetest;

namespace {

// Arc length of a shape sampled densely from its control points (cubic
// Bezier per curve segment, straight per line segment), splines in order,
// in double precision.
class ArcTable {
public:
    // Samples go into one flat list for the whole shape, with a start index pushed for each spline
    // before its points. A spline without segments still gets its entry in "first_", so the index
    // passed to At stays equal to the shape's own spline index.
    explicit ArcTable(const BezierShape& shape) {
        for (int s = 0; s < shape.splineCount; ++s) {
            first_.push_back(points_.size());
            Spline3D* sp = shape.GetSpline(s);
            const int n = sp->KnotCount();
            // The closing segment of a closed spline runs from knot n - 1 back to knot 0 through
            // the modulo below. An open spline with one knot gives 0 segments and an empty one -1,
            // so the loop is skipped and nothing is divided by zero.
            const int segs = sp->Closed() ? n : n - 1;
            for (int i = 0; i < segs; ++i) {
                const int j = (i + 1) % n;
                const bool line = sp->GetLineType(i) == LTYPE_LINE;
                const P p0 = Of(sp->GetKnotPoint(i)), p3 = Of(sp->GetKnotPoint(j));
                // Putting the inner control points on the segment's ends keeps the cubic on the
                // straight line. Its samples are then unevenly spaced, which does no harm because
                // At interpolates by measured length and not by t.
                const P p1 = line ? p0 : Of(sp->GetOutVec(i)), p2 = line ? p3 : Of(sp->GetInVec(j));
                // A spline starts where its first knot is, whatever the
                // spline before it ended at.
                for (int k = i == 0 ? 0 : 1; k <= kSteps; ++k) {
                    const double t = (double)k / kSteps, u = 1.0 - t;
                    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                    P p;
                    for (int c = 0; c < 3; ++c) p[c] = w[0] * p0[c] + w[1] * p1[c] + w[2] * p2[c] + w[3] * p3[c];
                    // Stays 0 for the first sample of a spline, so the jump from the end of the
                    // previous spline adds no length. That sample repeats the previous length, and
                    // two splines can therefore share one path distance.
                    double step = 0.0;
                    if (k > 0) {
                        const P& q = points_.back();
                        step = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                         (p[2] - q[2]) * (p[2] - q[2]));
                    }
                    lengths_.push_back(lengths_.empty() ? 0.0 : lengths_.back() + step);
                    points_.push_back(p);
                }
            }
        }
    }
    double Length() const { return lengths_.empty() ? 0.0 : lengths_.back(); }
    // The point at path distance d on spline s (the splines meet at equal
    // distances).
    Point3 At(double d, int s = 0) const {
        if (points_.empty()) return Point3();
        // An index outside the table is pulled to the nearest spline, so a bad index from the
        // engine shows up as a distance failure and not as an out-of-range read of "first_".
        s = std::clamp(s, 0, (int)first_.size() - 1);
        const size_t lo = first_[(size_t)s];
        const size_t hi = s + 1 < (int)first_.size() ? first_[(size_t)s + 1] : points_.size();
        // Finds the first sample at or beyond d, looking at this spline's samples alone. With
        // splines of 10 and 6, distance 10 is both the end of spline 0 and the start of spline 1,
        // and a search over the whole list would give the end of spline 0 for both.
        const size_t i = (size_t)(std::lower_bound(lengths_.begin() + (long)lo, lengths_.begin() + (long)hi, d) -
                                  lengths_.begin());
        // A distance before the spline's start gives its first point, and below, one past its end
        // gives its last. The search result is an index into the whole list, so it is compared
        // with lo and hi directly.
        if (i <= lo) return To(points_[lo]);
        if (i >= hi) return To(points_[hi - 1]);
        const double a = lengths_[i - 1], b = lengths_[i];
        const double f = b > a ? (d - a) / (b - a) : 0.0;
        P p;
        for (int c = 0; c < 3; ++c) p[c] = points_[i - 1][c] + (points_[i][c] - points_[i - 1][c]) * f;
        return To(p);
    }

private:
    using P = std::array<double, 3>;
    // Widened to double before any sum: a path has thousands of tiny steps per segment, and adding
    // them up in float would lose part of each.
    static P Of(const Point3& p) { return {p.x, p.y, p.z}; }
    static Point3 To(const P& p) { return Point3((float)p[0], (float)p[1], (float)p[2]); }
    // Samples per segment. The sum of chords can't exceed the true length, and at this density the
    // shortfall is far below the tolerances used in the tests.
    static constexpr int kSteps = 2000;
    std::vector<P> points_;
    // Path length up to each point, index for index with "points_". It never decreases, which the
    // binary search in At relies on.
    std::vector<double> lengths_;
    std::vector<size_t> first_;  // index of every spline's first point
};

// An engine with its own path object, built the way the row build builds
// it: settings filled directly, then Build.
struct Planner {
    // The order of the members matters. "engine" is built from the address of "source", and
    // "settings" refers into "engine", so each must be declared after the one it needs. The engine
    // also holds the address of "pieces", so a Planner has to stay where it was built; moving it
    // would leave the engine writing to the old table.
    QN_SplinePath path;
    Mesh source;
    Tab<Mesh> pieces;
    std::unique_ptr<QN_CloneMeshToSpline> engine;
    QN_RowSettings& settings;

    // Tests that plan thousands of copies pass an empty Mesh and read the placements alone, which
    // keeps the copies free of vertices.
    explicit Planner(const BezierShape& shape, Mesh src = AxisMesh())
        : source(std::move(src)), engine(std::make_unique<QN_CloneMeshToSpline>(&source)),
          settings(engine->Settings) {
        path.WorkShape = shape;
        // With a piece table set, every copy comes out as a mesh of its own and "WorkMesh" stays
        // empty; the build tests check both.
        engine->OutputPieces = &pieces;
        // With 1, "Distance" is the whole step from copy to copy. With 0, "FittedLength" is added
        // to it, so a gap of 3 and a fitted length of 1 make steps of 4.
        settings.DistanceFromeCenter = 1;
        settings.DistributionType = QN_DistributionType::CornerKnots;
    }
    // "RepeatX" is read at the moment of the call, so a test must finish its settings before it
    // calls this.
    void Build() { engine->Build(&path, settings.RepeatX); }
    const Tab<QN_Knot>& Placements() const { return engine->Placements; }
    // Path distances in planning order; every placement is checked to lie
    // on the path at its distance.
    std::vector<float> Positions(float tol = 2e-3f) const {
        ArcTable arc(path.WorkShape);
        std::vector<float> out;
        for (const QN_Knot& k : engine->Placements) {
            EXPECT_LT(Dist(k.Knot.Knot(), arc.At(k.PathPos, k.SplineIndex)), tol) << "at " << k.PathPos;
            out.push_back(k.PathPos);
        }
        return out;
    }
};

// Compares index by index, so the order of planning counts and not just the set of distances. The
// size check is an ASSERT because the loop would otherwise read past the end of a shorter "got";
// it leaves this helper only, and the calling test goes on.
void ExpectPositions(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-3f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

// Open corner polyline along X of length 10 in segments of 6, 3 and 1.
BezierShape OpenTen() { return fixtures::ShapeOf({XLine({0, 6, 9, 10})}); }

// Open smooth S-curve of automatic knots.
BezierShape SCurve() {
    // On a curve, equal steps of the Bezier parameter are not equal distances, so this shape tells
    // spacing by arc length from spacing by parameter.
    return fixtures::ShapeOf({fixtures::Polyline(
        {Point3(0, 0, 0), Point3(4, 3, 0), Point3(8, 0, 0), Point3(12, 3, 0)}, false, KTYPE_AUTO)});
}

// Closed, 40 long, with corners at path distances 0, 10, 20 and 30.
BezierShape SquareShape() { return fixtures::ShapeOf({Square(10.0f)}); }

// The smallest path distance between two copies on a closed path of the
// given length.
float MinLoopGap(std::vector<float> pos, float length) {
    // std::fmod keeps the sign of its first argument, so one call is not enough: on a length of
    // 40, -1 stays -1, becomes 39 after the addition, and the second call brings sums of 40 or
    // more back into range.
    for (float& p : pos) p = std::fmod(std::fmod(p, length) + length, length);
    std::sort(pos.begin(), pos.end());
    // Starts with the gap across the seam, from the last copy round to the first: copies at 2 and
    // 37 on a length of 40 are 5 apart there. A single copy gives the whole length.
    float best = pos.empty() ? 0.0f : length - (pos.back() - pos.front());
    for (size_t i = 1; i < pos.size(); ++i) best = std::min(best, pos[i] - pos[i - 1]);
    return best;
}

// ------------------------------------------------------------------ evenly

struct EvenCase {
    const char* name;
    int filling;
    float distance;
    int repeat;
    float offsetX;
    int fromCentre;
    float fitted;
    // In planning order, not sorted: copies that come round to the start of the path stand last.
    std::vector<float> want;
};

TEST(PlannerEven, CopiesAlongTheRangeByDistanceOrCount) {
    // Five spread copies on a length of 10 are 10 / 4 - 0.003 / 5 = 2.4994 apart, which leaves the
    // last at 9.9976, just inside the end. A shift of 23 is 3 on this path: 3, 6 and 9 fit, 12
    // does not, and the grid goes on at 0. A shift of -2 starts at 8, and the two free grid places
    // before it, 2 and 5, follow in rising order.
    const std::vector<EvenCase> cases = {
        {"spacing 3", QN_Filling::ByDistance, 3, 0, 0, 1, 0, {0, 3, 6, 9}},
        {"gap 3 plus fitted length 1", QN_Filling::ByDistance, 3, 0, 0, 0, 1, {0, 4, 8}},
        {"5 spread", QN_Filling::ByRepeat, 0, 5, 0, 1, 0, {0, 2.4994f, 4.9988f, 7.4982f, 9.9976f}},
        {"1 spread at the shift", QN_Filling::ByRepeat, 0, 1, 2, 1, 0, {2}},
        {"0 spread", QN_Filling::ByRepeat, 0, 0, 0, 1, 0, {}},
        {"count below the spacing limit", QN_Filling::None, 3, 2, 0, 1, 0, {0, 3}},
        {"spacing 0 makes one copy", QN_Filling::ByDistance, 0, 5, 0, 1, 0, {0}},
        // A shift past the range comes round; the copies that do not fit
        // before the end continue the grid before the first copy.
        {"shift 23", QN_Filling::ByDistance, 3, 0, 23, 1, 0, {3, 6, 9, 0}},
        {"shift -2", QN_Filling::ByDistance, 3, 0, -2, 1, 0, {8, 2, 5}},
        {"negative spacing", QN_Filling::ByDistance, -3, 4, 0, 1, 0, {}},
    };
    for (const EvenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Planner p(OpenTen());
        p.settings.Distribution = QN_Distribution::Even;
        p.settings.Filling = c.filling;
        p.settings.Distance = c.distance;
        p.settings.RepeatX = c.repeat;
        p.settings.Offset.x = c.offsetX;
        p.settings.DistanceFromeCenter = c.fromCentre;
        p.settings.FittedLength = c.fitted;
        p.Build();
        ExpectPositions(p.Positions(), c.want);
        EXPECT_EQ(p.pieces.Count(), (int)c.want.size());
        // With nothing placed, the build must leave no mesh and no path knots behind.
        if (c.want.empty()) {
            EXPECT_EQ(p.engine->WorkMesh.getNumVerts(), 0);
            EXPECT_EQ(p.engine->PathKnots.Count(), 0);
        }
    }
}

TEST(PlannerEven, ArcLengthSpacingOnACurve) {
    const BezierShape shape = SCurve();
    const double length = ArcTable(shape).Length();
    {
        Planner p(shape);
        p.settings.Distribution = QN_Distribution::Even;
        p.settings.Filling = QN_Filling::ByDistance;
        p.settings.Distance = 2.5f;
        p.Build();
        std::vector<float> want;
        // One copy at 0 and one for each whole 2.5 that fits into the measured length.
        for (int k = 0; k <= (int)(length / 2.5); ++k) want.push_back(2.5f * (float)k);
        ExpectPositions(p.Positions(), want);
    }
    {
        // Four spread copies: the last sits just inside the end.
        Planner p(shape);
        p.settings.Distribution = QN_Distribution::Even;
        p.settings.Filling = QN_Filling::ByRepeat;
        p.settings.RepeatX = 4;
        p.Build();
        // The spread step is length / (n - 1) - 0.003 / n, here with n = 4. The last copy ends up
        // 0.00225 before the end, a little more than the tolerance below, so a copy exactly on the
        // end would fail.
        const float d = (float)(length / 3 - 0.003 / 4);
        ExpectPositions(p.Positions(), {0, d, 2 * d, 3 * d}, 2e-3f);
    }
}

TEST(PlannerEven, EndOffsetPutsTheLastSpreadCopyOnTheRangeEnd) {
    Planner p(OpenTen());
    p.settings.Distribution = QN_Distribution::Even;
    p.settings.Filling = QN_Filling::ByRepeat;
    p.settings.RepeatX = 5;
    p.settings.CutType = QN_CutType::Trimmed;
    p.settings.OffsetStart = 0.5f;
    p.settings.OffsetEnd = 1.0f;
    p.Build();
    // The offsets leave the range 0.5 to 9, so the step is 8.5 / 4 - 0.0006 = 2.1244. Four such
    // steps would end at 8.9976; the 9.0 expected below differs by more than the tolerance and so
    // proves that the last copy is set on the range end itself.
    const float d = (float)(8.5 / 4 - 0.003 / 5);
    ExpectPositions(p.Positions(), {0.5f, 0.5f + d, 0.5f + 2 * d, 0.5f + 3 * d, 9.0f});
    EXPECT_EQ(p.pieces.Count(), 5);
}

TEST(PlannerEven, ClosedLoopContinuesAcrossTheSeamWithoutStacking) {
    const BezierShape shape = fixtures::ShapeOf({fixtures::Circle(10.0f)});
    const float length = shape.GetSpline(0)->SplineLength();
    Planner p(shape);
    p.settings.Distribution = QN_Distribution::Even;
    p.settings.Filling = QN_Filling::ByDistance;
    p.settings.Distance = 10;
    p.settings.Offset.x = 15;
    p.Build();
    const std::vector<float> got = p.Positions();
    // The loop is about 62.8 long, so the sixth copy, at 65, passes the seam and lands near 2.2. A
    // seventh near 12.2 would be less than 3 from the first copy at 15, which the gap check below
    // would catch.
    ExpectPositions(got, {15, 25, 35, 45, 55, 65 - length});
    EXPECT_NEAR(MinLoopGap(got, length), 10.0f, 1e-3f);
}

// Model version 16 on a closed path: the offsets no longer shorten the
// range, which still starts at "OffsetStart"; the range is the whole loop,
// so no copy lands on the first one.
TEST(PlannerEven, ClosedPathOffsetsByModelVersion) {
    struct Case {
        int version, filling;
        std::vector<float> want;
    };
    // When the range is the whole loop, its end is its start, so four copies share four gaps: 40 /
    // 4 and not 40 / 3. Version 15 still spreads over 2 to 37 in three gaps of 35 / 3 and puts its
    // last copy on 37.
    const float d16 = 10 - 0.003f / 4;
    const std::vector<Case> cases = {
        {15, QN_Filling::ByDistance, {2, 7, 12, 17, 22, 27, 32, 37}},
        {16, QN_Filling::ByDistance, {2, 7, 12, 17, 22, 27, 32, 37}},
        {15, QN_Filling::ByRepeat, {2, 2 + 35.0f / 3, 2 + 70.0f / 3, 37}},
        {16, QN_Filling::ByRepeat, {2, 2 + d16, 2 + 2 * d16, 2 + 3 * d16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 10 + c.filling);
        Planner p(SquareShape());
        p.settings.ModelVersion = c.version;
        p.settings.Distribution = QN_Distribution::Even;
        p.settings.Filling = c.filling;
        p.settings.Distance = 5;
        p.settings.RepeatX = 4;
        p.settings.CutType = QN_CutType::Trimmed;
        p.settings.OffsetStart = 2;
        p.settings.OffsetEnd = 3;
        p.Build();
        const std::vector<float> got = p.Positions();
        ExpectPositions(got, c.want, 2e-3f);
        // Measured across the seam as well. The tightest cases have gaps of 5, such as 37 round to
        // 2, so a copy stacked on the first one would fail here.
        EXPECT_GT(MinLoopGap(got, 40), 4.9f);
    }
}

TEST(PlannerEven, TinySpacingStopsAtThePassLimit) {
    Planner p(OpenTen(), Mesh());
    p.settings.Distribution = QN_Distribution::Even;
    p.settings.Filling = QN_Filling::ByDistance;
    // The path would hold about a hundred million copies at this spacing, so the pass limit alone
    // ends the loop.
    p.settings.Distance = 1e-7f;
    p.Build();
    EXPECT_EQ(p.Placements().Count(), kMaxClonesPerPass);
}

// Thousands of steps do not drift: all "RepeatX" spread copies fit, the
// last just inside the end, each on its grid position.
TEST(PlannerEven, ManySpreadCopiesKeepTheirGrid) {
    std::vector<float> xs;
    // A straight line of 11170 in 100 segments starting at x = 0, so a copy's x is also its path
    // distance and can be compared without a lookup in the arc table.
    for (int i = 0; i <= 100; ++i) xs.push_back(111.7f * (float)i);
    Planner p(fixtures::ShapeOf({XLine(xs)}), Mesh());
    p.settings.Distribution = QN_Distribution::Even;
    p.settings.Filling = QN_Filling::ByRepeat;
    p.settings.RepeatX = kMaxClonesPerPass;
    p.Build();
    ASSERT_EQ(p.Placements().Count(), kMaxClonesPerPass);
    const double length = ArcTable(p.path.WorkShape).Length();
    // The same spread step as for small counts, in double. At this length neighbouring float
    // values are about 0.001 apart, so the tolerance of 0.002 leaves no room for an error that
    // builds up from step to step.
    const double d = length / (kMaxClonesPerPass - 1) - 0.003 / kMaxClonesPerPass;
    for (int i = 0; i < kMaxClonesPerPass; i += 999)
        EXPECT_NEAR(p.Placements()[i].Knot.Knot().x, d * i, 2e-3) << i;
    EXPECT_NEAR(p.Placements()[kMaxClonesPerPass - 1].Knot.Knot().x, length - 0.003, 2e-3);
}

// ------------------------------------------------------------------ at knots

struct KnotCase {
    const char* name;
    BezierShape shape;
    int type;
    int filling;
    int repeat;
    float offsetX;
    std::vector<float> want;  // path distances; the lengths come from the arc table
};

TEST(PlannerKnots, CopiesAtTheCutKnots) {
    const BezierShape circle = fixtures::ShapeOf({fixtures::Circle(10.0f)});
    // The circle's four knots divide it evenly, so each stands a quarter of the measured length
    // after the one before.
    const float q = (float)ArcTable(circle).Length() / 4;
    const BezierShape five = fixtures::ShapeOf(
        {fixtures::Polyline({Point3(0, 0, 0), Point3(3, 0, 0), Point3(3, 3, 0), Point3(6, 3, 0), Point3(6, 6, 0)})});
    // A one-knot spline first: it has no segment and takes no copy.
    const BezierShape withSingle = fixtures::ShapeOf({fixtures::SingleKnot(), XLine({0, 5, 10})});
    // "RepeatX" caps the knots by count, so 2 of 5 gives the first two, 3 apart. The shift moves
    // each copy along the path and off its corner. A linked row with no given knots places nothing
    // instead of falling back to the shape's own knots.
    const std::vector<KnotCase> cases = {
        {"square corners", SquareShape(), QN_DistributionType::CornerKnots, QN_Filling::ByDistance, 0, 0, {0, 10, 20, 30}},
        {"moved on by the shift", SquareShape(), QN_DistributionType::CornerKnots, QN_Filling::ByDistance, 0, 2,
         {2, 12, 22, 32}},
        {"all knots of a circle", circle, QN_DistributionType::AllKnots, QN_Filling::ByDistance, 0, 0,
         {0, q, 2 * q, 3 * q}},
        {"count 2 of 5 knots", five, QN_DistributionType::AllKnots, QN_Filling::ByRepeat, 2, 0, {0, 3}},
        {"linked row without knots", SquareShape(), QN_DistributionType::LinkedRow, QN_Filling::ByDistance, 0, 0, {}},
        {"no type", SquareShape(), QN_DistributionType::None, QN_Filling::ByDistance, 0, 0, {}},
        {"after a one-knot spline", withSingle, QN_DistributionType::AllKnots, QN_Filling::ByDistance, 0, 0,
         {0, 5, 10}},
    };
    for (const KnotCase& c : cases) {
        SCOPED_TRACE(c.name);
        Planner p(c.shape);
        p.settings.Distribution = QN_Distribution::AtKnots;
        p.settings.DistributionType = c.type;
        p.settings.Filling = c.filling;
        p.settings.RepeatX = c.repeat;
        p.settings.Offset.x = c.offsetX;
        p.Build();
        ExpectPositions(p.Positions(), c.want);
        EXPECT_EQ(p.pieces.Count(), (int)c.want.size());
    }
}

TEST(PlannerKnots, SelectedVerticesOnEverySpline) {
    BezierShape shape = fixtures::TwoSplineShape();  // open L of 20, then a 10 x 20 rectangle
    Tab<BitArray> sel;
    for (int s = 0; s < 2; ++s) {
        BitArray b;
        // A spline's selection has three bits for each knot, and the bit of knot k itself is 3 * k
        // + 1.
        b.SetSize(3 * shape.GetSpline(s)->KnotCount());
        sel.AppendCopy(b);
    }
    sel[0].Set(3 * 1 + 1);
    sel[0].Set(3 * 2 + 1);
    sel[1].Set(3 * 2 + 1);
    Planner p(shape);
    p.settings.Distribution = 7;  // a value set by script: the selected vertices
    p.settings.SelSetSelections = &sel;
    p.Build();
    // Knots 1 and 2 of the open spline are at 10 and 20. Knot 2 of the rectangle is 10 + 20 = 30
    // along its own spline, and path distances count on from the 20 before it, which makes 50.
    ExpectPositions(p.Positions(), {10, 20, 50});
    EXPECT_EQ(p.Placements()[2].SplineIndex, 1);
    EXPECT_NEAR(p.Placements()[2].SplinePos, 30.0f, 1e-3f);
}

// ------------------------------------------------------------------ spline by spline

BezierShape TwoOpenLines() {
    return fixtures::ShapeOf(
        {XLine({0, 10}), fixtures::Polyline({Point3(0, 5, 0), Point3(6, 5, 0)})});
}

TEST(PlannerPerSpline, EachSplineAloneWithWholePathPositions) {
    const BezierShape shape = TwoOpenLines();
    Tab<BitArray> sel;
    sel.SetCount(2);
    Planner p(shape);
    p.settings.ProcessSplinesSeparately = 1;
    p.settings.Distribution = QN_Distribution::AtKnots;
    p.settings.DistributionType = QN_DistributionType::AllKnots;
    p.settings.SelSetSelections = &sel;
    p.Build();
    // Distance 10 comes twice: as the end of spline 0 and as the start of spline 1. Each spline is
    // planned alone, yet its path distances must include the length of the splines before it,
    // while "SplinePos" starts again at 0.
    ExpectPositions(p.Positions(), {0, 10, 10, 16});
    const Tab<QN_Knot>& k = p.Placements();
    const int splineOf[4] = {0, 0, 1, 1};
    const float splinePos[4] = {0, 10, 0, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k[i].SplineIndex, splineOf[i]) << i;
        EXPECT_NEAR(k[i].SplinePos, splinePos[i], 1e-4f) << i;
    }
    EXPECT_EQ(p.pieces.Count(), 4);
    // The row's own tables are back in the settings, untouched.
    EXPECT_EQ(p.settings.SelSetSelections, &sel);
    EXPECT_EQ(sel.Count(), 2);
    // After the last spline the engine must point at the whole shape again, with the length 10 + 6
    // = 16 and not the 6 of the spline it planned last.
    EXPECT_EQ(p.engine->CurrentShape, &p.path.WorkShape);
    EXPECT_NEAR(p.engine->TotalLength, 16.0f, 1e-4f);
}

TEST(PlannerPerSpline, GivenKnotsArePlacedOnceOnTheWholePath) {
    const BezierShape shape = TwoOpenLines();
    Planner linked(shape);
    linked.settings.Distribution = QN_Distribution::AtKnots;
    linked.settings.DistributionType = QN_DistributionType::AllKnots;
    linked.Build();
    // A copy of the first row's result, which the second engine reads through a pointer, so it has
    // to live until that Build is over.
    Tab<QN_Knot> given = linked.Placements();  // 0 and 10 on spline 0, 10 and 16 on spline 1
    ASSERT_EQ(given.Count(), 4);

    Planner p(shape);
    p.settings.ProcessSplinesSeparately = 1;
    p.settings.Distribution = QN_Distribution::AtKnots;
    p.settings.DistributionType = QN_DistributionType::LinkedRow;
    p.settings.GivenKnots = &given;
    p.Build();
    // The given knots already cover both splines. Placing them once for each spline would give 8.
    ASSERT_EQ(p.Placements().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Placements()[i].SplineIndex, given[i].SplineIndex) << i;
        // Compared exactly: a given distance is to be taken over as it is, not measured again.
        EXPECT_EQ(p.Placements()[i].PathPos, given[i].PathPos) << i;
    }
    EXPECT_EQ(p.pieces.Count(), 4);
}

// Every spline gets the row's "RepeatX", not a count grown by the copies of
// the splines before it, and no pass goes past its limit.
TEST(PlannerPerSpline, RepeatDoesNotGrowFromSplineToSpline) {
    const BezierShape shape = fixtures::ShapeOf({XLine({0, 10}), XLine({20, 30}), XLine({40, 50})});
    struct Case {
        int distribution, repeat;
    };
    // The last case asks for the limit on each of three splines. The limit counts for one pass,
    // and each spline is a pass of its own, so the total may go beyond it.
    for (const Case c : {Case{QN_Distribution::Even, 5}, Case{QN_Distribution::PerSegment, 5},
                         Case{QN_Distribution::Even, kMaxClonesPerPass}}) {
        SCOPED_TRACE(c.distribution * 100000 + c.repeat);
        // Both planners get the same settings from here, so the shape and the spline by spline
        // switch are all that differ between them.
        auto set = [&](QN_RowSettings& st) {
            st.Distribution = c.distribution;
            st.Filling = QN_Filling::ByRepeat;
            st.RepeatX = c.repeat;
        };
        Planner p(shape, Mesh());
        set(p.settings);
        p.settings.ProcessSplinesSeparately = 1;
        p.Build();
        int perSpline[3] = {0, 0, 0};
        // The clamp keeps a bad index inside the array; such a copy then shows up as a wrong
        // count.
        for (const QN_Knot& k : p.Placements()) ++perSpline[std::clamp(k.SplineIndex, 0, 2)];
        // One spline planned alone gives the count of each.
        Planner alone(fixtures::ShapeOf({XLine({0, 10})}), Mesh());
        set(alone.settings);
        alone.Build();
        for (int s = 0; s < 3; ++s) EXPECT_EQ(perSpline[s], alone.Placements().Count()) << s;
        EXPECT_LE(alone.Placements().Count(), kMaxClonesPerPass);
        EXPECT_EQ(alone.Placements().Count(), c.repeat);
    }
}

// A selection table without an entry for a spline selects nothing on it
// (not the first spline's selection).
TEST(PlannerPerSpline, MissingSelectionEntrySelectsNothing) {
    Tab<BitArray> sel;
    BitArray b;
    // Two knots with three bits each, for the first spline. The table has this one entry although
    // the shape has two splines.
    b.SetSize(6);
    b.Set(1);  // knot 0 of spline 0
    sel.AppendCopy(b);
    Planner p(TwoOpenLines());
    p.settings.ProcessSplinesSeparately = 1;
    p.settings.Distribution = QN_Distribution::AtKnots;
    p.settings.DistributionType = QN_DistributionType::NamedSelection;
    p.settings.SelSetSelections = &sel;
    p.Build();
    // Using the first entry again for the second spline would give two copies.
    ASSERT_EQ(p.Placements().Count(), 1);
    EXPECT_EQ(p.Placements()[0].SplineIndex, 0);
}

// ------------------------------------------------------------------ offsets

// A negative "OffsetStart" or "OffsetEnd" keeps the path's end: the same
// copies as with 0, never none.
TEST(PlannerOffsets, NegativeOffsetsKeepTheRange) {
    struct Mode {
        const char* name;
        BezierShape shape;
        int distribution, filling;
        float distance;
        int want;
    };
    // A wanted count of 0 means that no number is fixed for the mode: the result must then just be
    // non-empty and equal to the one without offsets. The others follow from the lengths: 40 / 2.5
    // = 16 on the loop, 10 / 2 + 1 = 6 on the open line, and four corners.
    const std::vector<Mode> modes = {
        {"per segment, closed", SquareShape(), QN_Distribution::PerSegment, QN_Filling::ByDistance, 2.5f, 16},
        {"per segment, open", OpenTen(), QN_Distribution::PerSegment, QN_Filling::ByDistance, 1.0f, 0},
        {"evenly, open", OpenTen(), QN_Distribution::Even, QN_Filling::ByDistance, 2.0f, 6},
        {"at knots, closed", SquareShape(), QN_Distribution::AtKnots, QN_Filling::ByDistance, 0.0f, 4},
    };
    // The pair without offsets must stay first, because its result becomes the reference for the
    // rest. -100 is far longer than either path.
    const float offsets[][2] = {{0, 0}, {-3, 0}, {-100, 0}, {0, -2}, {-1, -1}};
    for (const Mode& m : modes) {
        std::vector<float> reference;
        for (const auto& o : offsets) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(o[0]) + " " + std::to_string(o[1]));
            Planner p(m.shape);
            p.settings.Distribution = m.distribution;
            p.settings.Filling = m.filling;
            p.settings.Distance = m.distance;
            p.settings.CutType = QN_CutType::Trimmed;
            p.settings.OffsetStart = o[0];
            p.settings.OffsetEnd = o[1];
            p.Build();
            const std::vector<float> got = p.Positions();
            if (m.want > 0) {
                EXPECT_EQ((int)got.size(), m.want);
            }
            EXPECT_FALSE(got.empty());
            EXPECT_EQ(p.pieces.Count(), (int)got.size());
            if (reference.empty())
                reference = got;
            else
                ExpectPositions(got, reference);
        }
    }
}

TEST(PlannerOffsets, NegativeStartOffsetLeavesTheRangeStartAtThePathStart) {
    Rig rig(SquareShape());
    rig->Settings.CutType = QN_CutType::Trimmed;
    rig->Settings.OffsetStart = -3;
    // The range is computed before the segments are built, as the expected four sides depend on
    // where it starts and ends.
    rig->ComputePathRange();
    EXPECT_TRUE(rig->RangeStart.Found);
    EXPECT_EQ(rig->RangeStart.PathPos, 0.0f);
    EXPECT_NEAR(rig->RangeEnd.PathPos, 40.0f, 1e-4f);
    rig->BuildSegments(0.0f);
    EXPECT_EQ(rig->Segments.Count(), 4);
}

// ------------------------------------------------------------------ per segment

// A negative "Distance" on a TilesOrEnds row places copies at the segment
// ends only: the fitted length is not added to it, and its size does not
// cut the number of ends that get a copy.
TEST(PlannerPerSegment, NegativeDistanceGivesTheSegmentEnds) {
    // Segments of 60, 30 and 10, so the ends lie at 0, 60, 90 and 100.
    const BezierShape zigzag = fixtures::ShapeOf(
        {fixtures::Polyline({Point3(0, 0, 0), Point3(60, 0, 0), Point3(60, 30, 0), Point3(70, 30, 0)})});
    struct Case {
        const char* name;
        BezierShape shape;
        float distance;
        int fromCentre;
        std::vector<float> want;
    };
    // Adding the fitted length to -0.5 would give a spacing of +0.5 and fill the segments with
    // copies, so that value shows whether the sign is tested first. On the square the end at 40 is
    // the start again and gets no second copy.
    const std::vector<Case> cases = {
        {"square, -5", SquareShape(), -5, 1, {0, 10, 20, 30}},
        {"square, -0.5 with the fitted length 1", SquareShape(), -0.5f, 0, {0, 10, 20, 30}},
        {"open, -0.5", zigzag, -0.5f, 1, {0, 60, 90, 100}},
        {"open, -0.5 with the fitted length 1", zigzag, -0.5f, 0, {0, 60, 90, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planner p(c.shape);
        p.settings.Distribution = QN_Distribution::TilesOrEnds;
        p.settings.Filling = QN_Filling::ByDistance;
        p.settings.Distance = c.distance;
        p.settings.DistanceFromeCenter = c.fromCentre;
        p.settings.FittedLength = 1;
        p.Build();
        std::vector<float> got = p.Positions();
        // Which end is planned first is not part of this check, so the distances are sorted before
        // they are compared.
        std::sort(got.begin(), got.end());
        ExpectPositions(got, c.want);
    }
}

// ------------------------------------------------------------------ build

TEST(PlannerBuild, PathKnotsOnlyWithPlacementsAndTheSameResultTwice) {
    // Returns the planner by pointer so that it stays at one address, since its engine refers to
    // its members.
    auto run = [](int repeat) {
        auto p = std::make_unique<Planner>(SquareShape());
        p->settings.Distribution = QN_Distribution::Even;
        p->settings.Filling = QN_Filling::ByRepeat;
        p->settings.RepeatX = repeat;
        p->settings.Offset.z = 2;
        p->Build();
        return p;
    };
    auto none = run(0);
    EXPECT_EQ(none->engine->PathKnots.Count(), 0);
    EXPECT_EQ(none->pieces.Count(), 0);

    // Two separate engines with equal settings, so state carried over from one build to the next
    // can't hide a difference.
    auto a = run(7), b = run(7);
    EXPECT_GT(a->engine->PathKnots.Count(), 0);
    ASSERT_EQ(a->pieces.Count(), 7);
    ASSERT_EQ(b->pieces.Count(), 7);
    EXPECT_EQ(a->engine->WorkMesh.getNumVerts(), 0);
    for (int i = 0; i < 7; ++i) {
        const QN_Knot& k = a->Placements()[i];
        EXPECT_TRUE(k.Selected);
        // The copy's pivot (vertex 0) sits on the path, raised by "OffsetZ".
        EXPECT_LT(Dist(a->pieces[i].verts[0], k.Knot.Knot() + Point3(0, 0, 2)), 1e-4f);
        // Exact comparison, without a tolerance: equal input must give the very same vertices.
        for (int v = 0; v < 4; ++v) EXPECT_EQ(a->pieces[i].verts[v], b->pieces[i].verts[v]) << i << " " << v;
    }
}

TEST(PlannerBuild, PerSegmentSpacingBudgetIsBounded) {
    Planner p(OpenTen(), Mesh());
    p.settings.Distribution = QN_Distribution::PerSegment;
    p.settings.Filling = QN_Filling::ByDistance;
    p.settings.Distance = 1e-7f;
    p.Build();
    // Reaching the limit must cut the row short, not drop it, and the limit counts for the three
    // segments together.
    EXPECT_GT(p.Placements().Count(), 0);
    EXPECT_LE(p.Placements().Count(), kMaxClonesPerPass);
}

// Broken settings and degenerate paths: a defined, bounded result in every
// mode, with no copy at a non-finite place.
TEST(PlannerBuild, BrokenInputGivesFinitePlacements) {
    const float nan = std::nanf("");
    const std::vector<BezierShape> shapes = {
        SquareShape(),
        fixtures::ShapeOf({fixtures::SingleKnot()}),
        fixtures::ShapeOf({fixtures::EmptySpline(), fixtures::SingleKnot(), XLine({0, 5})}),
        fixtures::ShapeOf({fixtures::Polyline({Point3(1, 1, 1), Point3(1, 1, 1), Point3(1, 1, 1)})}),
    };
    // The 9 is passed as a plain number, as a script could set it.
    const int distributions[] = {QN_Distribution::Even, QN_Distribution::AtKnots, QN_Distribution::PerSegment,
                                 QN_Distribution::TilesOrEnds, 9};
    for (size_t sh = 0; sh < shapes.size(); ++sh)
        for (int d : distributions)
            for (int field = 0; field < 4; ++field) {
                // Each value of "field" breaks something else: 0 the distance, 1 the shift, 2 a
                // huge shift together with the start offset, 3 the count and the fitted length.
                // Even values fill by distance and odd ones by count. With four shapes and five
                // modes that makes 80 builds.
                SCOPED_TRACE(std::to_string(sh) + " " + std::to_string(d) + " " + std::to_string(field));
                Planner p(shapes[sh]);
                p.settings.Distribution = d;
                p.settings.DistributionType = QN_DistributionType::AllKnots;
                p.settings.Filling = field % 2 ? QN_Filling::ByRepeat : QN_Filling::ByDistance;
                p.settings.RepeatX = field == 3 ? -7 : 3;
                p.settings.Distance = field == 0 ? nan : 1.0f;
                p.settings.Offset.x = field == 1 ? nan : (field == 2 ? 1e30f : 0.0f);
                p.settings.CutType = QN_CutType::Trimmed;
                p.settings.OffsetStart = field == 2 ? nan : 0.0f;
                p.settings.FittedLength = field == 3 ? nan : 0.0f;
                // The fitted length counts only when this is 0, so the case with the broken one
                // switches it on.
                p.settings.DistanceFromeCenter = field == 3 ? 0 : 1;
                p.Build();
                EXPECT_LE(p.Placements().Count(), kMaxClonesPerPass);
                for (int i = 0; i < p.pieces.Count(); ++i)
                    for (int v = 0; v < p.pieces[i].getNumVerts(); ++v) {
                        // The vertices are checked and not the placements, because a broken
                        // position or rotation would reach them either way. A case that makes no
                        // copy passes too.
                        const Point3 q = p.pieces[i].verts[v];
                        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
                    }
            }
}

TEST(PlannerBuild, NoPathPlacesNothing) {
    Mesh src = AxisMesh();
    Tab<Mesh> pieces;
    // Set up by hand, since Planner's Build passes its own path and can't pass a null one.
    QN_CloneMeshToSpline engine(&src);
    engine.OutputPieces = &pieces;
    engine.Settings.Distribution = QN_Distribution::Even;
    engine.Build(nullptr, 0);
    EXPECT_EQ(engine.Placements.Count(), 0);
    EXPECT_EQ(pieces.Count(), 0);
    EXPECT_EQ(engine.WorkMesh.getNumVerts(), 0);
}

}  // namespace
