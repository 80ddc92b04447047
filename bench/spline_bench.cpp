// Spline evaluation and path-knot lists. Read the ratios in one run:
// - InterpBezier3D normalised against simple (the cost of the arc-length
//   lookup), points per second;
// - InterpCurve3D normalised on 100 against 10000 segments (the whole-spline
//   lookup is a binary search: the per-point cost should barely grow);
// - building a spline knot by knot, and BuildPathKnots, at 1000 and 10000
//   knots (both should grow linearly: equal items per second).
#include <benchmark/benchmark.h>
#include <cmath>
#include "build/path_knots.h"
#include "shape.h"
#include "support/spline_fixtures.h"

namespace {

// An open wave of automatic knots (curved segments).
Spline3D Wave(int segments) {
    std::vector<Point3> pts;
    for (int i = 0; i <= segments; ++i) pts.emplace_back(10.0f * i, (i & 1) ? 5.0f : -5.0f, 0.3f * i);
    return fixtures::Polyline(pts, false, KTYPE_AUTO);
}

// A closed zigzag polyline of n corner knots.
Spline3D Zigzag(int n) {
    std::vector<Point3> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(std::cos(6.2831853f * i / n) * n, std::sin(6.2831853f * i / n) * n + ((i & 1) ? 3.0f : 0.0f), 0.0f);
    return fixtures::Polyline(pts, true);
}

void InterpSegments(benchmark::State& state, int ptype) {
    const Spline3D s = Wave(100);
    const int points = 100000;
    float sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            Point3 p = s.InterpBezier3D(i % 100, (float)(i % 997) / 996.0f, ptype);
            sink += p.x;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
void BM_InterpBezier3D_Simple(benchmark::State& state) { InterpSegments(state, SPLINE_INTERP_SIMPLE); }
void BM_InterpBezier3D_Normalized(benchmark::State& state) { InterpSegments(state, SPLINE_INTERP_NORMALIZED); }
BENCHMARK(BM_InterpBezier3D_Simple);
BENCHMARK(BM_InterpBezier3D_Normalized);

void BM_InterpCurve3D_Normalized(benchmark::State& state) {
    const Spline3D s = Wave((int)state.range(0));
    const int points = 100000;
    float sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) sink += s.InterpCurve3D((float)i / points, SPLINE_INTERP_NORMALIZED).y;
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_InterpCurve3D_Normalized)->Arg(100)->Arg(10000);

void BM_AddKnots(benchmark::State& state) {
    const int n = (int)state.range(0);
    for (auto _ : state) {
        Spline3D s;
        for (int i = 0; i < n; ++i) {
            Point3 p(10.0f * i, (i & 1) ? 5.0f : 0.0f, 0.0f);
            s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, p, p - Point3(3, 1, 0), p + Point3(3, 1, 0)));
        }
        benchmark::DoNotOptimize(s.SplineLength());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddKnots)->Arg(1000)->Arg(10000);

void BM_BuildPathKnots(benchmark::State& state) {
    const int n = (int)state.range(0);
    BezierShape shape = fixtures::ShapeOf({Zigzag(n)});
    QN_RowSettings settings;
    for (auto _ : state) {
        Tab<QN_Knot> out;
        BuildPathKnots(0, &shape, &out, settings, nullptr, 0, false);
        benchmark::DoNotOptimize(out.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildPathKnots)->Arg(1000)->Arg(10000);

}  // namespace
