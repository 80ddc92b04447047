// QN_BoxProxy: the box that stands in for a source in the viewport when its
// row's "Preview" asks for a box. The box has the source's extents, is
// centred on the origin in X and Y with its base at Z = 0, carries one
// smoothing group and one material ID per side, and twelve texture vertices
// (a unit square for each of the three viewing axes).
#pragma once
#include "maxtypes.h"
#include "mesh.h"

class QN_BoxProxy {
public:
    Mesh BoxMesh;          // the generated box
    float ExtentY = -1.0f; // extent along Y; -1 until set
    float ExtentX = -1.0f; // extent along X; -1 until set
    float ExtentZ = -1.0f; // height; a negative height turns the box downwards

    QN_BoxProxy() = default;

    // Builds BoxMesh from the extents (eight vertices, twelve faces); the
    // time is not used.
    void BuildMesh(TimeValue t);
    // Gives every face its texture face and its side's material ID.
    void BuildMapping();
};

// Writes the quad (a, b, c, d) as the two triangles at faces[face] and
// faces[face + 1]: (a, b, c) and (c, d, a), or (b, a, c) and (d, c, a) with
// flip; both in smoothing group 1 << side, the shared diagonal hidden.
// Advances face by two.
void MakeBoxQuad(Mesh& mesh, int& face, int a, int b, int c, int d, int side, bool flip);

// The side a face looks to: 0, 1, 2 for +X, +Y, +Z and 3, 4, 5 for -X, -Y,
// -Z, by the largest component of (p0 - p2) x (p1 - p0).
int GetBoxFaceSide(const Mesh& mesh, int face);

// value clamped to [lo, hi].
int ClampInt(int value, int lo, int hi);
