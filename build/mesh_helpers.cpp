#include "build/mesh_helpers.h"

#include <cmath>

void AttachMeshWithTM(Mesh* target, Mesh* source, Matrix3* tm) {
    if (!target || !source || source->getNumVerts() == 0) return;
    const Matrix3 identity(1);
    const Matrix3& m = tm ? *tm : identity;
    if (target->getNumVerts() == 0) {
        *target = *source;
        for (int i = 0; i < target->numVerts; ++i) target->verts[i] = m.PointTransform(target->verts[i]);
        target->InvalidateGeomCache();
        return;
    }
    try {
        Matrix3 relative = m;
        MeshDelta delta(*target);
        delta.AttachMesh(*target, *source, relative, 0);
        delta.Apply(*target);
    } catch (...) {
        // The attach is abandoned; the target keeps what the host left.
    }
}

void ClearMesh(Mesh* mesh) {
    if (!mesh) return;
    mesh->setNumVerts(0, FALSE);
    mesh->setNumFaces(0, FALSE);
    mesh->setNumTVerts(0, FALSE);
    mesh->setNumTVFaces(0, FALSE);
}

void OptimizeMesh(Mesh* mesh, QN_RowSettings settings, bool force) {
    if (!mesh) return;
    const int verts = mesh->getNumVerts();
    if (verts <= 400) return;
    const bool deform = settings.Distribution == 0 || settings.Distribution == 4;
    if (deform && !force) return;
    const float normalThreshold = deform ? (float)M_PI / 4.0f : (float)M_PI / 2.0f;
    try {
        mesh->Optimize(normalThreshold, (float)M_PI / 2.0f, 400.0f / (float)verts, 0.0f,
                       OPTIMIZE_SAVESMOOTHBOUNDRIES | OPTIMIZE_AUTOEDGE);
        mesh->RemoveIllegalFaces();
        mesh->RemoveDegenerateFaces();
        mesh->InvalidateTopologyCache();
        mesh->InvalidateGeomCache();
    } catch (...) {
        // Optimisation is best effort: the mesh stays as far as it got.
    }
}
