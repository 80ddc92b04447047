// QN_TransformMesh: fits one source mesh to a row's settings. Scales each
// axis to the target size about the source box centre (or about an anchor
// that then lands on the origin), mirrors, rotates, rescales the texture
// coordinates about their own centre, can shift the result so that its
// lowest X is 0, and carries one extra point (the pivot) through the same
// fit. The source is never changed; the result is WorkMesh. Base of both
// engine classes.
#pragma once
#include "matrix3.h"
#include "mesh.h"
#include "point3.h"
#include "object/transform_params.h"

class QN_TransformMesh {
public:
    Matrix3 RotationMatrix;     // from the Euler angles of Params
    Mesh* SourceMesh;           // not owned; every fit measures it
    Point3 ResultSize;          // box size of the fitted work mesh
    Point3 ResultCenter;        // box centre of the fitted work mesh
    Point3 SourceSize;          // box size of the source
    Point3 UVWSize;             // extent of the source's texture vertices
    Point3 SourceCenter;        // box centre of the source
    Point3 UVWCenter;           // centre of the source's texture vertices
    Point3 ScaleRatio;          // per-axis k; the scale factor is 1 - k
    Point3 FitOrigin;           // the anchor in anchor mode, else the origin
    Mesh WorkMesh;              // copy of the source, fitted in place
    Point3 Pivot;               // set before the fit, read after it
    Point3 Anchor;              // the point anchor mode scales about
    qnTransformParams Params;   // negative TargetSize components become the source size
    bool StartAtZeroX;          // shift the result so that its lowest X is 0
    bool ScaleAboutAnchor;      // anchor mode

    explicit QN_TransformMesh(Mesh* source);
    virtual ~QN_TransformMesh();
    QN_TransformMesh(const QN_TransformMesh&) = delete;
    QN_TransformMesh& operator=(const QN_TransformMesh&) = delete;

    // Box size and centre of mesh; in anchor mode also sets FitOrigin.
    void GetMeshBounds(Mesh* mesh, Point3& size, Point3& center);
    // Extent and centre of mesh's texture vertices; left untouched when the
    // mesh has none.
    void GetUVWBounds(Mesh* mesh, Point3& size, Point3& center);
    void ComputeRatios();
    void BuildRotation();
    // Measures the source and computes ratios and rotation.
    void Prepare();
    // Prepare, then fit WorkMesh and Pivot. A second call fits the already
    // fitted work mesh again, with bounds and ratios taken from the source.
    void Transform();
    Point3 GetSize() { return ResultSize; }
    // Measures WorkMesh again after a caller changed it.
    void UpdateBounds();
};
