// Removal of illegal and degenerate faces.
#include <vector>

#include "fault_hooks.h"
#include "mesh.h"
#include "mesh_edit.h"

namespace {

// Compares indices, not positions, so a zero-area face with three distinct vertices is not caught.
bool RepeatsAVertex(const Face& f) { return f.v[0] == f.v[1] || f.v[1] == f.v[2] || f.v[0] == f.v[2]; }

template <class Pred>
int RemoveFacesIf(Mesh& m, Pred bad) {
    std::vector<char> keep((size_t)m.numFaces, 1);
    bool any = false;
    for (int f = 0; f < m.numFaces; ++f)
        if (bad(f)) { keep[(size_t)f] = 0; any = true; }
    // The scan ends before any face moves, because KeepFaces compacts the array in place and would
    // shift the indices under test. Passing false leaves orphaned vertices, so vertex numbering
    // holds.
    return any ? qnmesh::KeepFaces(m, keep, false) : 0;
}

}  // namespace

int Mesh::RemoveIllegalFaces() {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::RemoveIllegalFaces);
    return RemoveFacesIf(*this, [this](int f) { return !qnmesh::FaceIsLegal(*this, f) || RepeatsAVertex(faces[f]); });
}

int Mesh::RemoveDegenerateFaces() {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::RemoveDegenerateFaces);
    return RemoveFacesIf(*this, [this](int f) { return RepeatsAVertex(faces[f]); });
}
