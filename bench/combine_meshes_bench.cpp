// Merge throughput of CombineMeshes against a plain memcpy of the same
// bytes in the same run. Read the ratio of the bytes_per_second counters
// of a CombineMeshes case and its Memcpy twin (a warm buffer) and its
// MemcpyFresh twin (a new buffer per copy, as a merge into a new mesh
// needs); the HostAllocate twin is the part of the merge spent in the host
// sizing the result. The combiner runs
// with the processor-core count forced to 8.
#include "build/combine_meshes.h"

#include "host_faults.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A textured strip of n vertices and n - 2 faces.
Mesh MakePiece(int n, float x0) {
    Mesh m;
    m.setNumVerts(n);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3(x0 + (float)(i / 2), (float)(i % 2), 0.0f);
    const int faces = n - 2;
    m.setNumFaces(faces);
    for (int f = 0; f < faces; ++f) {
        m.faces[f].setVerts(f, f + 1, f + 2);
        m.faces[f].setMatID((MtlID)(f & 3));
    }
    m.setNumTVerts(n);
    for (int i = 0; i < n; ++i) m.tVerts[i] = Point3((float)i / (float)n, (float)(i % 2), 0.0f);
    m.setNumTVFaces(faces);
    for (int f = 0; f < faces; ++f) m.tvFace[f].setTVerts(f, f + 1, f + 2);
    return m;
}

struct Pieces {
    std::vector<Mesh> meshes;
    Tab<Mesh*> list;
    size_t bytes = 0;

    Pieces(int count, int verts) {
        meshes.reserve((size_t)count);
        for (int i = 0; i < count; ++i) meshes.push_back(MakePiece(verts, (float)i * (float)verts));
        for (Mesh& m : meshes) {
            list.Append(&m);
            bytes += sizeof(Point3) * (size_t)m.numVerts + sizeof(Face) * (size_t)m.numFaces +
                     sizeof(UVVert) * (size_t)m.numTVerts + sizeof(TVFace) * (size_t)m.numTVFaces;
        }
    }
};

Pieces& Large() {
    static Pieces p(12, 1000000);
    return p;
}
Pieces& Small() {
    static Pieces p(10000, 100);
    return p;
}

void RunCombine(benchmark::State& state, Pieces& pieces) {
    qnhost::ScopedFaults reset;
    qnhost::ForceProcessorCoreCount(8);
    for (auto _ : state) {
        Mesh target;
        CombineMeshes(&target, pieces.list, true);
        benchmark::DoNotOptimize(target.verts);
        benchmark::ClobberMemory();
        // Freeing the result is not part of the merge.
        state.PauseTiming();
        target.FreeAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pieces.bytes);
}

// Only the sizing of the output mesh that every merge into a fresh mesh
// pays: the host's zero-filled arrays of the result's size.
void RunAllocate(benchmark::State& state, Pieces& pieces) {
    long long v = 0, f = 0, t = 0;
    for (const Mesh& m : pieces.meshes) {
        v += m.numVerts;
        f += m.numFaces;
        t += m.numTVerts;
    }
    for (auto _ : state) {
        Mesh target;
        target.setNumVerts((int)v);
        target.setNumFaces((int)f);
        target.setNumTVerts((int)t);
        target.setNumTVFaces((int)f);
        benchmark::DoNotOptimize(target.verts);
        benchmark::ClobberMemory();
        state.PauseTiming();
        target.FreeAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pieces.bytes);
}

void CopyAll(const Pieces& pieces, char* dst) {
    for (const Mesh& m : pieces.meshes) {
        auto put = [&dst](const void* src, size_t n) {
            std::memcpy(dst, src, n);
            dst += n;
        };
        put(m.verts, sizeof(Point3) * (size_t)m.numVerts);
        put(m.faces, sizeof(Face) * (size_t)m.numFaces);
        put(m.tVerts, sizeof(UVVert) * (size_t)m.numTVerts);
        put(m.tvFace, sizeof(TVFace) * (size_t)m.numTVFaces);
    }
}

// The same bytes copied by one thread into a buffer allocated once.
void RunMemcpy(benchmark::State& state, Pieces& pieces) {
    std::vector<char> out(pieces.bytes);
    for (auto _ : state) {
        CopyAll(pieces, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pieces.bytes);
}

// The same copy into a buffer freshly allocated for each copy, as a merge
// into a new mesh must do: its first touch of every page is timed.
void RunMemcpyFresh(benchmark::State& state, Pieces& pieces) {
    for (auto _ : state) {
        char* out = new char[pieces.bytes];
        CopyAll(pieces, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        state.PauseTiming();
        delete[] out;
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pieces.bytes);
}

void BM_CombineMeshes_12x1M(benchmark::State& s) { RunCombine(s, Large()); }
void BM_Memcpy_12x1M(benchmark::State& s) { RunMemcpy(s, Large()); }
void BM_MemcpyFresh_12x1M(benchmark::State& s) { RunMemcpyFresh(s, Large()); }
void BM_MemcpyFresh_10000x100(benchmark::State& s) { RunMemcpyFresh(s, Small()); }
void BM_HostAllocate_12x1M(benchmark::State& s) { RunAllocate(s, Large()); }
void BM_HostAllocate_10000x100(benchmark::State& s) { RunAllocate(s, Small()); }
void BM_CombineMeshes_10000x100(benchmark::State& s) { RunCombine(s, Small()); }
void BM_Memcpy_10000x100(benchmark::State& s) { RunMemcpy(s, Small()); }

}  // namespace

BENCHMARK(BM_CombineMeshes_12x1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy_12x1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFresh_12x1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostAllocate_12x1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CombineMeshes_10000x100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy_10000x100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFresh_10000x100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostAllocate_10000x100)->Unit(benchmark::kMillisecond)->UseRealTime();
