// What the deform benchmarks share: a textured tube tile of any ring and
// segment count, and the stage times of a pass as counters.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

#include "deform/deform_timings.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "mesh.h"
#include "shape.h"

// An open tube along X of the given length: `rings` rings of `around`
// vertices on an ellipse of 2 x 1, (rings - 1) x around quads as triangle
// pairs, textured, the quads' diagonals hidden.
inline Mesh BenchTubeTile(int rings, int around, float length) {
    Mesh m;
    m.setNumVerts(rings * around);
    m.setNumTVerts(rings * around);
    for (int r = 0; r < rings; ++r)
        for (int a = 0; a < around; ++a) {
            const float t = 6.2831853f * (float)a / (float)around;
            m.verts[r * around + a] = Point3(length * (float)r / (float)(rings - 1), std::cos(t), 0.5f * std::sin(t));
            m.tVerts[r * around + a] = Point3((float)r / (float)(rings - 1), (float)a / (float)around, 0);
        }
    m.setNumFaces((rings - 1) * around * 2);
    m.setNumTVFaces((rings - 1) * around * 2);
    int f = 0;
    for (int r = 0; r + 1 < rings; ++r)
        for (int a = 0; a < around; ++a) {
            const int p = r * around + a, q = r * around + (a + 1) % around, p1 = p + around, q1 = q + around;
            m.faces[f].setVerts(p, q, q1);
            m.faces[f].setEdgeVisFlags(1, 1, 0);
            m.tvFace[f++].setTVerts(p, q, q1);
            m.faces[f].setVerts(p, q1, p1);
            m.faces[f].setEdgeVisFlags(0, 1, 1);
            m.tvFace[f++].setTVerts(p, q1, p1);
        }
    return m;
}

// Milliseconds a build spends in each stage, summed over its workers.
inline void StageCounters(benchmark::State& state, const QN_DeformTimings& t) {
    const double n = (double)state.iterations() * 1e6;
    state.counters["repeat_ms"] = (double)t.Repeat.load() / n;
    state.counters["convert_ms"] = (double)t.Convert.load() / n;
    state.counters["weld_ms"] = (double)t.Weld.load() / n;
    state.counters["copy_ms"] = (double)t.Copy.load() / n;
    state.counters["slice_ms"] = (double)t.Slice.load() / n;
    state.counters["bend_ms"] = (double)t.Bend.load() / n;
    state.counters["cut_ms"] = (double)t.Cut.load() / n;
}

// One deform row of the benchmarks: a path, a source tile that keeps its
// size, and the settings of a welded row (threshold 0.001) at either
// quality. The path is laid out once; every Build runs a fresh engine.
struct BenchRow {
    BezierShape shape;
    Mesh source;
    QN_RowSettings settings;
    QN_SplinePath path;

    BenchRow(BezierShape s, Mesh src, bool fullQuality) : shape(std::move(s)), source(std::move(src)) {
        settings.Distribution = 0;
        settings.ModelVersion = 18;
        settings.PivotAlign = 4;
        settings.FullQuality = fullQuality ? 1 : 0;
        settings.Weld = 1;
        settings.WeldTreshold = 0.001f;
        path.Build(0, &shape, settings);
    }

    void Build(Tab<Mesh>* meshes, Tab<MNMesh>* polys, QN_DeformTimings* timings = nullptr) {
        QNN1_TransformMeshToSpline engine(&source);
        engine.Params.TargetSize = Point3(-1, -1, -1);
        engine.Params.MirrorSign = Point3(1, 1, 1);
        engine.Settings = settings;
        engine.MeshPieces = meshes;
        engine.PolyPieces = polys;
        engine.Timings = timings;
        engine.BuildMorlex(&path, 0);
    }
};
