// The deform pass against a plain copy of its output bytes in the same run:
// a viewport build of a row of more than 5,000,000 output vertices (a tube
// tile of 2,000 faces along a 20-segment path of corners and curves) at 1
// and 8 forced cores, next to a memcpy of the bytes the pieces hold. Read
// the real times (and the items_per_second counter: output vertices per
// second). Then a full-quality build of the same row at a tenth of the
// size, with the time of each stage per build as counters (milliseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "deform/deform_timings.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "host_faults.h"
#include "support/spline_fixtures.h"

#include "deform_bench_support.h"
#include "mesh_bytes.h"

namespace {

// An open tube along X: 41 rings of 25 vertices, 2,000 triangles.
Mesh TubeTile(float length) { return BenchTubeTile(41, 25, length); }

// 21 knots, 20 segments: a row of arches, corner knots at even indexes
// and smooth ones at the tops, so that every run is a curve over two
// segments and meets the next at a corner.
BezierShape ArchPath() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    for (int k = 0; k <= 20; ++k) {
        const float y = k % 2 ? 40.0f : 0.0f;
        const Point3 p(50.0f * (float)k, y, 0.0f);
        s.AddKnot(SplineKnot(k % 2 ? KTYPE_AUTO : KTYPE_CORNER, LTYPE_CURVE, p, p, p));
    }
    s.ComputeBezPoints();
    return fixtures::ShapeOf({s});
}

struct Row : BenchRow {
    Row(float tileLength, bool fullQuality) : BenchRow(ArchPath(), TubeTile(tileLength), fullQuality) {}
};

constexpr float kViewportTile = 0.25f;


void BM_DeformViewport(benchmark::State& state) {
    qnhost::ForceProcessorCoreCount((int)state.range(0));
    Row row(kViewportTile, false);
    QN_DeformTimings t;
    long long verts = 0;
    for (auto _ : state) {
        Tab<Mesh> pieces;
        row.Build(&pieces, nullptr, state.range(1) ? &t : nullptr);
        state.PauseTiming();
        verts = 0;
        for (int i = 0; i < pieces.Count(); ++i) verts += pieces[i].numVerts;
        pieces.ZeroCount();
        state.ResumeTiming();
    }
    state.counters["output_vertices"] = (double)verts;
    state.SetItemsProcessed(state.iterations() * verts);
    if (state.range(1)) StageCounters(state, t);
    qnhost::ResetFaults();
}
// Arguments: cores, stage timing on.
BENCHMARK(BM_DeformViewport)->Args({1, 0})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// A memcpy of as many bytes as the viewport build's pieces hold.
void BM_CopyViewportOutputBytes(benchmark::State& state) {
    Row row(kViewportTile, false);
    Tab<Mesh> pieces;
    row.Build(&pieces, nullptr);
    size_t bytes = 0;
    for (int i = 0; i < pieces.Count(); ++i) bytes += MeshBytes(pieces[i]);
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_CopyViewportOutputBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pieces copied into fresh host meshes (allocation and first touch
// of the output included), one after the other.
void BM_CopyViewportOutputFresh(benchmark::State& state) {
    Row row(kViewportTile, false);
    Tab<Mesh> pieces;
    row.Build(&pieces, nullptr);
    size_t bytes = 0;
    for (int i = 0; i < pieces.Count(); ++i) bytes += MeshBytes(pieces[i]);
    for (auto _ : state) {
        std::vector<Mesh> out((size_t)pieces.Count());
        for (int i = 0; i < pieces.Count(); ++i) {
            const Mesh& p = pieces[i];
            Mesh& m = out[(size_t)i];
            m.setNumVerts(p.numVerts);
            m.setNumFaces(p.numFaces);
            m.setNumTVerts(p.numTVerts);
            m.setNumTVFaces(p.numTVFaces);
            std::memcpy(m.verts, p.verts, sizeof(Point3) * (size_t)p.numVerts);
            std::memcpy(m.faces, p.faces, sizeof(Face) * (size_t)p.numFaces);
            std::memcpy(m.tVerts, p.tVerts, sizeof(UVVert) * (size_t)p.numTVerts);
            std::memcpy(m.tvFace, p.tvFace, sizeof(TVFace) * (size_t)p.numTVFaces);
        }
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_CopyViewportOutputFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeformFullQuality(benchmark::State& state) {
    qnhost::ForceProcessorCoreCount((int)state.range(0));
    Row row(kViewportTile * 10, true);
    QN_DeformTimings t;
    long long verts = 0;
    for (auto _ : state) {
        Tab<MNMesh> pieces;
        row.Build(nullptr, &pieces, &t);
        state.PauseTiming();
        verts = 0;
        for (int i = 0; i < pieces.Count(); ++i) verts += pieces[i].numv;
        pieces.ZeroCount();
        state.ResumeTiming();
    }
    state.counters["output_vertices"] = (double)verts;
    StageCounters(state, t);
    qnhost::ResetFaults();
}
BENCHMARK(BM_DeformFullQuality)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The seam weld of a full-quality strip: `copies` tiles of an open square
// tube (8 vertices, 8 faces) welded at threshold 1e-3 or 1e-20, with the
// tube's edges as they are or all hidden (the welded sides then merge into
// polygons across the seams). Time should grow linearly with the copies.
Mesh SquareTube(bool allHidden) {
    Mesh m;
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i) m.verts[i] = Point3((i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    static const int quads[4][4] = {{0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    m.setNumFaces(8);
    for (int q = 0; q < 4; ++q) {
        const int* v = quads[q];
        m.faces[2 * q].setVerts(v[0], v[1], v[2]);
        m.faces[2 * q].setEdgeVisFlags(allHidden ? 0 : 1, allHidden ? 0 : 1, 0);
        m.faces[2 * q + 1].setVerts(v[0], v[2], v[3]);
        m.faces[2 * q + 1].setEdgeVisFlags(0, allHidden ? 0 : 1, allHidden ? 0 : 1);
    }
    return m;
}

// A full-quality row of `copies` welded tiles along a straight open line:
// strip, weld, piece, trim and cut.
void BM_WeldStrip(benchmark::State& state) {
    const int copies = (int)state.range(0);
    const bool tiny = state.range(1) != 0, hidden = state.range(2) != 0;
    Mesh source = SquareTube(hidden);
    Spline3D line(KTYPE_CORNER, KTYPE_CORNER);
    for (int k = 0; k < 2; ++k) {
        const Point3 p((float)copies * (float)k, 0, 0);
        line.AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, p, p, p));
    }
    line.ComputeBezPoints();
    BezierShape shape = fixtures::ShapeOf({line});
    QN_RowSettings settings;
    settings.Distribution = 0;
    settings.ModelVersion = 18;
    settings.PivotAlign = 4;
    settings.FullQuality = 1;
    settings.Weld = 1;
    settings.WeldTreshold = tiny ? 1e-20f : 1e-3f;
    QN_SplinePath path;
    path.Build(0, &shape, settings);
    long long verts = 0, faces = 0;
    for (auto _ : state) {
        Tab<MNMesh> pieces;
        QNN1_TransformMeshToSpline engine(&source);
        engine.Params.TargetSize = Point3(-1, -1, -1);
        engine.Params.MirrorSign = Point3(1, 1, 1);
        engine.Settings = settings;
        engine.PolyPieces = &pieces;
        engine.BuildMorlex(&path, 0);
        state.PauseTiming();
        verts = faces = 0;
        for (int i = 0; i < pieces.Count(); ++i) {
            verts += pieces[i].numv;
            faces += pieces[i].numf;
        }
        pieces.ZeroCount();
        state.ResumeTiming();
    }
    state.counters["output_vertices"] = (double)verts;
    state.counters["output_faces"] = (double)faces;
    state.SetItemsProcessed(state.iterations() * copies);
}
// Arguments: copies, tiny threshold, all edges hidden.
BENCHMARK(BM_WeldStrip)
    ->ArgsProduct({{1000, 2000, 4000}, {0, 1}, {0}})
    ->ArgsProduct({{500, 1000, 2000}, {0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
