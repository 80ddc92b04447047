// Fitted tiles against the continuous strip on the same path, in the same
// run: a stair path of 100 and 1,000 runs of 40 (right-angle corners), a
// tube tile of 10 (320 faces), viewport quality, 8 forced cores. Both give
// about four tiles a run, so compare real_time at the same output size
// (out_MB, within 10%); peak_MB is the resident peak of one build above
// what was resident before it; the growth from 100 to 1,000 runs shows how
// the cost scales with the runs.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "host_faults.h"
#include "support/spline_fixtures.h"

#include "deform_bench_support.h"
#include "mesh_bytes.h"
#include "peak_memory.h"

namespace {

constexpr float kRun = 40.0f;

BezierShape StairPath(int runs) {
    std::vector<Point3> pts;
    Point3 p(0, 0, 0);
    pts.push_back(p);
    for (int i = 0; i < runs; ++i) {
        p += i % 2 ? Point3(0, kRun, 0) : Point3(kRun, 0, 0);
        pts.push_back(p);
    }
    return fixtures::ShapeOf({fixtures::Polyline(pts)});
}

// Arguments: fitted (1) or strip (0), runs.
void BM_FittedTilesAgainstStrip(benchmark::State& state) {
    qnhost::ForceProcessorCoreCount(8);
    const bool fitted = state.range(0) != 0;
    BenchRow row(StairPath((int)state.range(1)), BenchTubeTile(11, 16, 10.0f), false);
    if (fitted) {
        // Counted tiles (model version 0), no gaps.
        row.settings.Distribution = 4;
        row.settings.FittedTiles = 1;
        row.settings.ModelVersion = 0;
        row.path.Build(0, &row.shape, row.settings);
    }
    row.settings.Weld = 0;
    size_t bytes = 0, peak = 0;
    long long pieces = 0;
    for (auto _ : state) {
        Tab<Mesh> out;
        state.PauseTiming();
        const size_t before = CurrentRss();
        ResetPeakRss();
        state.ResumeTiming();
        row.Build(&out, nullptr);
        state.PauseTiming();
        peak = std::max(peak, PeakRss() - std::min(PeakRss(), before));
        bytes = 0;
        for (int i = 0; i < out.Count(); ++i) bytes += MeshBytes(out[i]);
        pieces = out.Count();
        out.ZeroCount();
        state.ResumeTiming();
    }
    state.counters["out_MB"] = (double)bytes / 1e6;
    state.counters["pieces"] = (double)pieces;
    state.counters["peak_MB"] = (double)peak / 1e6;
    qnhost::ForceProcessorCoreCount(0);
}

BENCHMARK(BM_FittedTilesAgainstStrip)
    ->ArgsProduct({{0, 1}, {100, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
