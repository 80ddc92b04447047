// The clone planner through Build, with an empty source so that no copy is
// made: the time of planning alone (passes, walks, the path knots), by mode
// and size, to read against BM_CloneAll (the copies themselves) in the same
// run. Sizes: copies 1,000 and 10,000 on zigzags of 100 and 1,000 corner
// segments; spline by spline over 100 splines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "clone/clone_mesh_to_spline.h"
#include "deform/spline_path.h"
#include "object/row_modes.h"
#include "support/spline_fixtures.h"

namespace {

Spline3D Zigzag(int segments, float y0) {
    std::vector<Point3> pts;
    for (int i = 0; i <= segments; ++i) pts.push_back(Point3((float)i * 10.0f, y0 + ((i % 2) ? 5.0f : 0.0f), 0.0f));
    return fixtures::Polyline(pts);
}

// args: mode (0 even, 1 at knots, 2 per segment by count, 3 per segment by
// spacing), copies, segments.
void BM_PlannerBuild(benchmark::State& state) {
    const int mode = (int)state.range(0), copies = (int)state.range(1), segments = (int)state.range(2);
    QN_SplinePath path;
    path.WorkShape = fixtures::ShapeOf({Zigzag(segments, 0.0f)});
    const float length = path.WorkShape.GetLengthOfCurve();
    Mesh empty;
    size_t placed = 0;
    for (auto _ : state) {
        QN_CloneMeshToSpline engine(&empty);
        QN_RowSettings& s = engine.Settings;
        s.DistanceFromeCenter = 1;
        s.DistributionType = QN_DistributionType::AllKnots;
        s.RepeatX = copies;
        s.Filling = QN_Filling::ByRepeat;
        switch (mode) {
        case 0: s.Distribution = QN_Distribution::Even; break;
        case 1: s.Distribution = QN_Distribution::AtKnots; break;
        case 2: s.Distribution = QN_Distribution::PerSegment; break;
        default:
            s.Distribution = QN_Distribution::PerSegment;
            s.Filling = QN_Filling::ByDistance;
            s.Distance = length / (float)copies;
            break;
        }
        engine.Build(&path, copies);
        placed = (size_t)engine.Placements.Count();
        benchmark::DoNotOptimize(engine.Placements.Data());
    }
    state.counters["placements"] = (double)placed;
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)placed);
}
BENCHMARK(BM_PlannerBuild)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000}, {100, 1000}})
    ->Unit(benchmark::kMillisecond);

// Spline by spline: 100 zigzags of 10 segments, 100 copies each.
void BM_PlannerPerSpline(benchmark::State& state) {
    QN_SplinePath path;
    for (int s = 0; s < 100; ++s) path.WorkShape.AddSpline(new Spline3D(Zigzag(10, 20.0f * (float)s)));
    path.WorkShape.UpdateSels();
    Mesh empty;
    size_t placed = 0;
    for (auto _ : state) {
        QN_CloneMeshToSpline engine(&empty);
        engine.Settings.DistanceFromeCenter = 1;
        engine.Settings.ProcessSplinesSeparately = 1;
        engine.Settings.Distribution = QN_Distribution::Even;
        engine.Settings.Filling = QN_Filling::ByRepeat;
        engine.Settings.RepeatX = 100;
        engine.Build(&path, 100);
        placed = (size_t)engine.Placements.Count();
        benchmark::DoNotOptimize(engine.Placements.Data());
    }
    state.counters["placements"] = (double)placed;
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)placed);
}
BENCHMARK(BM_PlannerPerSpline)->Unit(benchmark::kMillisecond);

}  // namespace
