// The path layout's hot paths.
//
// TransformPoint: 1,000,000 tile points mapped onto one run along a
// 100-segment Bezier path on one thread, next to a plain 4x3 matrix transform
// of the same points in the same run. Read the ratio of the items_per_second
// counters (target: mapping costs at most 10 matrix transforms).
//
// Build: the layout of closed polylines of 1,000 and 10,000 corner knots
// (and 100,000 for the trend), without and with a sideways offset. Read the
// ratio of the times against n log n (10 x 1.33 = 13.3).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "deform/spline_path.h"
#include "matrix3.h"
#include "support/spline_fixtures.h"

namespace {

constexpr int kPoints = 1000000;

// A smooth open path of 100 segments winding and climbing.
Spline3D WindingPath() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    for (int i = 0; i <= 100; ++i) {
        float a = (float)i * 0.35f;
        Point3 p(10.0f * (float)i, 15.0f * std::sin(a), 2.0f * std::cos(0.5f * a));
        s.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, p, p, p));
    }
    s.ComputeBezPoints();
    return s;
}

std::vector<Point3> TilePoints(float length) {
    std::vector<Point3> pts((size_t)kPoints);
    for (int i = 0; i < kPoints; ++i) {
        float f = (float)i / (float)kPoints;
        pts[(size_t)i] = Point3(f * length, 0.5f * std::sin(37.0f * f), 0.3f * std::cos(53.0f * f));
    }
    return pts;
}

void BM_TransformPoint(benchmark::State& state) {
    Spline3D s = WindingPath();
    QN_RowSettings settings;
    settings.AlignTypeFlat = (BYTE)state.range(0);
    QN_PathRecord rec = QN_PathRecord::BuildFromKnots(0, &s, settings);
    const QN_SegmentDeformer& d = rec.Deformers[0];
    const std::vector<Point3> src = TilePoints(d.RunLength);
    std::vector<Point3> pts(src.size());
    for (auto _ : state) {
        pts = src;
        for (Point3& p : pts) d.TransformPoint(p);
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPoint)->Arg(1)->Arg(0)->ArgName("flat")->Unit(benchmark::kMillisecond);

void BM_MatrixTransform(benchmark::State& state) {
    Matrix3 m(1);
    m.RotateX(0.3f);
    m.RotateZ(1.1f);
    m.Translate(Point3(5, -2, 7));
    const std::vector<Point3> src = TilePoints(1000.0f);
    std::vector<Point3> pts(src.size());
    for (auto _ : state) {
        pts = src;
        for (Point3& p : pts) p = p * m;
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MatrixTransform)->Unit(benchmark::kMillisecond);

// A closed comb of n corner knots: every knot turns by a right angle.
BezierShape Comb(int n) {
    std::vector<Point3> pts;
    pts.reserve((size_t)n);
    for (int i = 0; (int)pts.size() < n; ++i) {
        float x = (float)(i / 2);
        bool up = (i / 2) % 2 == 0;
        float y0 = up ? 0.0f : 1.0f, y1 = up ? 1.0f : 0.0f;
        pts.push_back(Point3(x, i % 2 == 0 ? y0 : y1, 0.0f));
    }
    return fixtures::ShapeOf({fixtures::Polyline(pts, true)});
}

void BM_BuildClosedPolyline(benchmark::State& state) {
    const int n = (int)state.range(0);
    BezierShape shape = Comb(n);
    QN_RowSettings settings;
    settings.Offset.y = (float)state.range(1) * 0.1f;
    for (auto _ : state) {
        QN_SplinePath path;
        path.Build(0, &shape, settings);
        benchmark::DoNotOptimize(path.GetRecord(0)->DeformerCount);
    }
    state.SetComplexityN(n);
    state.counters["runs"] = (double)n;
}
// Without and with a sideways offset (the outline is built too).
BENCHMARK(BM_BuildClosedPolyline)
    ->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BuildClosedPolyline)
    ->ArgsProduct({{1000, 10000}, {1}})
    ->ArgNames({"", "offsetY"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
