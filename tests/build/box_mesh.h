// Small closed meshes for the geometry tests, and independent measures of
// them (signed volume, bounds) that do not go through the code under test.
#pragma once
#include "mesh.h"

#include <cmath>

namespace qntest {

// An axis-aligned box from lo to hi: 8 vertices, 12 outward-wound faces,
// material IDs 0..5 per side, optional texture vertices (x, y, z) / size
// scaled so that u spans [0, 1] along X.
inline Mesh MakeBox(Point3 lo, Point3 hi, bool textured = true) {
    Mesh m;
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    m.setNumFaces(12);
    for (int q = 0; q < 6; ++q) {
        const int* v = quads[q];
        m.faces[2 * q].setVerts(v[0], v[1], v[2]);
        m.faces[2 * q + 1].setVerts(v[0], v[2], v[3]);
        for (int h = 0; h < 2; ++h) {
            m.faces[2 * q + h].setMatID((MtlID)q);
            m.faces[2 * q + h].setSmGroup(1u << q);
            m.faces[2 * q + h].setEdgeVisFlags(1, 1, 0);
        }
    }
    if (textured) {
        m.setNumTVerts(8);
        Point3 size = hi - lo;
        for (int i = 0; i < 8; ++i) {
            Point3 d = m.verts[i] - lo;
            m.tVerts[i] = Point3(d.x / size.x, d.y / (size.y > 0 ? size.y : 1), d.z / (size.z > 0 ? size.z : 1));
        }
        m.setNumTVFaces(12);
        for (int f = 0; f < 12; ++f) m.tvFace[f].setTVerts(m.faces[f].v);
    }
    return m;
}

// Signed volume by the divergence theorem: positive for a closed mesh whose
// faces wind counter-clockwise seen from outside.
inline double SignedVolume(const Mesh& m) {
    double vol = 0;
    for (int f = 0; f < m.numFaces; ++f) {
        const Point3& a = m.verts[m.faces[f].v[0]];
        const Point3& b = m.verts[m.faces[f].v[1]];
        const Point3& c = m.verts[m.faces[f].v[2]];
        vol += (double)(a % (b ^ c)) / 6.0;
    }
    return vol;
}

struct Bounds {
    Point3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    Point3 Size() const { return hi - lo; }
};

inline Bounds PointBounds(const Point3* p, int n) {
    Bounds b;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            b.lo[a] = std::fmin(b.lo[a], p[i][a]);
            b.hi[a] = std::fmax(b.hi[a], p[i][a]);
        }
    return b;
}

}  // namespace qntest
