// The run's evaluation tables against the host's own normalised evaluation,
// and point mapping through them against an independent arc-length
// evaluation.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>

#include "deform/path_record.h"
#include "deform/run_evaluator.h"
#include "layout_support.h"

using namespace layout;

namespace {

// A smooth open path winding and climbing (auto knots), as the deform pass
// meets it on long mouldings.
Spline3D Winding(int segments) {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    for (int i = 0; i <= segments; ++i) {
        float a = (float)i * 0.35f;
        Point3 p(10.0f * (float)i, 15.0f * std::sin(a), 2.0f * std::cos(0.5f * a));
        s.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, p, p, p));
    }
    s.ComputeBezPoints();
    return s;
}

// Bezier knots whose handles sit on their points at one end of a segment (the
// speed vanishes there), a line segment among curves, a zero-length segment
// and a cusp.
Spline3D Awkward() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 5, 0), Point3(6, 5, 0), Point3(14, 5, 2)));
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_LINE, Point3(20, 0, 3), Point3(18, 2, 3), Point3(22, -2, 3)));
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(30, 0, 3), Point3(30, 0, 3), Point3(30, 0, 3)));
    s.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(30, 0, 3), Point3(30, 0, 3), Point3(30, 0, 3)));
    // A cusp: the handles cross over.
    s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(40, 0, 3), Point3(25, 5, 3), Point3(45, 0, 3)));
    return s;
}

Tab<QN_Interval> Ranges(std::initializer_list<QN_Interval> list) {
    Tab<QN_Interval> t;
    for (const QN_Interval& r : list) t.AppendCopy(r);
    return t;
}

// Float rounding of the coordinates, and the two arc-length tables' own
// accuracy (a millionth of a segment's length).
float Tolerance(const Point3& p) { return 2e-6f * (1.0f + p.Length()); }

struct Shape {
    std::string name;
    Spline3D spline;
};

std::vector<Shape> Shapes() {
    return {{"circle", fixtures::Circle(10)},
            {"clockwise circle", fixtures::Circle(7, true)},
            {"winding", Winding(20)},
            {"awkward", Awkward()},
            {"rectangle", fixtures::Rectangle(10, 20)},
            {"coincident knots", fixtures::CoincidentKnots()},
            {"smooth start, closed", fixtures::SmoothStartClosed()}};
}

// The host's normalised point and unit tangent at arc length s.
void Host(const Spline3D& sp, float s, Point3& P, Point3& T) {
    const float v = s / sp.SplineLength();
    P = sp.InterpCurve3D(v, PARAM_NORMALIZED);
    T = sp.TangentCurve3D(v, PARAM_NORMALIZED);
}

TEST(RunEvaluator, AgreesWithTheHostAlongWholeSplines) {
    for (const Shape& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const Spline3D& sp = c.spline;
        ASSERT_GT(sp.Segments(), 0);
        const QN_RunEvaluator ev(sp, Ranges({{0, sp.Segments() - 1, 0, 0}}));
        ASSERT_TRUE(ev.Matches(sp));
        const float L = sp.SplineLength();
        std::vector<float> lengths;
        for (int i = 0; i <= 3000; ++i) lengths.push_back(L * (-0.1f + 1.2f * (float)i / 3000.0f));
        for (int g = 0; g <= sp.Segments(); ++g) lengths.push_back(sp.SegmentStart(g));
        int answered = 0, inside = 0;
        for (float s : lengths) {
            Point3 P, T;
            const bool ok = ev.AtLength(sp, s, P, T);
            const bool within = s >= 0.0f && s < L;
            if (within || sp.Closed()) {
                // Every arc length on the spline is answered (a closed
                // spline wraps), so the host is asked only for pieces.
                EXPECT_TRUE(ok) << "s " << s;
                ++inside;
            }
            if (!ok) continue;
            ++answered;
            Point3 hp, ht;
            const float w = sp.Closed() ? s - std::floor(s / L) * L : s;
            Host(sp, w, hp, ht);
            ASSERT_LT((P - hp).Length(), Tolerance(hp)) << "s " << s;
            ASSERT_GT(T.Length(), 0.0f) << "s " << s;
            ASSERT_LT((T.Normalize() - ht).Length(), 1e-4f) << "s " << s;
        }
        EXPECT_EQ(answered, inside);
    }
}

TEST(RunEvaluator, AnswersOnlyOnItsOwnSegments) {
    Spline3D sp = Winding(12);
    // Segments 3..5, and 9 (a run passing segments of another run is not
    // assumed: they are left to the host).
    const QN_RunEvaluator ev(sp, Ranges({{3, 5, 0, 0}, {9, 9, 0, 0}, {40, 41, 0, 0}}));
    EXPECT_EQ(ev.SegmentCount(), 4);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> along(0.0f, sp.SplineLength());
    for (int i = 0; i < 2000; ++i) {
        const float s = along(rng);
        int seg = 0;
        while (seg + 1 < sp.Segments() && sp.SegmentStart(seg + 1) <= s) ++seg;
        const bool own = (seg >= 3 && seg <= 5) || seg == 9;
        Point3 P, T;
        ASSERT_EQ(ev.AtLength(sp, s, P, T), own) << "s " << s << " segment " << seg;
        if (!own) continue;
        Point3 hp, ht;
        Host(sp, s, hp, ht);
        ASSERT_LT((P - hp).Length(), Tolerance(hp));
        ASSERT_LT((T.Normalize() - ht).Length(), 1e-4f);
    }
}

TEST(RunEvaluator, SegmentLookupsAgreeWithTheHost) {
    for (const Shape& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const Spline3D& sp = c.spline;
        const QN_RunEvaluator ev(sp, Ranges({{0, sp.Segments() - 1, 0, 0}}));
        for (int g = -1; g <= sp.Segments(); ++g) {
            for (int i = -2; i <= 402; ++i) {
                const float t = (float)i / 400.0f;
                Point3 P, T;
                if (!ev.AtSegment(sp, g, t, P, T)) {
                    // Only segments without length or off the spline.
                    EXPECT_FALSE(sp.SegmentLength(g) > 0.0f) << "segment " << g;
                    continue;
                }
                const Point3 hp = sp.InterpBezier3D(g, t, PARAM_NORMALIZED);
                const Point3 ht = sp.TangentBezier3D(g, t, PARAM_NORMALIZED);
                ASSERT_LT((P - hp).Length(), Tolerance(hp)) << "segment " << g << " t " << t;
                ASSERT_LT((T.Normalize() - ht).Length(), 1e-4f) << "segment " << g << " t " << t;
            }
        }
    }
}

// Point mapping on a long winding path through the tables gives what the
// host's own evaluation gives, to within float rounding: the point at x on
// the curve, the cross-section in the frame there. Thread clones map every
// point exactly as the original.
TEST(RunEvaluator, PointMappingOnALongPathFollowsTheCurve) {
    Spline3D sp = Winding(100);
    ReferenceCurve ref(sp, 200);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-2, 2);
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "upright");
        QN_RowSettings settings = Settings();
        settings.AlignTypeFlat = flat ? 1 : 0;
        QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &sp, settings);
        ASSERT_EQ(rec.DeformerCount, 1);
        const QN_SegmentDeformer& d = rec.Deformers[0];
        const QN_SegmentDeformer clone = QN_SegmentDeformer::CloneForThread(d);
        const int n = 5000;
        for (int i = 0; i <= n; ++i) {
            const Point3 p((float)(ref.Length() * i / n), across(rng), across(rng));
            Point3 q = p, qc = p;
            d.TransformPoint(q);
            clone.TransformPoint(qc);
            ASSERT_EQ(q, qc) << "x " << p.x;
            // The host's own evaluation at x along the run.
            const float v = (p.x + d.StartDistance) / sp.SplineLength();
            const Point3 at = sp.InterpCurve3D(v, PARAM_NORMALIZED);
            ASSERT_LT((at - ref.PointAt(p.x)).Length(), 0.05f) << "x " << p.x;  // the fixture is what it says
            if (p.x < 0.01f * d.RunLength || p.x > 0.99f * d.RunLength) continue;  // chords near the ends
            Point3 y, z;
            FrameAxes(sp.TangentCurve3D(v, PARAM_NORMALIZED), flat, y, z);
            const Point3 want = at + y * p.y + z * p.z;
            ASSERT_LT((q - want).Length(), Tolerance(want)) << "x " << p.x;
        }
    }
}

// A deformer whose spline changed after it was prepared does not map onto
// the old shape: the host answers for the spline as it is.
TEST(RunEvaluator, ChangedSplineIsNotReadFromOldTables) {
    Spline3D sp = Winding(10);
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &sp, Settings());
    ASSERT_EQ(rec.DeformerCount, 1);
    const QN_SegmentDeformer& d = rec.Deformers[0];
    sp.SetKnotPoint(5, sp.GetKnotPoint(5) + Point3(0, 0, 8));
    sp.ComputeBezPoints();
    for (int i = 5; i <= 95; i += 5) {
        const float x = d.RunLength * (float)i / 100.0f;
        Point3 q(x, 0, 0);
        d.TransformPoint(q);
        const Point3 want = sp.InterpCurve3D((x + d.StartDistance) / sp.SplineLength(), PARAM_NORMALIZED);
        ASSERT_LT((q - want).Length(), Tolerance(want)) << "x " << x;
    }
}

}  // namespace
