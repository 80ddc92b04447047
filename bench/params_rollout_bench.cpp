// The Params rollout's row combo boxes and selection-set list, driven
// through the headless dialog host as a user drives them.
// - BM_DistributionChoice/N: the selected row of an N-row object switched
//   between "Distribution" 1 and 3 in its combo box: the write, the walk of
//   the linked rows, the redraw request and the row refresh it ends with.
// - BM_RowRefresh/N: the row refresh alone, on the same scene; the ratio of
//   the two shows what a choice costs beyond the refresh it runs.
// - BM_SelectionSetList/N: the selection-set combo box refilled from a path
//   with N named selection sets.
// peak_rss_mb is the process's peak resident size after the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "hold.h"
#include "host_records.h"
#include "object/rollup_dlg_procs.h"
#include "open_molding_scene.h"
#include "peak_memory.h"
#include "resources/resource.h"
#include "splshape.h"

namespace {

// A path of one open line with `sets` named vertex selection sets.
SplineShape* PathWithSets(int sets) {
    auto* shape = new SplineShape;
    BezierShape& b = shape->shape;
    auto* sp = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
    for (int i = 0; i < 4; ++i) {
        const Point3 p((float)i * 10.0f, 0.0f, 0.0f);
        sp->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, p, p, p));
    }
    sp->ComputeBezPoints();
    b.AddSpline(sp);
    b.UpdateSels();
    for (int i = 0; i < sets; ++i) {
        ShapeVSel sel;
        sel.SetSize(b);
        sel[0].Set(3 * (i % 4) + 1);
        b.vselSet.AppendSet(sel, i, MSTR((L"Set " + std::to_wstring(i)).c_str()));
    }
    return shape;
}

// An object of `rows` box sources on a path, its rollouts open.
struct ParamsBenchScene {
    qnhost::Session session;
    qnhost::DialogDriver ui;
    QuarnelMoldingObject* obj = nullptr;

    ParamsBenchScene(int rows, int sets) {
        qnhost::ClearHostRecords();
        obj = NewMoldingObject(session);
        AppendRows(obj, MakeNodes(session, rows, L"S", MakeTriangleNode));
        obj->ParamBlock->SetValue(pb_AutoUpdate, 0, 0);  // the choice's cost, not a rebuild's
        obj->ParamBlock->SetValue(pb_Surface, 0, session.CreateNode(PathWithSets(sets), L"Path"));
        obj->SelectedRow = rows / 2;
        OpenInModifyPanel(session, obj);
    }
};

void Report(benchmark::State& state, int n) {
    state.SetItemsProcessed((int64_t)state.iterations() * n);
    state.counters["peak_rss_mb"] = (double)PeakRss() / (1024.0 * 1024.0);
}

void BM_DistributionChoice(benchmark::State& state) {
    const int rows = (int)state.range(0);
    ParamsBenchScene s(rows, 1);
    if (!s.ui.Dialog(IDD_PARAMS)) {
        state.SkipWithError("the Params rollout did not open");
        return;
    }
    int next = 3;
    for (auto _ : state) {
        s.ui.ChooseComboItem(IDD_PARAMS, IDC_1042, next);
        next = next == 3 ? 1 : 3;
        state.PauseTiming();
        HostCore::Get().ClearRedraws();
        state.ResumeTiming();
    }
    if (s.obj->ParamBlock->GetInt(pb_Distribution, 0, s.obj->SelectedRow) != (next == 3 ? 1 : 3))
        state.SkipWithError("the choice was not written");
    Report(state, rows);
}
BENCHMARK(BM_DistributionChoice)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RowRefresh(benchmark::State& state) {
    const int rows = (int)state.range(0);
    ParamsBenchScene s(rows, 1);
    QN_RollupDlgProc* proc = GetRollupDlgProc(QN_ROLLOUT_PARAMS);
    for (auto _ : state) proc->UpdateRowControls(s.obj->ParamsWnd, 0);
    Report(state, rows);
}
BENCHMARK(BM_RowRefresh)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SelectionSetList(benchmark::State& state) {
    const int sets = (int)state.range(0);
    ParamsBenchScene s(2, sets);
    for (auto _ : state) s.obj->FillSelectionSetCombo();
    if ((int)s.ui.Read(IDD_PARAMS, IDC_1596).items.size() != sets) state.SkipWithError("the sets were not listed");
    Report(state, sets);
}
BENCHMARK(BM_SelectionSetList)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
