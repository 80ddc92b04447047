#include "build/box_proxy.h"

#include <cmath>

namespace {

// The number of segments along each axis: the proxy is one quad a side.
constexpr int kBoxSegments = 1;

// Material ID of each side (+X, +Y, +Z, -X, -Y, -Z).
constexpr MtlID kSideMaterial[6] = {3, 5, 0, 2, 4, 1};

// Extent used for the mapping: an extent of exactly 0 counts as 0.0001 so
// that a flat box maps without dividing by zero.
float MappingExtent(float e) { return e == 0.0f ? 0.0001f : e; }

// A corner's offset along a box axis as a fraction of the extent, rounded
// (add 0.5, truncate) and kept to the unit square; NaN gives 0.
int RoundToUnit(float fraction) { return fraction + 0.5f >= 1.0f ? 1 : 0; }

}  // namespace

int ClampInt(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

void MakeBoxQuad(Mesh& mesh, int& face, int a, int b, int c, int d, int side, bool flip) {
    const DWORD group = 1u << side;
    Face& f0 = mesh.faces[face];
    Face& f1 = mesh.faces[face + 1];
    if (!flip) {
        f0.setVerts(a, b, c);
        f1.setVerts(c, d, a);
        // Edges a-b, b-c and c-d, d-a are outer; c-a is the diagonal.
        f0.setEdgeVisFlags(1, 1, 0);
        f1.setEdgeVisFlags(1, 1, 0);
    } else {
        f0.setVerts(b, a, c);
        f1.setVerts(d, c, a);
        // Edges b-a, c-b and d-c, a-d are outer; a-c is the diagonal.
        f0.setEdgeVisFlags(1, 0, 1);
        f1.setEdgeVisFlags(1, 0, 1);
    }
    f0.setSmGroup(group);
    f1.setSmGroup(group);
    face += 2;
}

int GetBoxFaceSide(const Mesh& mesh, int face) {
    const Face& f = mesh.faces[face];
    const Point3& p0 = mesh.verts[f.v[0]];
    const Point3& p1 = mesh.verts[f.v[1]];
    const Point3& p2 = mesh.verts[f.v[2]];
    const Point3 n = (p0 - p2) ^ (p1 - p0);
    // Ties go to the lower axis (a degenerate face of a flat box looks
    // along +X).
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(n[a]) > std::fabs(n[axis])) axis = a;
    return n[axis] >= 0.0f ? axis : axis + 3;
}

void QN_BoxProxy::BuildMesh(TimeValue) {
    const int segments = ClampInt(kBoxSegments, 1, 200);
    (void)segments;  // one quad per side; the box is never subdivided
    const float hx = ExtentX / 2.0f, hy = ExtentY / 2.0f;
    BoxMesh.setNumVerts(8);
    for (int i = 0; i < 8; ++i) {
        // Bit 0: +X, bit 1: +Y, bit 2: top.
        BoxMesh.verts[i] = Point3((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? ExtentZ : 0.0f);
    }
    BoxMesh.setNumFaces(12);
    const bool flip = ExtentZ < 0.0f;
    int f = 0;
    MakeBoxQuad(BoxMesh, f, 0, 2, 3, 1, 1, flip);  // base
    MakeBoxQuad(BoxMesh, f, 4, 5, 7, 6, 2, flip);  // top
    MakeBoxQuad(BoxMesh, f, 0, 1, 5, 4, 3, flip);  // -Y
    MakeBoxQuad(BoxMesh, f, 1, 3, 7, 5, 4, flip);  // +X
    MakeBoxQuad(BoxMesh, f, 3, 2, 6, 7, 5, flip);  // +Y
    MakeBoxQuad(BoxMesh, f, 2, 0, 4, 6, 6, flip);  // -X
    BuildMapping();
    BoxMesh.buildBoundingBox();
    BoxMesh.InvalidateGeomCache();
    BoxMesh.InvalidateTopologyCache();
}

void QN_BoxProxy::BuildMapping() {
    // Blocks of four texture vertices: 0 for faces looking along X, 1 along
    // Y, 2 along Z; each the corners of the unit square.
    BoxMesh.setNumTVerts(12);
    for (int block = 0; block < 3; ++block)
        for (int k = 0; k < 4; ++k) BoxMesh.tVerts[block * 4 + k] = UVVert((k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f, 0.0f);
    BoxMesh.setNumTVFaces(BoxMesh.getNumFaces());

    const Point3 low(-ExtentX / 2.0f, -ExtentY / 2.0f, 0.0f);
    const Point3 extent(MappingExtent(ExtentX), MappingExtent(ExtentY), MappingExtent(ExtentZ));
    for (int f = 0; f < BoxMesh.getNumFaces(); ++f) {
        const int side = GetBoxFaceSide(BoxMesh, f);
        const int axis = side % 3;
        // U and V axes of the block: X-looking faces map (Y, Z), Y-looking
        // (X, Z), Z-looking (X, Y).
        const int uAxis = axis == 0 ? 1 : 0;
        const int vAxis = axis == 2 ? 1 : 2;
        const bool mirrorU = side == 3 || side == 1 || side == 5;  // -X, +Y, -Z
        DWORD tv[3];
        for (int c = 0; c < 3; ++c) {
            const Point3 d = BoxMesh.verts[BoxMesh.faces[f].v[c]] - low;
            int u = RoundToUnit(d[uAxis] / extent[uAxis]);
            const int v = RoundToUnit(d[vAxis] / extent[vAxis]);
            if (mirrorU) u = 1 - u;
            tv[c] = (DWORD)(axis * 4 + v * 2 + u);
        }
        BoxMesh.tvFace[f].setTVerts(tv);
        BoxMesh.setFaceMtlIndex(f, kSideMaterial[side]);
    }
}
