// Bytes a mesh's arrays hold: the yardstick the benchmarks compare their
// output against (a plain copy of the same number of bytes).
#pragma once
#include <cstddef>

#include "mesh.h"

inline size_t MeshBytes(const Mesh& m) {
    return sizeof(Point3) * (size_t)m.numVerts + sizeof(Face) * (size_t)m.numFaces +
           sizeof(UVVert) * (size_t)m.numTVerts + sizeof(TVFace) * (size_t)m.numTVFaces;
}
