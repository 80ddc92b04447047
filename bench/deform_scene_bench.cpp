// The deform engine on a scene of the size a user renders: a tube tile of
// 6,000 faces repeated along a closed path of 20 Bezier knots (corners and
// curves, ten runs) to about 9,000,000 output vertices at path scale 4, and
// the same path at scales 1 and 2 to show how the cost grows with the
// output. Both qualities at 1 and 8 forced cores. Counters: output
// vertices, items_per_second (output vertices a second), peak resident
// memory of the build and its ratio to the output's bytes, the stage times
// (milliseconds a build), and a checksum of every output byte as the label
// (the same on any core count, and the same as before any engine change).
// Next to them: a plain copy of the output bytes into warm memory on 8
// threads, the yardstick of the viewport build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "deform/deform_timings.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "host_faults.h"
#include "deform_bench_support.h"
#include "mesh_bytes.h"
#include "peak_memory.h"
#include "support/spline_fixtures.h"

namespace {

// An open tube of length 1: 61 rings of 50 vertices, 6,000 triangles.
Mesh SceneTile() { return BenchTubeTile(61, 50, 1.0f); }

// 20 knots round a wavy ring, closed: corner knots at even indexes on the
// outer radius, smooth ones at odd indexes further in, so that each of the
// ten runs is a curve over two segments and meets the next at a corner.
BezierShape ScenePath(float scale) {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    const float r = 105.0f * scale;
    for (int k = 0; k < 20; ++k) {
        const float a = 6.2831853f * (float)k / 20.0f;
        const float rk = k % 2 ? 0.8f * r : r;
        const Point3 p(rk * std::cos(a), rk * std::sin(a), 0.0f);
        s.AddKnot(SplineKnot(k % 2 ? KTYPE_AUTO : KTYPE_CORNER, LTYPE_CURVE, p, p, p));
    }
    s.SetClosed();
    s.ComputeBezPoints();
    return fixtures::ShapeOf({s});
}

// FNV-1a over bytes.
struct Checksum {
    unsigned long long h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const unsigned char* b = (const unsigned char*)p;
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void AddValue(const T& v) { Add(&v, sizeof v); }
};

void AddMesh(Checksum& c, const Mesh& m) {
    c.AddValue(m.numVerts);
    c.AddValue(m.numFaces);
    c.AddValue(m.numTVerts);
    c.AddValue(m.numTVFaces);
    c.Add(m.verts, sizeof(Point3) * (size_t)m.numVerts);
    for (int f = 0; f < m.numFaces; ++f) {
        c.Add(m.faces[f].v, sizeof m.faces[f].v);
        c.AddValue(m.faces[f].smGroup);
        c.AddValue(m.faces[f].flags);
    }
    c.Add(m.tVerts, sizeof(UVVert) * (size_t)m.numTVerts);
    c.Add(m.tvFace, sizeof(TVFace) * (size_t)m.numTVFaces);
}

void AddPoly(Checksum& c, const MNMesh& m) {
    c.AddValue(m.numv);
    c.AddValue(m.numf);
    for (int i = 0; i < m.numv; ++i) {
        const MNVert* v = m.V(i);
        if (v->GetFlag(MN_DEAD)) continue;
        c.AddValue(v->p);
    }
    for (int f = 0; f < m.numf; ++f) {
        const MNFace* face = m.F(f);
        if (face->GetFlag(MN_DEAD)) continue;
        c.AddValue(face->deg);
        c.Add(face->vtx, sizeof(int) * (size_t)face->deg);
        c.AddValue(face->material);
        c.AddValue(face->smGroup);
        for (int i = 0; i < face->deg; ++i) c.AddValue((char)face->GetEdgeVis(i));
    }
    const MNMap* map = m.MapActive(1) ? m.M(1) : nullptr;
    if (!map) return;
    c.AddValue(map->numv);
    for (int i = 0; i < map->numv; ++i) c.AddValue(map->Verts()[(size_t)i]);
    for (int f = 0; f < map->numf; ++f) {
        const MNMapFace* mf = map->F(f);
        c.AddValue(mf->deg);
        c.Add(mf->tv, sizeof(int) * (size_t)mf->deg);
    }
}

size_t PolyBytes(const MNMesh& m) {
    size_t b = sizeof(MNVert) * (size_t)m.numv + sizeof(MNEdge) * (size_t)m.nume + sizeof(MNFace) * (size_t)m.numf;
    if (m.MapActive(1)) b += sizeof(UVVert) * (size_t)m.M(1)->numv + sizeof(MNMapFace) * (size_t)m.M(1)->numf;
    return b;
}


struct Scene : BenchRow {
    Scene(float scale, bool fullQuality) : BenchRow(ScenePath(scale), SceneTile(), fullQuality) {}
};

// Arguments: full quality, cores, path scale.
void BM_DeformScene(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    qnhost::ForceProcessorCoreCount((int)state.range(1));
    Scene scene((float)state.range(2), full);
    QN_DeformTimings t;
    long long verts = 0;
    int pieces = 0;
    size_t bytes = 0, peak = 0, before = 0;
    Checksum sum;
    for (auto _ : state) {
        state.PauseTiming();
        before = CurrentRss();
        ResetPeakRss();
        state.ResumeTiming();
        Tab<Mesh> meshes;
        Tab<MNMesh> polys;
        scene.Build(&meshes, &polys, &t);
        state.PauseTiming();
        peak = std::max(peak, PeakRss() - std::min(PeakRss(), before));
        verts = 0;
        bytes = 0;
        sum = Checksum();
        pieces = meshes.Count() + polys.Count();
        for (int i = 0; i < meshes.Count(); ++i) {
            verts += meshes[i].numVerts;
            bytes += MeshBytes(meshes[i]);
            AddMesh(sum, meshes[i]);
        }
        for (int i = 0; i < polys.Count(); ++i) {
            verts += polys[i].numv;
            bytes += PolyBytes(polys[i]);
            AddPoly(sum, polys[i]);
        }
        meshes.ZeroCount();
        polys.ZeroCount();
        state.ResumeTiming();
    }
    state.counters["output_vertices"] = (double)verts;
    state.counters["output_MB"] = (double)bytes / 1e6;
    state.counters["pieces"] = (double)pieces;
    state.counters["peak_MB"] = (double)peak / 1e6;
    state.counters["peak_per_output"] = bytes ? (double)peak / (double)bytes : 0.0;
    state.SetItemsProcessed(state.iterations() * verts);
    StageCounters(state, t);
    char label[32];
    std::snprintf(label, sizeof label, "sum %016llx", sum.h);
    state.SetLabel(label);
    qnhost::ResetFaults();
}
BENCHMARK(BM_DeformScene)
    ->ArgsProduct({{0, 1}, {1, 8}, {1, 2, 4}})
    ->ArgNames({"full", "cores", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A copy of as many bytes as the viewport build of the scene at `scale`
// puts out, on 8 threads, into memory that is already faulted in.
void BM_CopySceneOutputBytes(benchmark::State& state) {
    size_t bytes = 0;
    {
        Scene scene((float)state.range(0), false);
        Tab<Mesh> meshes;
        scene.Build(&meshes, nullptr, nullptr);
        for (int i = 0; i < meshes.Count(); ++i) bytes += MeshBytes(meshes[i]);
    }
    const int threads = 8;
    std::vector<char> from(bytes, 1), to(bytes, 0);
    auto copy = [&] {
        std::vector<std::thread> ts;
        for (int i = 0; i < threads; ++i)
            ts.emplace_back([&, i] {
                const size_t a = bytes * (size_t)i / threads, b = bytes * (size_t)(i + 1) / threads;
                std::memcpy(to.data() + a, from.data() + a, b - a);
            });
        for (auto& th : ts) th.join();
    };
    copy();
    for (auto _ : state) {
        copy();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_CopySceneOutputBytes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
