// What the object's display and render answers cost on top of its build: an
// 8-row object whose rows are grids (the viewport mesh holds every row), at
// 1, 2 and 4 million viewport vertices.
//  - BM_DisplayRedraw: PrepareDisplay + the per-node items of a redraw with
//    the selected row highlighted, the viewport mesh unchanged since the
//    last redraw (the highlight copy of the selected row is the known cost).
//  - BM_DisplayAfterBuild: the same right after a rebuild (the viewport
//    mesh's display data is made again).
//  - BM_RenderMesh: the first full-quality render request of a render
//    (every row rebuilt at full quality, then copied into the render mesh).
//  - BM_ConvertToPoly: conversion to a poly object (a full-quality build
//    after the viewport build, then the polygon mesh).
//  - BM_PlainMeshCopy / BM_FullQualityCopy: the yardsticks, plain copies of
//    the viewport and of the full-quality mesh.
// Counters: vertices, peak resident memory above the start (bytes).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "Graphics/IRenderItemContainer.h"
#include "Graphics/UpdateDisplayContext.h"
#include "Graphics/UpdateNodeContext.h"
#include "mesh_bytes.h"
#include "object/quarnel_molding_object.h"
#include "polyobj.h"
#include "object/params_block.h"
#include "object/row_modes.h"
#include "session.h"
#include "splshape.h"
#include "triobj.h"

namespace {

void ResetPeakRss() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}
size_t StatusBytes(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return (size_t)std::stoull(line.substr(k.size())) * 1024;
    return 0;
}

// An n x n grid of quads at x offset dx.
Mesh Grid(int n, float dx) {
    Mesh m;
    m.setNumVerts((n + 1) * (n + 1));
    m.setNumFaces(n * n * 2);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.verts[j * (n + 1) + i] = Point3(dx + (float)i, (float)j, 0.0f);
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i;
            m.faces[f++].setVerts(a, a + 1, a + n + 2);
            m.faces[f++].setVerts(a, a + n + 2, a + n + 1);
        }
    return m;
}

// The 8-row object: each row lays copies of its own grid source evenly
// along a straight path, built by the object's own pipeline.
struct DisplayObject {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;
    INode* node = nullptr;

    explicit DisplayObject(int totalVerts) {
        obj = new QuarnelMoldingObject();
        node = session.CreateNode(obj, L"Obj");
        obj->SetUpdateState(true, false);
        auto* shape = new SplineShape;
        Spline3D* line = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
        for (Point3 p : {Point3(0, 0, 0), Point3(10000, 0, 0)})
            line->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, p, p, p));
        line->ComputeBezPoints();
        shape->shape.AddSpline(line);
        shape->shape.UpdateSels();
        obj->ParamBlock->SetValue(pb_Surface, 0, session.CreateNode(shape, L"Path"));
        const int gridN = 40;  // 1681 vertices a copy
        const int copies = std::max(1, totalVerts / 8 / ((gridN + 1) * (gridN + 1)));
        for (int r = 0; r < 8; ++r) {
            TriObject* tri = CreateNewTriObject();
            tri->mesh = Grid(gridN, 0.0f);
            INode* src = session.CreateNode(tri, nullptr);
            obj->ParamBlock->Append(pb_NodeList, 1, &src);
            obj->ParamBlock->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
            obj->ParamBlock->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, r);
            obj->ParamBlock->SetValue(QN_ROW_TAB(pb_RepeatX), 0, copies, r);
        }
        obj->BuildMesh(0, -1, false);
        obj->SelectedRow = 3;
        obj->ShadeSelected = 1;
        obj->LastNode = node;
        obj->OwnNode = node;
        session.Select(node);
    }
};

void Report(benchmark::State& state, const Mesh& m, size_t before) {
    state.counters["verts"] = (double)m.getNumVerts();
    state.counters["peak_bytes"] = (double)(StatusBytes("VmHWM:") - std::min(StatusBytes("VmHWM:"), before));
    state.counters["mesh_bytes"] = (double)MeshBytes(m);
}

void Redraw(DisplayObject& d) {
    MaxSDK::Graphics::UpdateDisplayContext ctx(0, MaxSDK::Graphics::MeshElementTypeSolidMesh);
    MaxSDK::Graphics::UpdateNodeContext nodeCtx(d.node);
    MaxSDK::Graphics::IRenderItemContainer items;
    d.obj->PrepareDisplay(ctx);
    d.obj->UpdatePerNodeItems(ctx, nodeCtx, items);
    benchmark::DoNotOptimize(items.GetNumberOfRenderItems());
}

void BM_DisplayRedraw(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    Redraw(d);
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) Redraw(d);
    Report(state, d.obj->ViewportMesh, before);
}

void BM_DisplayAfterBuild(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) {
        d.obj->ViewportMesh.InvalidateGeomCache();
        Redraw(d);
    }
    Report(state, d.obj->ViewportMesh, before);
}

void BM_RenderMesh(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    View v;
    v.projType = 0;
    BOOL needDelete = FALSE;
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) {
        d.obj->FullQualityFresh = 1;  // the first frame of a render: every row again
        benchmark::DoNotOptimize(d.obj->GetRenderMesh(0, d.node, v, needDelete));
    }
    Report(state, d.obj->RenderMesh, before);
}

void BM_FullQualityCopy(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    for (int r = 0; r < d.obj->RowTable.Count(); ++r) d.obj->RowTable[r].Dirty = 1;
    d.obj->RowsDirty = 1;
    d.obj->BuildMesh(0, -1, true);
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) {
        Mesh copy(d.obj->FullQualityMesh);
        benchmark::DoNotOptimize(copy.verts);
    }
    Report(state, d.obj->FullQualityMesh, before);
}

void BM_ConvertToPoly(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) {
        d.obj->LastBuildFullQuality = 0;  // as after the viewport build
        Object* o = d.obj->ConvertToType(0, polyObjectClassID);
        benchmark::DoNotOptimize(o);
        o->DeleteThis();
    }
    Report(state, d.obj->FullQualityMesh, before);
}

void BM_PlainMeshCopy(benchmark::State& state) {
    DisplayObject d((int)state.range(0));
    const size_t before = StatusBytes("VmRSS:");
    ResetPeakRss();
    for (auto _ : state) {
        Mesh copy(d.obj->ViewportMesh);
        benchmark::DoNotOptimize(copy.verts);
    }
    Report(state, d.obj->ViewportMesh, before);
}

#define DISPLAY_SIZES ->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_PlainMeshCopy) DISPLAY_SIZES;
BENCHMARK(BM_DisplayRedraw) DISPLAY_SIZES;
BENCHMARK(BM_DisplayAfterBuild) DISPLAY_SIZES;
BENCHMARK(BM_FullQualityCopy) DISPLAY_SIZES;
BENCHMARK(BM_RenderMesh) DISPLAY_SIZES;
BENCHMARK(BM_ConvertToPoly) DISPLAY_SIZES;

}  // namespace
