// Scene files with N nodes, each a small triangle-mesh box sharing one
// material: saving the scene to memory and loading it back. Compare
// items_per_second (nodes per second) across N in the same run: the cost per
// node must not grow with the size of the scene.
#include <benchmark/benchmark.h>

#include <vector>

#include "scene_file.h"
#include "session.h"
#include "stdmat.h"
#include "triobj.h"

namespace {

void BuildScene(qnhost::Session& s, int n) {
    StdMat2* mtl = NewDefaultStdMat();
    for (int i = 0; i < n; ++i) {
        TriObject* t = CreateNewTriObject();
        Mesh& m = t->GetMesh();
        m.setNumVerts(8);
        m.setNumFaces(12);
        for (int v = 0; v < 8; ++v) m.verts[v] = Point3((float)(v & 1), (float)((v >> 1) & 1), (float)(v >> 2));
        for (int f = 0; f < 12; ++f) m.faces[f].setVerts(f % 8, (f + 1) % 8, (f + 2) % 8);
        INode* node = s.CreateNode(t);
        node->SetMtl(mtl);
    }
}

void BM_SceneSave(benchmark::State& state) {
    qnhost::Session session;
    BuildScene(session, (int)state.range(0));
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        qnhost::SaveSceneToBytes(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneSave)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SceneLoad(benchmark::State& state) {
    qnhost::Session session;
    BuildScene(session, (int)state.range(0));
    std::vector<uint8_t> bytes;
    qnhost::SaveSceneToBytes(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        session.Reset();
        state.ResumeTiming();
        qnhost::SceneLoadResult r = qnhost::LoadSceneFromBytes(bytes);
        benchmark::DoNotOptimize(r.ok);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneLoad)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
