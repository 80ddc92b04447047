// Shared set-up of the clone engine tests: an engine on a given shape with
// settings filled directly, a small source whose vertex 0 is the pivot and
// vertex 1 marks the local X axis, and independent measures along a path.
#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "clone/clone_mesh_to_spline.h"
#include "mesh.h"
#include "shape.h"
#include "support/spline_fixtures.h"

namespace clonetest {

// Vertex 0 at the origin, 1 at +X, 2 at +Y, 3 at +Z; one face so that the
// copy carries topology, a material ID and texture coordinates.
inline Mesh AxisMesh() {
    Mesh m;
    m.setNumVerts(4);
    m.verts[0] = Point3(0, 0, 0);
    m.verts[1] = Point3(1, 0, 0);
    m.verts[2] = Point3(0, 1, 0);
    m.verts[3] = Point3(0, 0, 1);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[0].setMatID(3);
    m.setNumTVerts(3);
    m.tVerts[0] = Point3(0, 0, 0);
    m.tVerts[1] = Point3(1, 0, 0);
    m.tVerts[2] = Point3(0, 1, 0);
    m.setNumTVFaces(1);
    m.tvFace[0].setTVerts(0, 1, 2);
    return m;
}

// A grid of n vertices along X (for larger sources).
inline Mesh LineMesh(int n) {
    Mesh m;
    m.setNumVerts(n);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3((float)i / (float)n, (float)(i % 7) * 0.01f, 0.0f);
    m.setNumFaces(n / 3);
    for (int f = 0; f < n / 3; ++f) m.faces[f].setVerts(3 * f, 3 * f + 1, 3 * f + 2);
    return m;
}

// An engine planning on `shape`, with the source as its prepared mesh and
// its own piece table.
struct Rig {
    BezierShape shape;
    Mesh source;
    Tab<Mesh> pieces;
    std::unique_ptr<QN_CloneMeshToSpline> engine;

    explicit Rig(BezierShape s, Mesh src = AxisMesh()) : shape(std::move(s)), source(std::move(src)) {
        engine = std::make_unique<QN_CloneMeshToSpline>(&source);
        engine->CurrentShape = &shape;
        engine->InputShape = &shape;
        engine->OutputPieces = &pieces;
        engine->PreparedMesh = source;
        engine->Settings.DistributionType = 0;
    }
    QN_CloneMeshToSpline& operator*() { return *engine; }
    QN_CloneMeshToSpline* operator->() { return engine.get(); }
};

// Straight open polyline of corner knots along X through the given x values.
inline Spline3D XLine(const std::vector<float>& xs) {
    std::vector<Point3> pts;
    for (float x : xs) pts.push_back(Point3(x, 0.0f, 0.0f));
    return fixtures::Polyline(pts, false);
}

// Closed square of side `side`, corner knots, counter-clockwise from the origin.
inline Spline3D Square(float side = 10.0f, bool clockwise = false) {
    return fixtures::Rectangle(side, side, clockwise);
}

// The point at path distance d of a shape whose splines are taken in order,
// found by bisection on the host's whole-spline parameter (an evaluation
// independent of the engine's segment walk).
inline Point3 PointAtPathDistance(BezierShape& shape, float d) {
    for (int s = 0; s < shape.splineCount; ++s) {
        Spline3D* sp = shape.GetSpline(s);
        const float len = sp->SplineLength();
        if (d <= len || s == shape.splineCount - 1) {
            if (len <= 0.0f) return sp->GetKnotPoint(0);
            return sp->InterpCurve3D(std::fmin(std::fmax(d / len, 0.0f), 1.0f), PARAM_NORMALIZED);
        }
        d -= len;
    }
    return Point3();
}

inline Point3 TangentAtPathDistance(BezierShape& shape, float d) {
    const float h = 1e-3f;
    return (PointAtPathDistance(shape, d + h) - PointAtPathDistance(shape, d - h)).Normalize();
}

inline float Dist(const Point3& a, const Point3& b) { return (a - b).Length(); }

}  // namespace clonetest
