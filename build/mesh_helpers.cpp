#include "build/mesh_helpers.h"

#include <cmath>

#include "object/row_modes.h"

namespace {
// Sources up to this many vertices are small enough to draw as they are;
// above it the optimiser keeps about this many (its bias is the ratio).
constexpr int kOptimizeVertexBudget = 400;
}  // namespace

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

void OptimizeMesh(Mesh* mesh, const QN_RowSettings& settings, bool force) {
    if (!mesh) return;
    const int verts = mesh->getNumVerts();
    if (verts <= kOptimizeVertexBudget) return;
    const bool deform = QN_Distribution::IsDeformKind(settings.Distribution);
    if (deform && !force) return;
    const float normalThreshold = deform ? (float)M_PI / 4.0f : (float)M_PI / 2.0f;
    try {
        mesh->Optimize(normalThreshold, (float)M_PI / 2.0f, (float)kOptimizeVertexBudget / (float)verts, 0.0f,
                       OPTIMIZE_SAVESMOOTHBOUNDRIES | OPTIMIZE_AUTOEDGE);
        mesh->RemoveIllegalFaces();
        mesh->RemoveDegenerateFaces();
        mesh->InvalidateTopologyCache();
        mesh->InvalidateGeomCache();
    } catch (...) {
        // Optimisation is best effort: the mesh stays as far as it got.
    }
}
