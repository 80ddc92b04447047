// What timing each row's viewport build (for the adaptive update's wait)
// costs, against the row builds it times, in one run: an object of 16 to
// 1,024 rows of the cheapest kind (a 12-face box, 5 clone copies along the
// frame path), where the two clock readings per row weigh the most. The same
// rebuild of every row is timed with the steady clock the object uses and
// with a clock that reads a constant (what remains of the timing is the
// call); overhead_share is the difference as a share of the steady build,
// and clock_reads_share two direct steady-clock readings against one row
// build. The argument is the row count, to show how cost grows.
#include <benchmark/benchmark.h>

#include <chrono>

#include "build/box_mesh.h"
#include "build/row_build_cost.h"
#include "host_faults.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "session.h"
#include "triobj.h"

#include "frame_path_molding.h"
#include "peak_memory.h"

namespace {

struct Scene {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;
    explicit Scene(int rows) {
        obj = NewMoldingOnFramePath(session);
        IParamBlock2* pb = obj->ParamBlock;
        for (int r = 0; r < rows; ++r) {
            AppendMeshRow(session, obj, qntest::MakeBox(Point3(0, 0, 0), Point3(4, 2, 3)));
            pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
            pb->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, r);
            pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 5, r);
        }
    }
    // Milliseconds of one viewport rebuild of every row.
    double Rebuild() {
        obj->RowsDirty = 1;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 1;
        const auto t0 = std::chrono::steady_clock::now();
        obj->BuildMesh(0, -1, false);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

// Nanoseconds of one steady-clock reading, over many.
double ClockReadNs() {
    constexpr int kReads = 100000;
    long long sink = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) sink += SteadyClockMicroseconds();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(sink);
    return ns / kReads;
}

void BM_RowBuildCostTiming(benchmark::State& state) {
    qnhost::ForceProcessorCoreCount(8);
    ResetPeakRss();
    const int rows = (int)state.range(0);
    Scene sc(rows);
    const QN_BuildCostClock constant = [] { return 0LL; };
    sc.Rebuild();  // warm-up: rows collected, heap warm
    double steady = 0, fixed = 0;
    for (auto _ : state) {
        // Alternated, so that drift falls on both alike.
        sc.obj->BuildCostClock = nullptr;
        steady += sc.Rebuild();
        sc.obj->BuildCostClock = constant;
        fixed += sc.Rebuild();
    }
    const double n = (double)state.iterations();
    const double rowUs = steady / n / rows * 1000.0;
    const double readNs = ClockReadNs();
    state.counters["steady_build_ms"] = steady / n;
    state.counters["constant_clock_build_ms"] = fixed / n;
    state.counters["overhead_share"] = steady > 0 ? (steady - fixed) / steady : 0;
    state.counters["row_build_us"] = rowUs;
    state.counters["clock_read_ns"] = readNs;
    state.counters["clock_reads_share"] = rowUs > 0 ? 2.0 * readNs / (rowUs * 1000.0) : 0;
    state.counters["peak_MB"] = (double)PeakRss() / (1024.0 * 1024.0);
    qnhost::ResetFaults();
}

BENCHMARK(BM_RowBuildCostTiming)->Arg(16)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
