/*
 * Fits a private copy of a mesh to target sizes, then mirrors and rotates it. Transform first runs
 * Prepare, which measures the untouched source, turns sizes into per-axis ratios and builds the
 * rotation, then applies these to the copy and to Pivot and measures the result. Parameters,
 * anchor and flags must therefore be set before Transform. A second Transform would fit the
 * already fitted copy again, using ratios from the source.
 */
#include "build/transform_mesh.h"

#include "euler.h"

#include <cmath>

QN_TransformMesh::QN_TransformMesh(Mesh* source)
    : RotationMatrix(0),
      SourceMesh(source),
      WorkMesh(source ? *source : Mesh()),
      StartAtZeroX(false),
      ScaleAboutAnchor(false) {
    RotationMatrix.Zero();
}

QN_TransformMesh::~QN_TransformMesh() = default;

void QN_TransformMesh::GetMeshBounds(Mesh* mesh, Point3& size, Point3& center) {
    mesh->buildBoundingBox();
    Box3 box = mesh->getBoundingBox();
    size = box.pmax - box.pmin;
    center = (box.pmin + box.pmax) / 2.0f;
    // Also picks the point that Transform subtracts, so Anchor must hold its final value before
    // Prepare runs.
    FitOrigin = ScaleAboutAnchor ? Anchor : Point3(0.0f, 0.0f, 0.0f);
}

// With no texture vertices, size and center keep their earlier values.
void QN_TransformMesh::GetUVWBounds(Mesh* mesh, Point3& size, Point3& center) {
    // An allocated array with no entries has no first texture vertex to
    // start from.
    const int n = mesh->getNumTVerts();
    if (n <= 0 || !mesh->tVerts) return;
    Point3 lo = mesh->tVerts[0], hi = mesh->tVerts[0];
    for (int i = 1; i < n; ++i) {
        const Point3& t = mesh->tVerts[i];
        for (int a = 0; a < 3; ++a) {
            if (t[a] < lo[a]) lo[a] = t[a];
            if (t[a] > hi[a]) hi[a] = t[a];
        }
    }
    size = hi - lo;
    center = (hi + lo) * 0.5f;
}

// A ratio is the share of size to remove: source 10 and target 15 give 1 - 1.5 = -0.5, which grows
// the axis. A negative target is replaced in Params by the source size, giving ratio 0. A flat
// axis also stays at 0, avoiding a division by zero.
void QN_TransformMesh::ComputeRatios() {
    ScaleRatio = Point3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        if (Params.TargetSize[i] < 0.0f) Params.TargetSize[i] = SourceSize[i];
    // Leaves before the explicit ratio is read, so the object's own size wins over it.
    if (Params.UseObjectSize) return;
    for (int i = 0; i < 3; ++i)
        if (SourceSize[i] > 0.0f) ScaleRatio[i] = 1.0f - Params.TargetSize[i] / SourceSize[i];
    if (Params.UseExplicitRatio) ScaleRatio = Params.ExplicitRatio;
    // A target or ratio that is not a number would spread NaN through the
    // whole mesh: such an axis keeps its size.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(ScaleRatio[i])) ScaleRatio[i] = 0.0f;
}

void QN_TransformMesh::BuildRotation() {
    // The angles are listed in the order the YZX Euler type expects.
    float ang[3] = {Params.Rotation.y, Params.Rotation.z, Params.Rotation.x};
    EulerToMatrix(ang, RotationMatrix, EULERTYPE_YZX);
}

void QN_TransformMesh::Prepare() {
    // Without a source there is nothing to measure: fit as an empty mesh.
    Mesh none;
    Mesh* source = SourceMesh ? SourceMesh : &none;
    GetMeshBounds(source, SourceSize, SourceCenter);
    GetUVWBounds(source, UVWSize, UVWCenter);
    ComputeRatios();
    BuildRotation();
}

void QN_TransformMesh::Transform() {
    Prepare();

    const Point3 C = SourceCenter;
    const Point3 UC = UVWCenter;
    const Point3 k = ScaleRatio;
    const Point3 P = FitOrigin;
    const Point3 m = Params.MirrorSign;
    // With an anchor, this term turns scaling about the center into (v - P) * (1 - k), so the
    // anchor lands exactly on the origin.
    const Point3 E = ScaleAboutAnchor ? (C - P) * k : Point3(0.0f, 0.0f, 0.0f);

    auto fitPoint = [&](const Point3& v) {
        return RotationMatrix.PointTransform((v - ((v - C) * k + P + E)) * m);
    };

    Pivot = fitPoint(Pivot);
    for (int i = 0; i < WorkMesh.numVerts; ++i) WorkMesh.verts[i] = fitPoint(WorkMesh.verts[i]);
    for (int i = 0; i < WorkMesh.numTVerts; ++i) {
        const Point3 t = WorkMesh.tVerts[i];
        WorkMesh.tVerts[i] = t - ((t - UC) * k + P + E);
    }

    // An odd number of mirrored axes turns the mesh inside out: restore the
    // winding so that the normals face outward again.
    if (m.x * m.y * m.z < 0.0f)
        for (int f = 0; f < WorkMesh.numFaces; ++f) WorkMesh.FlipNormal(f);
    WorkMesh.InvalidateGeomCache();

    // Comes after the fit because rotation and scale decide the lowest x; a minimum of -20 moves
    // everything by +20.
    if (StartAtZeroX && WorkMesh.numVerts > 0) {
        WorkMesh.buildBoundingBox();
        Matrix3 shift(1);
        shift.SetTrans(Point3(-WorkMesh.getBoundingBox().pmin.x, 0.0f, 0.0f));
        for (int i = 0; i < WorkMesh.numVerts; ++i) WorkMesh.verts[i] = shift.PointTransform(WorkMesh.verts[i]);
        for (int i = 0; i < WorkMesh.numTVerts; ++i) WorkMesh.tVerts[i] = shift.PointTransform(WorkMesh.tVerts[i]);
    }

    WorkMesh.buildBoundingBox();
    WorkMesh.InvalidateTopologyCache();
    GetMeshBounds(&WorkMesh, ResultSize, ResultCenter);
}

void QN_TransformMesh::UpdateBounds() { GetMeshBounds(&WorkMesh, ResultSize, ResultCenter); }
