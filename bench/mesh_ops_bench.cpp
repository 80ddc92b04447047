// The host's mesh operations against plain copies in the same run.
// MeshAttachApply appends a 1,000,000-vertex textured grid to another with
// MeshDelta::AttachMesh + Apply; MeshAttachMemcpyFresh copies the bytes of
// the result into a fresh buffer. Read the ratio of their bytes_per_second.
// MeshOptimizeFlat / MeshOptimizeBumpy simplify a 300 x 300 grid (flat, or
// with every vertex raised a little so little merges); MeshCopyGrid copies
// the same mesh: read items_per_second (input faces) as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "mesh.h"

#include "mesh_bytes.h"

namespace {

Mesh TexturedGrid(int nx, int ny, bool bumpy) {
    Mesh m;
    m.setNumVerts((nx + 1) * (ny + 1));
    m.setNumTVerts(m.numVerts);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const int v = j * (nx + 1) + i;
            const float z = bumpy ? 0.05f * (float)((i * i * 7 + j * j * 13 + i * j) % 5) : 0.0f;
            m.verts[v] = Point3((float)i, (float)j, z);
            m.tVerts[v] = Point3((float)i / nx, (float)j / ny, 0.0f);
        }
    m.setNumFaces(nx * ny * 2);
    m.setNumTVFaces(m.numFaces);
    int f = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            m.faces[f].setVerts(a, b, c);
            m.tvFace[f++].setTVerts(a, b, c);
            m.faces[f].setVerts(a, c, d);
            m.tvFace[f++].setTVerts(a, c, d);
        }
    return m;
}

const Mesh& Piece() {
    static const Mesh piece = TexturedGrid(999, 999, false);  // 1,000,000 vertices
    return piece;
}

void MeshAttachApply(benchmark::State& state) {
    Mesh piece = Piece();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh target = Piece();
        state.ResumeTiming();
        Matrix3 tm(1);
        tm.SetTrans(Point3(0, 0, 1));
        MeshDelta md(target);
        md.AttachMesh(target, piece, tm, 0);
        md.Apply(target);
        bytes = MeshBytes(target);
        benchmark::DoNotOptimize(target.verts);
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(MeshAttachApply)->Unit(benchmark::kMillisecond);

void MeshAttachMemcpyFresh(benchmark::State& state) {
    const size_t bytes = 2 * MeshBytes(Piece());
    std::unique_ptr<char[]> src(new char[bytes]);
    std::memset(src.get(), 1, bytes);
    for (auto _ : state) {
        std::unique_ptr<char[]> dst(new char[bytes]);
        std::memcpy(dst.get(), src.get(), bytes);
        benchmark::DoNotOptimize(dst.get());
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(MeshAttachMemcpyFresh)->Unit(benchmark::kMillisecond);

void RunOptimize(benchmark::State& state, bool bumpy) {
    const Mesh grid = TexturedGrid(300, 300, bumpy);
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m = grid;
        state.ResumeTiming();
        m.Optimize(0.01f, 0.01f, 0.0f, 0.0f, OPTIMIZE_SAVEMATBOUNDRIES | OPTIMIZE_SAVESMOOTHBOUNDRIES);
        faces = m.numFaces;
    }
    state.counters["faces_out"] = faces;
    state.SetItemsProcessed((int64_t)grid.numFaces * state.iterations());
}
void MeshOptimizeFlat(benchmark::State& state) { RunOptimize(state, false); }
void MeshOptimizeBumpy(benchmark::State& state) { RunOptimize(state, true); }
BENCHMARK(MeshOptimizeFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshOptimizeBumpy)->Unit(benchmark::kMillisecond);

void MeshCopyGrid(benchmark::State& state) {
    const Mesh grid = TexturedGrid(300, 300, false);
    for (auto _ : state) {
        Mesh m = grid;
        benchmark::DoNotOptimize(m.verts);
    }
    state.SetItemsProcessed((int64_t)grid.numFaces * state.iterations());
}
BENCHMARK(MeshCopyGrid)->Unit(benchmark::kMillisecond);

}  // namespace
