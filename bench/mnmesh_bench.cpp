// The polygon mesh on a 1,000,000-face strip (50,000 x 10 quads, each two
// triangles, along X): SetFromTri, OutToTri, FillInMesh + MakePolyMesh, a
// slice across the strip (edge loop only, and split + remove), and the seam
// weld of a strip of 100 tiles. Every case reports faces per second of the
// 1,000,000-triangle source; the slice cases copy the filled-in strip
// outside the timed region. Read the ratio of the Slice* and SetFromTri
// times of one run (the slice must stay within 4 times SetFromTri).
#include <benchmark/benchmark.h>

#include <cmath>

#include "host/mnmesh_fixtures.h"

namespace {

constexpr int kNx = 50000, kNy = 10;
constexpr double kFaces = 2.0 * kNx * kNy;

const Mesh& Strip() {
    static const Mesh m = mnfix::grid(kNx, kNy, 5000.0f, 1.0f, [](float x, float y) { return 0.2f * std::sin(x) + 0.1f * y; });
    return m;
}

const MNMesh& PolyStrip() {
    static const MNMesh mm = [] {
        MNMesh p(Strip());
        p.FillInMesh();
        p.EliminateBadVerts();
        p.MakePolyMesh();
        return p;
    }();
    return mm;
}

void Rate(benchmark::State& state) {
    state.counters["faces_per_second"] = benchmark::Counter(kFaces, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SetFromTri(benchmark::State& state) {
    const Mesh& src = Strip();
    MNMesh mm;
    for (auto _ : state) {
        mm.SetFromTri(src);
        benchmark::DoNotOptimize(mm.numf);
    }
    Rate(state);
}
BENCHMARK(BM_SetFromTri)->Unit(benchmark::kMillisecond);

void BM_OutToTri(benchmark::State& state) {
    const MNMesh& mm = PolyStrip();
    Mesh out;
    for (auto _ : state) {
        mm.OutToTri(out);
        benchmark::DoNotOptimize(out.numFaces);
    }
    Rate(state);
}
BENCHMARK(BM_OutToTri)->Unit(benchmark::kMillisecond);

void BM_FillInAndMakePoly(benchmark::State& state) {
    const Mesh& src = Strip();
    for (auto _ : state) {
        state.PauseTiming();
        MNMesh mm(src);
        state.ResumeTiming();
        mm.FillInMesh();
        mm.MakePolyMesh();
        benchmark::DoNotOptimize(mm.numf);
    }
    Rate(state);
}
BENCHMARK(BM_FillInAndMakePoly)->Unit(benchmark::kMillisecond);

void BM_CopyPolyStrip(benchmark::State& state) {
    const MNMesh& src = PolyStrip();
    for (auto _ : state) {
        MNMesh mm(src);
        benchmark::DoNotOptimize(mm.numf);
    }
    Rate(state);
}
BENCHMARK(BM_CopyPolyStrip)->Unit(benchmark::kMillisecond);

// arg 0: edge loop only (neither split nor remove); 1: split and remove.
void BM_Slice(benchmark::State& state) {
    const MNMesh& src = PolyStrip();
    const bool cut = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        MNMesh mm(src);
        state.ResumeTiming();
        mm.Slice(Point3(-1, 0, 0), -2500.05f, 1e-4f, cut, cut);
        benchmark::DoNotOptimize(mm.numf);
    }
    Rate(state);
}
BENCHMARK(BM_Slice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 tiles of 10,000 faces side by side, the seam vertices flagged as the
// tile-seam weld flags them, welded.
void BM_WeldSeams(benchmark::State& state) {
    static const MNMesh strip = [] {
        MNMesh s;
        MNMesh tile(mnfix::grid(500, 10, 50.0f, 1.0f, [](float x, float) { return 0.2f * std::sin(x); }));
        for (int t = 0; t < 100; ++t) {
            MNMesh c(tile);
            c.Translate(Point3(50.0f * t, 0, 0));
            s += c;
        }
        s.FillInMesh();
        s.MakePolyMesh();
        return s;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        MNMesh mm(strip);
        state.ResumeTiming();
        for (int i = 0; i < mm.numv; ++i) {
            float x = mm.P(i).x;
            float k = std::floor(x / 50.0f + 0.5f);
            mm.V(i)->SetFlag(0x1000001, x > 1e-3f && std::fabs(x - 50.0f * k) <= 1e-3f);
        }
        bool welded = mm.WeldBorderVerts(1e-3f, 0x1000001);
        mm.CollapseDeadStructs();
        mm.InvalidateTopoCache();
        mm.FillInMesh();
        benchmark::DoNotOptimize(welded);
    }
    Rate(state);
}
BENCHMARK(BM_WeldSeams)->Unit(benchmark::kMillisecond);

}  // namespace
