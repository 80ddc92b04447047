// Plane cut of a triangle mesh (the work behind MeshDelta::Slice).
#pragma once
#include "mesh.h"

namespace qnmesh {

// Cuts m's legal faces (only those in fslice when given) by the plane
// {p : N.p = offset}: a vertex is added where an edge crosses the plane
// (shared by the faces on that edge, texture coordinates interpolated),
// vertices within a small tolerance count as on the plane, and every cut
// face becomes sub-triangles of its own winding, material, smoothing group
// and flags, with the cut line visible. With sep the faces in front
// (N.p > offset, or on the plane) and behind stop sharing vertices; with
// remove the faces behind are deleted with the vertices only they used.
// A zero or non-finite normal leaves m unchanged.
void SliceMesh(Mesh& m, Point3 N, float offset, bool sep, bool remove, const BitArray* fslice);

}  // namespace qnmesh
