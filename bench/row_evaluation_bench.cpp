// Evaluation of one row of a molding object (about forty block reads, the
// path watcher re-targeted, one selection copy per spline) with a path of
// 1, 10 and 100 splines and 1, 10 and 100 rows. Compare items_per_second in
// the same run: the cost per row must not grow with the number of rows, and
// grows with the splines only by the selection copies.
#include <benchmark/benchmark.h>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "session.h"
#include "splshape.h"
#include "support/spline_fixtures.h"
#include "triobj.h"

namespace {

void BM_EvaluateRow(benchmark::State& state) {
    const int splines = (int)state.range(0);
    const int rows = (int)state.range(1);
    qnhost::Session session;
    auto* obj = new QuarnelMoldingObject();
    session.CreateNode(obj, L"Obj");
    obj->SetUpdateState(true, false);
    IParamBlock2* pb = obj->ParamBlock;

    auto* shape = new SplineShape;
    for (int s = 0; s < splines; ++s)
        shape->shape.AddSpline(new Spline3D(fixtures::Rectangle(10.0f + (float)s, 20.0f)));
    shape->shape.UpdateSels();
    INode* path = session.CreateNode(shape, L"Path");
    pb->SetValue(pb_Surface, 0, path);
    for (int r = 0; r < rows; ++r) {
        INode* src = session.CreateNode(CreateNewTriObject(), L"Src");
        pb->Append(pb_NodeList, 1, &src);
    }
    obj->EvalPathShape(0);

    int row = 0;
    for (auto _ : state) {
        obj->EvaluateParameters(0, row);
        benchmark::DoNotOptimize(obj->Settings.Evaluated);
        row = (row + 1) % rows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateRow)->ArgsProduct({{1, 10, 100}, {1, 10, 100}});

}  // namespace
