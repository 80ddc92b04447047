// Internal mesh editing helpers shared by the mesh operations: keeping a
// subset of faces (with their texture faces and selection bits) and
// dropping the vertices nothing uses any more.
#pragma once
#include <vector>
#include "mesh.h"

namespace qnmesh {

// True when every index of face f is a vertex of m.
inline bool FaceIsLegal(const Mesh& m, int f) {
    const DWORD n = (DWORD)(m.numVerts > 0 ? m.numVerts : 0);
    const Face& fc = m.faces[f];
    return fc.v[0] < n && fc.v[1] < n && fc.v[2] < n;
}

// True when m carries texture faces and texture vertices.
inline bool HasTexture(const Mesh& m) {
    return m.tvFace != nullptr && m.numTVFaces > 0 && m.tVerts != nullptr && m.numTVerts > 0;
}

// Keeps the faces whose keep entry is non-zero, in order, with their texture
// faces and selection bits. With dropUnused, vertices and texture vertices
// no kept face uses are removed too (only when every kept face is legal, so
// that the renumbering is sound). Answers the number of faces removed.
int KeepFaces(Mesh& m, const std::vector<char>& keep, bool dropUnused);

// Removes the vertices and texture vertices no face uses (nothing when a
// face holds an out-of-range index).
void DropUnusedVerts(Mesh& m);

// Keeps the faces whose keep entry is non-zero and removes the vertices
// that only the removed faces used (vertices isolated before stay).
void RemoveFacesAndOrphans(Mesh& m, const std::vector<char>& keep);

}  // namespace qnmesh

namespace qnmesh {

// Appends piece (already in target space) to target: vertices, faces with
// offset indices, texture data as AttachMesh describes.
void Append(Mesh& target, const Mesh& piece);

}  // namespace qnmesh
