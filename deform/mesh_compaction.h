// Compaction of triangle meshes made of repeated blocks (the tile copies of
// a viewport piece): finding the block layout, setting counts without moving
// arrays, replacing faces of the leading and trailing blocks by a mesh of
// new faces, and extracting marked faces into a mesh of their own.
#pragma once
#include <vector>

#include "mesh.h"

// A mesh as `count` blocks of V vertices, F faces and T texture vertices,
// each block's faces using only its own vertices.
struct QN_MeshBlocks {
    int V = 0, F = 0, T = 0, count = 1;
};

// The block layout of m when it is whole copies of tile (vertex, face and
// texture-vertex counts all multiples of the tile's), else m as one block.
QN_MeshBlocks MeshBlocksOf(const Mesh& m, const Mesh& tile);

// Sets the counts of m without moving its arrays when they shrink; tex says
// whether texture vertices and faces are kept in step.
void SetMeshCounts(Mesh& m, int nv, int nf, int nt, bool tex);

// Removes the faces marked in `gone`, and the vertices and texture vertices
// only they used, then appends `extra` (its texture faces too when m has
// texture faces; faces of an untextured extra use texture vertex 0). Marked
// faces may lie only in the first `cs` and the last `count - ce` blocks; the
// blocks between move down whole on up to `workers` threads, and nothing
// moves at all when the leading blocks lose nothing.
void ReplaceEdgeFaces(Mesh& m, const std::vector<unsigned char>& gone, const QN_MeshBlocks& b, int cs, int ce,
                      const Mesh& extra, int workers);

// A mesh of the faces of m marked in `take`, with only the vertices and
// texture vertices they use, in their original order.
Mesh ExtractFaces(const Mesh& m, const std::vector<unsigned char>& take);
