// The clone executor against a plain copy of the same output bytes in the
// same run: CloneAll of 10,000 copies of a 1,000-vertex textured grid along
// a curved path at 1 and 8 forced cores, a memcpy of the bytes those copies
// hold into one buffer, and the same copy into fresh arrays. Read the ratio
// of the bytes_per_second counters. Also one planning pass of 10,000
// placements over 1,000 segments.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "clone/clone_mesh_to_spline.h"
#include "host_faults.h"
#include "support/spline_fixtures.h"

#include "mesh_bytes.h"

namespace {

constexpr int kCopies = 10000;

// A textured grid of 25 x 40 = 1,000 vertices.
Mesh Grid() {
    const int nx = 40, ny = 25;
    Mesh m;
    m.setNumVerts(nx * ny);
    m.setNumTVerts(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            m.verts[j * nx + i] = Point3((float)i * 0.05f, (float)j * 0.04f, 0.1f * (float)((i + j) % 3));
            m.tVerts[j * nx + i] = Point3((float)i / nx, (float)j / ny, 0.0f);
        }
    const int faces = (nx - 1) * (ny - 1) * 2;
    m.setNumFaces(faces);
    m.setNumTVFaces(faces);
    int f = 0;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
            m.faces[f].setVerts(a, b, d);
            m.tvFace[f++].setTVerts(a, b, d);
            m.faces[f].setVerts(a, d, c);
            m.tvFace[f++].setTVerts(a, d, c);
        }
    return m;
}

// A curved path: a circle of radius 50 followed by a rising curve.
BezierShape CurvedPath() {
    Spline3D rise(KTYPE_CORNER, KTYPE_BEZIER);
    rise.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(200, 0, 0), Point3(200, 0, 0), Point3(200, 0, 0)));
    rise.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(260, 40, 20), Point3(260, 40, 20), Point3(260, 40, 20)));
    rise.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(320, 0, 40), Point3(320, 0, 40), Point3(320, 0, 40)));
    rise.ComputeBezPoints();
    return fixtures::ShapeOf({fixtures::Circle(50.0f), rise});
}

struct CloneSetup {
    BezierShape shape = CurvedPath();
    Mesh source = Grid();
    Tab<QN_Knot> placements;
    size_t bytes = 0;

    CloneSetup() {
        QN_CloneMeshToSpline engine(&source);
        engine.CurrentShape = &shape;
        engine.ComputePathRange();
        QN_Knot k = engine.RangeStart;
        const float step = engine.TotalLength / (kCopies + 1);
        for (int i = 0; i < kCopies; ++i) {
            engine.WalkKnot(k, step, false, false);
            placements.AppendCopy(k);
        }
        bytes = MeshBytes(source) * (size_t)kCopies;
    }
};

CloneSetup& Setup() {
    static CloneSetup s;
    return s;
}

void BM_CloneAll(benchmark::State& state) {
    qnhost::ScopedFaults reset;
    qnhost::ForceProcessorCoreCount((int)state.range(0));
    CloneSetup& s = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        Tab<Mesh> pieces;
        pieces.Resize(kCopies);
        auto engine = std::make_unique<QN_CloneMeshToSpline>(&s.source);
        engine->CurrentShape = &s.shape;
        engine->OutputPieces = &pieces;
        engine->PreparedMesh = s.source;
        engine->Placements = s.placements;
        engine->ComputePathRange();
        state.ResumeTiming();
        engine->CloneAll();
        benchmark::DoNotOptimize(pieces.Data());
        state.PauseTiming();
        if (pieces.Count() != kCopies) state.SkipWithError("copies missing");
        engine.reset();
        pieces.ZeroCount();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes);
}
BENCHMARK(BM_CloneAll)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied plainly into one buffer.
void BM_CloneAllMemcpy(benchmark::State& state) {
    CloneSetup& s = Setup();
    const size_t one = MeshBytes(s.source);
    std::vector<char> src(one, 1);
    std::vector<char> dst(s.bytes, 0);
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i) std::memcpy(dst.data() + one * (size_t)i, src.data(), one);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes);
}
BENCHMARK(BM_CloneAllMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied into fresh arrays of the copies' sizes, one set per
// copy, as the copies themselves are: most of the cost of either is the
// first touch of new memory. Freed untimed, like the pieces above.
void BM_CloneAllFreshCopy(benchmark::State& state) {
    CloneSetup& s = Setup();
    const Mesh& m = s.source;
    const size_t sizes[4] = {sizeof(Point3) * (size_t)m.numVerts, sizeof(Face) * (size_t)m.numFaces,
                             sizeof(UVVert) * (size_t)m.numTVerts, sizeof(TVFace) * (size_t)m.numTVFaces};
    const void* from[4] = {m.verts, m.faces, m.tVerts, m.tvFace};
    std::vector<char*> arrays((size_t)kCopies * 4, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i)
            for (int a = 0; a < 4; ++a) {
                char* to = new char[sizes[a]];
                std::memcpy(to, from[a], sizes[a]);
                arrays[(size_t)i * 4 + (size_t)a] = to;
            }
        benchmark::DoNotOptimize(arrays.data());
        state.PauseTiming();
        for (char*& a : arrays) {
            delete[] a;
            a = nullptr;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes);
}
BENCHMARK(BM_CloneAllFreshCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// One planning pass: 10,000 placements over a zigzag of 1,000 corner
// segments, shared by count and laid by spacing.
void BM_PlanningPass(benchmark::State& state) {
    std::vector<Point3> pts;
    for (int i = 0; i <= 1000; ++i) pts.push_back(Point3((float)i * 10.0f, (i % 2) ? 5.0f : 0.0f, 0.0f));
    BezierShape shape = fixtures::ShapeOf({fixtures::Polyline(pts)});
    Mesh source = Grid();
    const bool byCount = state.range(0) == 1;
    size_t placed = 0;
    for (auto _ : state) {
        QN_CloneMeshToSpline engine(&source);
        engine.CurrentShape = &shape;
        engine.Settings.DistributionType = 0;
        engine.Settings.RepeatX = kCopies;
        engine.ComputePathRange();
        engine.Settings.Distance = engine.TotalLength / (float)kCopies;
        engine.BuildSegments(0.0f);
        if (byCount) {
            engine.Settings.Filling = 2;
            engine.DistributeByCount();
        } else {
            engine.DistributeBySpacing();
        }
        placed = (size_t)engine.Placements.Count();
        benchmark::DoNotOptimize(engine.Placements.Data());
    }
    state.counters["placements"] = (double)placed;
}
BENCHMARK(BM_PlanningPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
