// The Base Params rollout's source-node list and the select-by-name dialog,
// driven through the headless dialog host as a user drives them. Each
// scene (the sources, the object, its open rollouts) is built before the
// timed loop.
// - BM_NodeListSetup/N: the list built from N rows (swatch images, columns,
//   one item per row) into the open rollout's list emptied of its items; us_per_row must stay
//   flat from 1,000 to 5,000 rows (no quadratic
//   set-up); items_per_second counts rows.
// - BM_NodeListSelectionChange/N: a click on another item of an N-row list
//   (the driver deselects the others one by one, as the list does), which
//   selects its row as one undo step and shows it in the list.
// - BM_NodeListPaint/N: one WM_PAINT of the rollout (the selected row's
//   swatches painted onto the list).
// - BM_SelectByName/chosen/rows: `chosen` nodes chosen in the select-by-name
//   dialog (each offered node passes its filter) and appended as sources of
//   an object of `rows` rows in one undo step (undone outside the timing).
//   us per chosen node must stay flat from 500 to 2,500 nodes, and grow only
//   by the rows' one-time share with 2,500 rows already there.
// - BM_ProxyLoad/open/N: the selected row of N loaded into the proxies, with
//   the rollouts closed (open 0) and open (open 1), where every proxy write
//   is also shown in its bound control: the ratio of the two is what the
//   parameter maps add; it must not grow with N.
// peak_rss_mb is the process's peak resident size after the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "dialog_driver.h"
#include "hold.h"
#include "host_core.h"
#include "host_records.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "open_molding_scene.h"
#include "peak_memory.h"
#include "resources/resource.h"
#include "session.h"
#include "triobj.h"
#include "ui/node_list_view.h"
#include "ui/select_by_name.h"
#include "wingdi.h"

namespace {

INode* MakeBoxNode(qnhost::Session& s, const std::wstring& name) {
    TriObject* tri = CreateNewTriObject();
    Mesh& m = tri->GetMesh();
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? 10.0f : 0.0f, (i & 2) ? 20.0f : 0.0f, (i & 4) ? 30.0f : 0.0f);
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(4, 5, 6);
    INode* n = s.CreateNode(tri, name.c_str());
    n->SetWireColor(RGB((s.Nodes().size() * 37) & 255, 128, 200));
    return n;
}

// A molding object of `rows` box sources with its rollouts open in the
// command panel.
struct UiScene {
    qnhost::Session session;
    qnhost::DialogDriver ui;
    QuarnelMoldingObject* obj = nullptr;

    explicit UiScene(int rows) {
        qnhost::ClearUIRecords();
        qnhost::ClearHostRecords();
        obj = NewMoldingObject(session);
        AppendRows(obj, Boxes(rows, L"S"));
        OpenInModifyPanel(session, obj);
    }
    std::vector<INode*> Boxes(int n, const wchar_t* prefix) { return MakeNodes(session, n, prefix, MakeBoxNode); }
    HWND Dialog() const { return ui.Dialog(IDD_BASE_PARAMS); }
    HWND List() const { return ui.Control(IDD_BASE_PARAMS, IDC_1002); }
    int Items() const { return (int)SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0); }
};

void ReportCommon(benchmark::State& state, int rows) {
    state.SetItemsProcessed((int64_t)state.iterations() * rows);
    state.counters["peak_rss_mb"] = (double)PeakRss() / (1024.0 * 1024.0);
}

void BM_NodeListSetup(benchmark::State& state) {
    const int rows = (int)state.range(0);
    UiScene s(rows);
    HWND dlg = s.Dialog();
    HWND list = s.List();
    if (!dlg || !list || s.Items() != rows) {
        state.SkipWithError("the Base Params rollout did not open with its list");
        return;
    }
    // The list as the rollout leaves it, emptied of its items: its columns
    // stay (the host's list has no column removal), so every pass inserts
    // the same three more.
    for (auto _ : state) {
        state.PauseTiming();
        s.session.EndEdit();
        s.session.BeginEdit(s.obj, 0);
        dlg = s.Dialog();
        list = s.List();
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        state.ResumeTiming();
        SetupNodeList(dlg, s.obj);
    }
    if (s.Items() != rows) state.SkipWithError("the list lost rows");
    ReportCommon(state, rows);
}
BENCHMARK(BM_NodeListSetup)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_NodeListSelectionChange(benchmark::State& state) {
    const int rows = (int)state.range(0);
    UiScene s(rows);
    if (s.Items() != rows) {
        state.SkipWithError("the Base Params rollout did not open with its list");
        return;
    }
    const int a = rows / 4, b = 3 * rows / 4;
    int next = a;
    long clicks = 0;
    for (auto _ : state) {
        s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, next);
        next = next == a ? b : a;
        if ((++clicks & 1023) == 0) {
            state.PauseTiming();
            theHold.Reset();  // the undo steps of the clicks would pile up
            state.ResumeTiming();
        }
    }
    if (s.obj->SelectedRow != (next == a ? b : a) || GetSelectedListRow(s.List()) != s.obj->SelectedRow)
        state.SkipWithError("the click did not select its row");
    ReportCommon(state, rows);
}
BENCHMARK(BM_NodeListSelectionChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_NodeListPaint(benchmark::State& state) {
    const int rows = (int)state.range(0);
    UiScene s(rows);
    s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, rows / 2);
    qnhost::ClearWindowFills();
    s.ui.Send(IDD_BASE_PARAMS, WM_PAINT, 0, 0);
    if (qnhost::WindowFills().empty()) {
        state.SkipWithError("the paint filled no swatch");
        return;
    }
    for (auto _ : state) {
        qnhost::ClearWindowFills();  // the host's record of fills, not the plug-in's cost
        s.ui.Send(IDD_BASE_PARAMS, WM_PAINT, 0, 0);
    }
    ReportCommon(state, rows);
}
BENCHMARK(BM_NodeListPaint)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SelectByName(benchmark::State& state) {
    const int chosen = (int)state.range(0);
    const int rows = (int)state.range(1);
    UiScene s(rows);
    const std::vector<INode*> nodes = s.Boxes(chosen, L"Pick");
    INodeTab tab;
    for (INode* n : nodes) tab.AppendCopy(n);
    for (auto _ : state) {
        state.PauseTiming();
        HostCore::Get().SetHitByNameChoice(tab);
        state.ResumeTiming();
        RunSelectByName(s.obj);
        state.PauseTiming();
        if (s.obj->ParamBlock->Count(pb_NodeList) != rows + chosen) {
            state.SkipWithError("the chosen nodes were not appended");
            break;
        }
        theHold.Undo();
        theHold.Reset();
        qnhost::ClearMacroRecorder();
        state.ResumeTiming();
    }
    ReportCommon(state, chosen);
}
BENCHMARK(BM_SelectByName)
    ->ArgNames({"chosen", "rows"})
    ->Args({500, 1})
    ->Args({2500, 1})
    ->Args({500, 2500})
    ->Unit(benchmark::kMicrosecond);

void BM_ProxyLoad(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    const int rows = (int)state.range(1);
    UiScene s(rows);
    IParamBlock2* pb = s.obj->ParamBlock;
    const int row = rows / 2;
    pb->SetValue(QN_ROW_TAB(pb_RotationX), 0, 33.0f, row);
    s.obj->SelectedRow = row;
    if (!open) s.session.EndEdit();
    for (auto _ : state) s.obj->UpdateUIFromSelectedNode(0, false);
    if (pb->GetFloat(pb_RotationX, 0, 0) != 33.0f) state.SkipWithError("the row was not loaded");
    if (open && s.ui.Read(IDD_BASE_PARAMS, 1497).spinnerValue != 33.0f)
        state.SkipWithError("the rotation spinner does not show the row");
    ReportCommon(state, 1);
}
BENCHMARK(BM_ProxyLoad)->ArgsProduct({{0, 1}, {100, 2000}})->Unit(benchmark::kMicrosecond);

}  // namespace
