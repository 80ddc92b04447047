// The refresh of the selected row's controls with the rollouts open, at 100,
// 1,000 and 5,000 rows. Every other row places copies, so the list of rows
// the selected row may be linked to holds them all: the refresh evaluates
// every row's node once and should grow linearly.
// - BM_UpdateRowControls/N: one refresh of the Params rollout from the
//   selected row (the middle one); us_per_row must stay flat with N, and
//   the fitted complexity (BM_UpdateRowControls_BigO) should read O(N).
// - BM_EveryRowNodeEvaluated/N: the floor in the same run, the node of every
//   row read and tested for validity once, nothing else; ratio_to_floor on
//   the refresh is its time per call over this one's.
// peak_rss_mb is the process's peak resident size after the run;
// refresh_peak_growth_kb how far the refreshes raised it above the resident
// size before them (the combo box's items and the candidate list).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "deform_bench_support.h"
#include "dialog_driver.h"
#include "hold.h"
#include "host_core.h"
#include "host_records.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "open_molding_scene.h"
#include "peak_memory.h"
#include "resources/resource.h"
#include "session.h"
#include "triobj.h"
#include "ui/row_control_refresh.h"

namespace {

// An object of `rows` small sources that all place copies evenly, with its
// rollouts open and its middle row selected.
struct RowControlsScene {
    qnhost::Session session;
    qnhost::DialogDriver ui;
    QuarnelMoldingObject* obj = nullptr;

    explicit RowControlsScene(int rows) {
        obj = NewMoldingObject(session);
        AppendRows(obj, MakeNodes(session, rows, L"Source", [](qnhost::Session& s, const std::wstring& name) {
                       TriObject* tri = CreateNewTriObject();
                       tri->GetMesh() = BenchTubeTile(2, 4, 4.0f);
                       return s.CreateNode(tri, name.c_str());
                   }));
        IParamBlock2* pb = obj->ParamBlock;
        for (int r = 0; r < rows; ++r) pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
        obj->SelectedRow = rows / 2;
        OpenInModifyPanel(session, obj);
        qnhost::ClearUIRecords();
        qnhost::ClearHostRecords();
    }
    int Candidates() const { return (int)ui.Read(IDD_PARAMS, IDC_1588).items.size(); }
};

// The floor: the node of every row read and tested for validity once.
int EvaluateEveryRowNode(IParamBlock2* pb, int rows) {
    int valid = 0;
    for (int r = 0; r < rows; ++r) valid += inode_is_valid(pb->GetINode(pb_NodeList, 0, r)) ? 1 : 0;
    return valid;
}

using Clock = std::chrono::steady_clock;

double MicrosecondsPerCall(Clock::duration total, int64_t calls) {
    return calls > 0 ? std::chrono::duration<double, std::micro>(total).count() / (double)calls : 0.0;
}

void Report(benchmark::State& state, int rows, double usPerCall) {
    state.SetItemsProcessed((int64_t)state.iterations() * rows);
    state.SetComplexityN(rows);
    state.counters["us_per_row"] = usPerCall / rows;
    state.counters["peak_rss_mb"] = (double)PeakRss() / (1024.0 * 1024.0);
}

void BM_EveryRowNodeEvaluated(benchmark::State& state) {
    const int rows = (int)state.range(0);
    RowControlsScene s(rows);
    IParamBlock2* pb = s.obj->ParamBlock;
    int valid = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        valid = EvaluateEveryRowNode(pb, rows);
        benchmark::DoNotOptimize(valid);
    }
    const double us = MicrosecondsPerCall(Clock::now() - start, state.iterations());
    if (valid != rows) state.SkipWithError("a source node is not valid");
    Report(state, rows, us);
}

void BM_UpdateRowControls(benchmark::State& state) {
    const int rows = (int)state.range(0);
    RowControlsScene s(rows);
    HWND params = s.obj->ParamsWnd;
    if (!params) {
        state.SkipWithError("the Params rollout did not open");
        return;
    }
    ResetPeakRss();
    const size_t before = CurrentRss();
    const auto start = Clock::now();
    for (auto _ : state) UpdateRowControls(params, s.obj, 0);
    const double us = MicrosecondsPerCall(Clock::now() - start, state.iterations());
    const size_t peak = PeakRss();
    state.counters["refresh_peak_growth_kb"] = peak > before ? (double)(peak - before) / 1024.0 : 0.0;
    if (s.Candidates() != rows) state.SkipWithError("the link list does not hold every other row and none");

    // The floor in the same scene and run, timed over as many calls.
    const int64_t floorCalls = std::max<int64_t>(state.iterations(), 10);
    int valid = 0;
    const auto floorStart = Clock::now();
    for (int64_t i = 0; i < floorCalls; ++i) {
        valid = EvaluateEveryRowNode(s.obj->ParamBlock, rows);
        benchmark::DoNotOptimize(valid);
    }
    const double floorUs = MicrosecondsPerCall(Clock::now() - floorStart, floorCalls);
    state.counters["ratio_to_floor"] = floorUs > 0.0 ? us / floorUs : 0.0;
    Report(state, rows, us);
}

}  // namespace

BENCHMARK(BM_EveryRowNodeEvaluated)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_UpdateRowControls)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();
