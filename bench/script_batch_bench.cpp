// The script batch against single-row builds, in one run: 50 rows of clone
// copies (200 boxes each along a closed 1000 x 600 path, 1,600 vertices a
// row) added inside one BeginUpdate / EndUpdate(all indexes) bracket (mode
// 1), against the same 50 rows added one at a time with a build of the new
// row after each (mode 0: the merge runs once per row), on one forced core.
// Compare real_time. The argument halves or doubles the rows to show how
// cost grows: linear for the batch, quadratic for single-row builds.
#include <benchmark/benchmark.h>

#include <vector>

#include "host_faults.h"
#include "object/mxs_interface.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "session.h"
#include "splshape.h"
#include "support/spline_fixtures.h"
#include "triobj.h"

#include "build/box_mesh.h"

namespace {

// Copies of a 24-face box in each row.
constexpr int kCopiesPerRow = 200;

struct BatchScene {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;
    std::vector<INode*> sources;

    explicit BatchScene(int rows) {
        obj = new QuarnelMoldingObject();
        session.CreateNode(obj, L"Obj");
        obj->SetUpdateState(true, false);
        auto* shape = new SplineShape;
        shape->shape.AddSpline(new Spline3D(fixtures::Rectangle(1000, 600)));
        shape->shape.UpdateSels();
        obj->ParamBlock->SetValue(pb_Surface, 0, session.CreateNode(shape, L"Path"));
        for (int i = 0; i < rows; ++i) {
            TriObject* tri = CreateNewTriObject();
            tri->GetMesh() = qntest::MakeBox(Point3(0, 0, 0), Point3(4, 2, 3 + (float)i));
            sources.push_back(session.CreateNode(tri, L"S"));
        }
    }
    void SetCopies(int row) {
        IParamBlock2* pb = obj->ParamBlock;
        pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, row);
        pb->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, row);
        pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, kCopiesPerRow, row);
    }
};

// Arguments: batch (1) or single-row builds (0), rows.
void BM_ScriptBatchAgainstSingleRowBuilds(benchmark::State& state) {
    const bool batch = state.range(0) != 0;
    const int rows = (int)state.range(1);
    // One core: the engines run inline, so the time is the work's own.
    qnhost::ForceProcessorCoreCount(1);
    int verts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* sc = new BatchScene(rows);
        state.ResumeTiming();
        if (batch) {
            sc->obj->BeginUpdate();
            Tab<INode*> nodes;
            for (INode* n : sc->sources) nodes.AppendCopy(n);
            sc->obj->AddNodes(&nodes);
            Tab<int> indexes;
            for (int r = 0; r < rows; ++r) {
                sc->SetCopies(r);
                indexes.AppendCopy(r);
            }
            sc->obj->EndUpdate(&indexes);
        } else {
            for (int r = 0; r < rows; ++r) {
                INode* n = sc->sources[(size_t)r];
                sc->obj->ParamBlock->Append(pb_NodeList, 1, &n);
                sc->SetCopies(r);
                sc->obj->BuildMesh(0, r, false);
            }
        }
        state.PauseTiming();
        verts = sc->obj->ViewportMesh.getNumVerts();
        delete sc;
        state.ResumeTiming();
    }
    state.counters["viewport_verts"] = verts;
    qnhost::ForceProcessorCoreCount(0);
}

BENCHMARK(BM_ScriptBatchAgainstSingleRowBuilds)
    ->ArgsProduct({{0, 1}, {25, 50, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
