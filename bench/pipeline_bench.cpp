// The build pipeline against the engines it drives, in one run: an object
// with 8 rows (4 deform strips, 4 rows of clone copies) of about the same
// output size each, built at viewport and at full quality with every row
// dirty. Counters per build (milliseconds): the whole build, the engines,
// and the pipeline's own stages; pipeline_share is everything but the
// engines as a share of the whole build. The merge is set against a plain
// copy of the merged mesh's bytes into a fresh buffer and into a warm one,
// timed in the same iteration. The argument scales the output per row
// (1 = about 125,000 vertices, 4 = about 500,000), to show how cost grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "build/pipeline_timings.h"
#include "host_faults.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "session.h"
#include "splshape.h"
#include "triobj.h"

#include "deform_bench_support.h"
#include "frame_path_molding.h"
#include "mesh_bytes.h"
#include "peak_memory.h"

namespace {

struct Scene {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;

    // scale 1: deform rows of a 42-ring, 1,008-vertex tube tile 20 long
    // (about 145,000 viewport vertices along the 3,200 of path), clone rows
    // of 125 copies of the same tube 4 long.
    explicit Scene(int scale) {
        obj = NewMoldingOnFramePath(session);
        IParamBlock2* pb = obj->ParamBlock;
        for (int r = 0; r < 8; ++r) {
            const bool deform = r % 2 == 0;
            AppendMeshRow(session, obj, BenchTubeTile(42, 24, deform ? 20.0f / (float)scale : 4.0f));
            if (deform) {
                pb->SetValue(pb_Distribution, 0, QN_Distribution::Strip, r);
            } else {
                pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
                pb->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, r);
                pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 125 * scale, r);
            }
        }
    }
    void DirtyAll() {
        obj->RowsDirty = 1;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 1;
    }
};

void Counters(benchmark::State& state, const QN_PipelineTimings& t, const Mesh& out, double copyFresh, double copyWarm) {
    const double n = (double)state.iterations() * 1e6;
    const double total = (double)t.Total / n, engine = (double)t.Engine / n;
    state.counters["total_ms"] = total;
    state.counters["engine_ms"] = engine;
    state.counters["prepare_ms"] = (double)t.Prepare / n;
    state.counters["measure_ms"] = (double)t.Measure / n;
    state.counters["layout_ms"] = (double)t.Layout / n;
    state.counters["gather_ms"] = (double)t.Gather / n;
    state.counters["merge_ms"] = (double)t.Merge / n;
    state.counters["release_ms"] = (double)t.Release / n;
    state.counters["other_ms"] =
        total - engine - (double)(t.Prepare + t.Measure + t.Layout + t.Gather + t.Merge + t.Release) / n;
    state.counters["pipeline_share"] = total > 0 ? (total - engine) / total : 0;
    state.counters["merge_per_fresh_copy"] = copyFresh > 0 ? ((double)t.Merge / n) / copyFresh : 0;
    state.counters["merge_per_warm_copy"] = copyWarm > 0 ? ((double)t.Merge / n) / copyWarm : 0;
    state.counters["output_vertices"] = (double)out.numVerts;
    state.counters["peak_MB"] = (double)PeakRss() / (1024.0 * 1024.0);
}

// Milliseconds of a memcpy of `bytes` into a fresh buffer and into a warm
// one (the source warm in both).
void TimeCopies(size_t bytes, std::vector<char>& from, std::vector<char>& warm, double& fresh, double& hot) {
    using clock = std::chrono::steady_clock;
    if (from.size() < bytes) from.assign(bytes, 1);
    if (warm.size() < bytes) warm.assign(bytes, 0);
    auto t0 = clock::now();
    {
        std::unique_ptr<char[]> to(new char[bytes]);
        std::memcpy(to.get(), from.data(), bytes);
        benchmark::DoNotOptimize(to.get());
    }
    auto t1 = clock::now();
    std::memcpy(warm.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    auto t2 = clock::now();
    fresh += std::chrono::duration<double, std::milli>(t1 - t0).count();
    hot += std::chrono::duration<double, std::milli>(t2 - t1).count();
}

void BM_PipelineBuild(benchmark::State& state, bool fullQuality) {
    qnhost::ForceProcessorCoreCount(8);
    ResetPeakRss();
    Scene sc((int)state.range(0));
    QN_PipelineTimings t;
    sc.obj->PipelineTimings = &t;
    sc.DirtyAll();
    sc.obj->BuildMesh(0, -1, fullQuality);  // warm-up: rows collected, heap warm
    t = QN_PipelineTimings();
    std::vector<char> from, warm;
    double fresh = 0, hot = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sc.DirtyAll();
        state.ResumeTiming();
        sc.obj->BuildMesh(0, -1, fullQuality);
        state.PauseTiming();
        TimeCopies(MeshBytes(fullQuality ? sc.obj->FullQualityMesh : sc.obj->ViewportMesh), from, warm, fresh, hot);
        state.ResumeTiming();
    }
    const double n = (double)state.iterations();
    Counters(state, t, fullQuality ? sc.obj->FullQualityMesh : sc.obj->ViewportMesh, fresh / n, hot / n);
    sc.obj->PipelineTimings = nullptr;
    qnhost::ResetFaults();
}

void BM_PipelineViewport(benchmark::State& state) { BM_PipelineBuild(state, false); }
void BM_PipelineFullQuality(benchmark::State& state) { BM_PipelineBuild(state, true); }

BENCHMARK(BM_PipelineViewport)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PipelineFullQuality)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
