// Set-up of the deform engine tests: a row's path layout and engine on a
// given shape and source, run once, and independent measures of the pieces
// (distances from a run's line, plane sides, bounds, areas).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "build/box_mesh.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "mesh.h"
#include "mnmesh.h"
#include "shape.h"
#include "support/spline_fixtures.h"

namespace deformtest {

// A box tile from (0, -w/2, -h/2) to (len, w/2, h/2), textured; the
// diagonal of each side is invisible from both of its triangles.
inline Mesh BoxTile(float len = 10, float w = 2, float h = 2, bool textured = true) {
    Mesh m = qntest::MakeBox(Point3(0, -w / 2, -h / 2), Point3(len, w / 2, h / 2), textured);
    for (int f = 1; f < m.numFaces; f += 2) m.faces[f].setEdgeVisFlags(0, 1, 1);
    return m;
}

// The four long sides of a box tile without its end caps (an open tube).
inline Mesh TubeTile(float len = 10, float w = 2, float h = 2) {
    Mesh box = BoxTile(len, w, h, false);
    auto isCap = [&](const Face& f) {
        return box.verts[f.v[0]].x == box.verts[f.v[1]].x && box.verts[f.v[1]].x == box.verts[f.v[2]].x;
    };
    int keep = 0;
    for (int f = 0; f < box.numFaces; ++f) keep += isCap(box.faces[f]) ? 0 : 1;
    Mesh m;
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i) m.verts[i] = box.verts[i];
    m.setNumFaces(keep);
    int o = 0;
    for (int f = 0; f < box.numFaces; ++f)
        if (!isCap(box.faces[f])) m.faces[o++] = box.faces[f];
    return m;
}

// A tile of exactly `faces` triangles in a strip along X over [0, len].
inline Mesh StripTile(int faces, float len = 1, float w = 1) {
    Mesh m;
    const int cols = (faces + 1) / 2 + 1;
    m.setNumVerts(2 * cols);
    for (int c = 0; c < cols; ++c) {
        float x = len * (float)c / (float)(cols - 1);
        m.verts[2 * c] = Point3(x, -w / 2, 0);
        m.verts[2 * c + 1] = Point3(x, w / 2, 0.1f * (float)(c % 2));
    }
    m.setNumFaces(faces);
    for (int f = 0; f < faces; ++f) {
        int c = f / 2;
        if (f % 2 == 0)
            m.faces[f].setVerts(2 * c, 2 * c + 2, 2 * c + 1);
        else
            m.faces[f].setVerts(2 * c + 1, 2 * c + 2, 2 * c + 3);
    }
    return m;
}

inline QN_RowSettings RowSettings() {
    QN_RowSettings s;
    s.Distribution = 0;
    s.ModelVersion = 18;
    s.AlignTypeFlat = 1;
    s.PivotAlign = 4;  // centre
    return s;
}

// One row build: the path layout of `shape` and an engine on `source` that
// keeps the source's size.
struct Rig {
    BezierShape shape;
    Mesh source;
    QN_RowSettings settings = RowSettings();
    QN_SplinePath path;
    Tab<Mesh> meshPieces;
    Tab<MNMesh> polyPieces;
    Point3 targetSize{-1, -1, -1};
    std::unique_ptr<QNN1_TransformMeshToSpline> engine;
    std::function<void()> beforeBuild;  // runs just before the pass

    Rig(BezierShape s, Mesh src) : shape(std::move(s)), source(std::move(src)) {}

    // Lays out the path and runs the pass (again, from scratch).
    void Run(bool fullQuality = false) {
        meshPieces.ZeroCount();
        polyPieces.ZeroCount();
        settings.FullQuality = fullQuality ? 1 : 0;
        path.Build(0, &shape, settings);
        engine = std::make_unique<QNN1_TransformMeshToSpline>(&source);
        engine->Params.TargetSize = targetSize;
        engine->Params.MirrorSign = Point3(1, 1, 1);
        engine->Settings = settings;
        engine->Settings.SourceFitted = 0;
        engine->PolyPieces = &polyPieces;
        engine->MeshPieces = &meshPieces;
        if (beforeBuild) beforeBuild();
        engine->BuildMorlex(&path, 0);
    }

    int PieceCount(bool fullQuality) const { return fullQuality ? polyPieces.Count() : meshPieces.Count(); }
};

// The vertices of a piece (live vertices of a polygon mesh).
inline std::vector<Point3> Points(const Mesh& m) { return std::vector<Point3>(m.verts, m.verts + m.numVerts); }
inline std::vector<Point3> Points(const MNMesh& m) {
    std::vector<Point3> p;
    for (int i = 0; i < m.numv; ++i)
        if (!m.V(i)->GetFlag(MN_DEAD)) p.push_back(m.V(i)->p);
    return p;
}

// The pieces of the last run as point lists.
inline std::vector<std::vector<Point3>> PiecePoints(const Rig& rig, bool fullQuality) {
    std::vector<std::vector<Point3>> out;
    if (fullQuality)
        for (int i = 0; i < rig.polyPieces.Count(); ++i) out.push_back(Points(rig.polyPieces[i]));
    else
        for (int i = 0; i < rig.meshPieces.Count(); ++i) out.push_back(Points(rig.meshPieces[i]));
    return out;
}

inline qntest::Bounds BoundsOf(const std::vector<Point3>& p) { return qntest::PointBounds(p.data(), (int)p.size()); }

inline qntest::Bounds BoundsOf(const std::vector<std::vector<Point3>>& pieces) {
    std::vector<Point3> all;
    for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return BoundsOf(all);
}

// Distance of p from the infinite line through a along unit direction d.
inline float LineDistance(const Point3& p, const Point3& a, const Point3& d) {
    Point3 r = p - a;
    return (r - d * (r % d)).Length();
}

// Total area of a triangle mesh.
inline double Area(const Mesh& m) {
    double a = 0;
    for (int f = 0; f < m.numFaces; ++f) {
        const Point3& p0 = m.verts[m.faces[f].v[0]];
        const Point3& p1 = m.verts[m.faces[f].v[1]];
        const Point3& p2 = m.verts[m.faces[f].v[2]];
        a += 0.5 * (double)((p1 - p0) ^ (p2 - p0)).Length();
    }
    return a;
}
inline double Area(const MNMesh& m) {
    Mesh t;
    m.OutToTri(t);
    return Area(t);
}

inline void ExpectNear(const Point3& a, const Point3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace deformtest
