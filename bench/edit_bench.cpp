// Edits of the molding object, each against its own reference in the same
// run:
// - BM_AnimatedDistanceFrames: an 8-row object whose row 3 has an animated
//   "Distance", 100 frames at full quality (the time check, then the build);
//   ratio_to_one_row is its time over 100 builds of that row alone in an
//   object of one row. Only the animated row may rebuild, so the ratio
//   shows what the other seven rows still cost per frame (the time check
//   and the merge of the unchanged rows).
// - BM_CheckTimeChangesIdle: the time check on an object of N rows with
//   nothing changed, against one row's viewport build (ratio_to_row_build).
// - BM_AppendRowsOneUndoStep: N rows added one at a time inside one undo
//   step, then undone and redone; us_per_row must stay flat as N grows.
// peak_rss_mb is the process's peak resident size after the run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <vector>

#include "animtbl.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "session.h"
#include "splshape.h"
#include "triobj.h"

#include "deform_bench_support.h"
#include "frame_path_molding.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_maxrss / 1024.0;
}

// An object of `rows` clone rows along the frame, each copying a tube tile
// evenly "Distance" apart; row `animated` (if any) has its "Distance" keyed
// from 40 to 20 over 100 frames.
// The process has one scene: objects share the session's scene.
struct EditScene {
    qnhost::Session& session;
    QuarnelMoldingObject* obj = nullptr;

    EditScene(qnhost::Session& s, int rows, int animated) : session(s) {
        obj = NewMoldingOnFramePath(session);
        IParamBlock2* pb = obj->ParamBlock;
        for (int r = 0; r < rows; ++r) {
            AppendMeshRow(session, obj, BenchTubeTile(16, 8, 4.0f));
            pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
            pb->SetValue(pb_Filling, 0, QN_Filling::ByDistance, r);
            pb->SetValue(QN_ROW_TAB(pb_Distance), 0, 40.0f, r);
            pb->SetValue(QN_ROW_TAB(pb_OffsetY), 0, 10.0f * (float)r, r);
        }
        if (animated >= 0) {
            AnimateOn();
            pb->SetValue(QN_ROW_TAB(pb_Distance), 0, 40.0f, animated);
            pb->SetValue(QN_ROW_TAB(pb_Distance), 100 * 160, 20.0f, animated);
            AnimateOff();
        }
        obj->RowsDirty = 1;
        obj->BuildMesh(0, -1, true);
    }
    // One rendered frame: the render build's time check, then the build.
    void Frame(TimeValue t) {
        session.SetTime(t);
        obj->CheckTimeChanges(t, &obj->RenderCheckTime, true, false);
        obj->BuildMesh(t, -1, true);
    }
};

constexpr int kFrames = 100;

void BM_AnimatedDistanceFrames(benchmark::State& state) {
    qnhost::Session session;
    EditScene eight(session, 8, 3);
    EditScene one(session, 1, 0);
    double eightMs = 0, oneMs = 0;
    int frames = 0;
    for (auto _ : state) {
        for (int f = 1; f <= kFrames; ++f) {
            const TimeValue t = f * 160;
            auto a = Clock::now();
            eight.Frame(t);
            auto b = Clock::now();
            one.Frame(t);
            auto c = Clock::now();
            eightMs += Ms(b - a);
            oneMs += Ms(c - b);
        }
        frames += kFrames;
        // Back to the start without a build, so every iteration runs the same frames.
        eight.Frame(0);
        one.Frame(0);
    }
    state.counters["ms_per_frame_8_rows"] = eightMs / frames;
    state.counters["ms_per_frame_1_row"] = oneMs / frames;
    state.counters["ratio_to_one_row"] = eightMs / oneMs;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_AnimatedDistanceFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CheckTimeChangesIdle(benchmark::State& state) {
    const int rows = (int)state.range(0);
    qnhost::Session session;
    EditScene s(session, rows, -1);
    s.obj->BuildMesh(0, -1, false);
    // One row's viewport build, the reference.
    double buildMs = 0;
    for (int k = 0; k < 5; ++k) {
        s.obj->RowTable[0].Dirty = 1;
        s.obj->RowsDirty = 1;
        auto a = Clock::now();
        s.obj->BuildMesh(0, -1, false);
        buildMs += Ms(Clock::now() - a) / 5;
    }
    double checkMs = 0;
    long n = 0;
    TimeValue t = 0;
    for (auto _ : state) {
        t = t == 0 ? 160 : 0;
        auto a = Clock::now();
        s.obj->CheckTimeChanges(t, &s.obj->ViewportCheckTime, false, false);
        checkMs += Ms(Clock::now() - a);
        ++n;
    }
    state.counters["check_ms"] = checkMs / (double)n;
    state.counters["row_build_ms"] = buildMs;
    state.counters["ratio_to_row_build"] = (checkMs / (double)n) / buildMs;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_CheckTimeChangesIdle)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AppendRowsOneUndoStep(benchmark::State& state) {
    const int rows = (int)state.range(0);
    double us = 0;
    long runs = 0;
    for (auto _ : state) {
        qnhost::Session session;
        auto* obj = new QuarnelMoldingObject();
        session.CreateNode(obj, L"Molding");
        obj->SetUpdateState(true, false);
        std::vector<INode*> nodes;
        for (int r = 0; r < rows; ++r) {
            TriObject* tri = CreateNewTriObject();
            tri->GetMesh() = BenchTubeTile(8, 4, 4.0f);
            nodes.push_back(session.CreateNode(tri));
        }
        auto a = Clock::now();
        theHold.Begin();
        for (INode* node : nodes) obj->ParamBlock->Append(pb_NodeList, 1, &node);
        theHold.Accept(L"Add sources");
        session.Undo();
        session.Redo();
        obj->EvaluateParameters(0, 0);
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - a).count();
        us += elapsed;
        ++runs;
        benchmark::DoNotOptimize(obj->RowTable.Count());
        state.SetIterationTime(elapsed / 1e6);
    }
    state.counters["us_per_row"] = us / (double)runs / rows;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_AppendRowsOneUndoStep)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
