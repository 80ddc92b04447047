// Random paths, settings and knot lists: the layout stays finite and whole.
#include <gtest/gtest.h>
#include <cmath>
#include <random>

#include "build/path_knots.h"
#include "deform/spline_path.h"
#include "layout_support.h"

using namespace layout;

namespace {

// Feeds randomly built splines and settings through the path build and checks what every outcome
// must satisfy, rather than exact values. RandomSpline draws the input, each test builds a path
// from a shape of two such splines, and CheckPath walks the resulting records and their deformers.
// Both tests then finalise the records a second time and check again, so the results must survive
// that repeat. The generators have fixed seeds and run on from one iteration to the next, so
// adding or removing a draw changes every later case.
Spline3D RandomSpline(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(0, 7), type(0, 3), coin(0, 1), repeat(0, 5);
    std::uniform_real_distribution<float> coord(-10, 10), handle(-4, 4);
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    int n = count(rng);
    Point3 prev(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        // Now and then a knot repeats the one before it (a zero-length segment).
        Point3 p = i > 0 && repeat(rng) == 0 ? prev : Point3(coord(rng), coord(rng), coin(rng) ? 0.0f : coord(rng) / 4);
        Point3 h(handle(rng), handle(rng), handle(rng) / 4);
        int t = type(rng);
        s.AddKnot(SplineKnot(t, coin(rng) && coin(rng) ? LTYPE_LINE : LTYPE_CURVE, p, p - h, p + h));
        prev = p;
    }
    s.SetClosed(coin(rng));
    s.ComputeBezPoints();
    return s;
}

// The ASSERT checks leave only this function on failure, so the calling test carries on. With
// knotList set, the checks on unit plane normals, segment coverage and total length are skipped,
// leaving finiteness and the deformer count.
void CheckPath(const QN_SplinePath& path, bool knotList) {
    for (int r = 0; r < path.GetRecordCount(); ++r) {
        const QN_PathRecord* rec = path.GetRecord(r);
        ASSERT_EQ(rec->DeformerCount, (int)rec->Deformers.size());
        // A record without a spline counts as zero segments, which leaves the coverage table
        // empty.
        const int segs = rec->Spline ? rec->Spline->Segments() : 0;
        std::vector<int> covered((size_t)std::max(segs, 0), 0);
        for (const QN_SegmentDeformer& d : rec->Deformers) {
            ASSERT_TRUE(std::isfinite(d.RunLength) && d.RunLength >= 0);
            ASSERT_TRUE(std::isfinite(d.StartDistance) && std::isfinite(d.TrimmedLength));
            ASSERT_TRUE(Finite(d.StartPoint) && Finite(d.EndPoint));
            ASSERT_TRUE(std::isfinite(d.StartRoll) && std::isfinite(d.EndRoll));
            ASSERT_TRUE(std::isfinite(d.GetStartExtension(3)) && std::isfinite(d.GetEndExtension(3)));
            if (!knotList) {
                EXPECT_TRUE(IsUnit(d.StartPlaneNormal));
                EXPECT_TRUE(IsUnit(d.EndPlaneNormal));
                for (int i = 0; i < d.SegmentRanges.Count(); ++i)
                    for (int g = d.SegmentRanges[i].First; g <= d.SegmentRanges[i].Last; ++g) covered[(size_t)g]++;
            }
            // Probes both sides of the run as well as its inside: for a RunLength of 10 the x
            // values are -3, 0, 3, 10 and 13.
            for (float x : {-3.0f, 0.0f, 0.3f * d.RunLength, d.RunLength, d.RunLength + 3}) {
                Point3 p(x, 1, -1);
                d.TransformPoint(p);
                ASSERT_TRUE(Finite(p)) << x;
            }
        }
        if (!knotList && !rec->Deformers.empty()) {
            float total = 0;
            for (int g = 0; g < segs; ++g) {
                EXPECT_LE(covered[(size_t)g], 1);
                // Segments of nearly zero length, which repeated knots produce, may be left out by
                // the deformers, but none may be covered twice.
                if (rec->Spline->SegmentLength(g) > 1e-4f) {
                    EXPECT_EQ(covered[(size_t)g], 1) << "segment " << g;
                }
            }
            for (const QN_SegmentDeformer& d : rec->Deformers) total += d.RunLength;
            // The tolerance is relative with a floor: 0.05 for a spline of length 50, 0.001 for
            // one of length 1 or less.
            EXPECT_NEAR(total, rec->Spline->SplineLength(), 1e-3f * std::max(1.0f, rec->Spline->SplineLength()));
        }
    }
}

TEST(LayoutRobustness, RandomPathsAndSettings) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> pick(0, 2), align(-1, 9), coin(0, 1);
    const float offsets[3] = {-4, 0, 4};
    for (int iter = 0; iter < 300; ++iter) {
        SCOPED_TRACE(iter);
        Spline3D a = RandomSpline(rng), b = RandomSpline(rng);
        BezierShape shape = fixtures::ShapeOf({a, b});
        QN_RowSettings s = Settings(offsets[pick(rng)], offsets[pick(rng)], coin(rng) ? 0.0f : 1.5f, coin(rng) ? 15 : 16);
        s.PivotAlign = align(rng);
        s.AlignTypeFlat = (BYTE)coin(rng);
        QN_SplinePath path;
        path.Build(0, &shape, s);
        // One record per spline is expected even when a spline came out with no knots.
        ASSERT_EQ(path.GetRecordCount(), 2);
        CheckPath(path, false);
        EXPECT_TRUE(std::isfinite(path.GetMaxLength(2)));
        for (int r = 0; r < 2; ++r) {
            QN_PathRecord* rec = path.GetRecord(r);
            rec->Finalize(false);  // as the deform pass does
            CheckPath(path, false);
        }
    }
}

TEST(LayoutRobustness, RandomKnotLists) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> coin(0, 1), many(0, 6);
    std::uniform_real_distribution<float> frac(0, 1);
    for (int iter = 0; iter < 300; ++iter) {
        SCOPED_TRACE(iter);
        Spline3D a = RandomSpline(rng), b = RandomSpline(rng);
        BezierShape shape = fixtures::ShapeOf({a, b});
        Tab<QN_Knot> knots;
        int count = many(rng);
        float base = 0;
        for (int i = 0; i < count; ++i) {
            int spl = coin(rng);
            Spline3D* sp = shape.GetSpline(spl);
            // Without a segment the clamp below would give index -1.
            if (sp->Segments() == 0) continue;
            QN_Knot k;
            k.SplineIndex = spl;
            // With 4 segments, a draw of 0.6 picks segment 2; the clamp keeps a product that
            // rounds up to 4 at segment 3.
            k.SegmentIndex = std::min((int)(frac(rng) * sp->Segments()), sp->Segments() - 1);
            k.SegmentLength = k.ParamLength = sp->SegmentLength(k.SegmentIndex);
            k.SegmentPos = frac(rng) * k.SegmentLength;
            // The running position grows by at least 1 per knot, whichever spline it lies on, so
            // no two knots share a PathPos.
            k.PathPos = base += 1 + frac(rng) * 5;
            k.Selected = (BYTE)(coin(rng) || coin(rng));
            k.CornerKnot = (BYTE)coin(rng);
            EvalPathKnot(&shape, &k, false);
            knots.AppendCopy(k);
        }
        knots.Sort(CompareKnots);
        QN_RowSettings s = Settings(coin(rng) ? 0.0f : 3.0f, 0, coin(rng) ? 0.0f : 2.0f);
        // The settings keep a pointer to this table, which is declared before the path and so
        // outlives it.
        s.GivenKnots = &knots;
        s.DistributionType = coin(rng) ? 4 : 1;
        if (coin(rng)) {
            s.LinkedShape = &shape;
            s.LinkedFittedLength = 3 * frac(rng);
            s.LinkedOffset = Point3(0, coin(rng) ? 0.0f : 1.0f, 0);
        }
        QN_SplinePath path;
        path.Build(0, &shape, s);
        CheckPath(path, true);
        for (int i = 0; i < path.KnotTable.Count(); ++i) {
            const QN_Knot& k = path.KnotTable[i];
            EXPECT_TRUE(std::isfinite(k.PathPos) && std::isfinite(k.SegmentPos));
            EXPECT_TRUE(Finite(k.Knot.Knot()));
        }
        // The deform pass finalises knot-list records again with linking.
        for (int r = 0; r < path.GetRecordCount(); ++r) path.GetRecord(r)->Finalize(false);
        CheckPath(path, true);
    }
}

}  // namespace
