// Small meshes and independent measurements for the polygon mesh tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "mesh.h"
#include "mnmesh.h"

namespace mnfix {

// Adds a quad a-b-c-d as two triangles with the diagonal a-c invisible.
inline void addQuad(Mesh& m, int& fi, int a, int b, int c, int d, MtlID mat, int& ti, bool uv) {
    Face& f0 = m.faces[fi];
    f0.setVerts(a, b, c);
    f0.setEdgeVisFlags(EDGE_VIS, EDGE_VIS, EDGE_INVIS);
    f0.setMatID(mat);
    f0.setSmGroup(1u << mat);
    Face& f1 = m.faces[fi + 1];
    f1.setVerts(a, c, d);
    f1.setEdgeVisFlags(EDGE_INVIS, EDGE_VIS, EDGE_VIS);
    f1.setMatID(mat);
    f1.setSmGroup(1u << mat);
    if (uv) {
        m.tvFace[fi].setTVerts(ti, ti + 1, ti + 2);
        m.tvFace[fi + 1].setTVerts(ti, ti + 2, ti + 3);
        m.tVerts[ti] = UVVert(0, 0, 0);
        m.tVerts[ti + 1] = UVVert(1, 0, 0);
        m.tVerts[ti + 2] = UVVert(1, 1, 0);
        m.tVerts[ti + 3] = UVVert(0, 1, 0);
        ti += 4;
    }
    fi += 2;
}

// A closed box from lo to hi, one material ID per side (0..5), outward
// normals, and per-side texture coordinates when uv is set.
inline Mesh box(Point3 lo, Point3 hi, bool uv = true) {
    Mesh m;
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    m.setNumFaces(12);
    if (uv) { m.setNumTVerts(24); m.setNumTVFaces(12); }
    int fi = 0, ti = 0;
    addQuad(m, fi, 0, 2, 3, 1, 0, ti, uv);   // -Z
    addQuad(m, fi, 4, 5, 7, 6, 1, ti, uv);   // +Z
    addQuad(m, fi, 0, 1, 5, 4, 2, ti, uv);   // -Y
    addQuad(m, fi, 2, 6, 7, 3, 3, ti, uv);   // +Y
    addQuad(m, fi, 0, 4, 6, 2, 4, ti, uv);   // -X
    addQuad(m, fi, 1, 3, 7, 5, 5, ti, uv);   // +X
    return m;
}

// An open grid in the XY plane of nx by ny quads over [0,sx] x [0,sy], with
// z from height(x, y), texture coordinates (x/sx, y/sy), material IDs by
// column parity.
template <class H>
inline Mesh grid(int nx, int ny, float sx, float sy, H height, bool uv = true) {
    Mesh m;
    const int vx = nx + 1, vy = ny + 1;
    m.setNumVerts(vx * vy);
    for (int j = 0; j < vy; ++j)
        for (int i = 0; i < vx; ++i) {
            float x = sx * i / nx, y = sy * j / ny;
            m.verts[j * vx + i] = Point3(x, y, height(x, y));
        }
    m.setNumFaces(2 * nx * ny);
    if (uv) {
        m.setNumTVerts(vx * vy);
        for (int j = 0; j < vy; ++j)
            for (int i = 0; i < vx; ++i) m.tVerts[j * vx + i] = UVVert((float)i / nx, (float)j / ny, 0);
        m.setNumTVFaces(2 * nx * ny);
    }
    int fi = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = j * vx + i, b = a + 1, c = a + vx + 1, d = a + vx;
            Face& f0 = m.faces[fi];
            f0.setVerts(a, b, c);
            f0.setEdgeVisFlags(EDGE_VIS, EDGE_VIS, EDGE_INVIS);
            f0.setMatID((MtlID)(i & 1));
            Face& f1 = m.faces[fi + 1];
            f1.setVerts(a, c, d);
            f1.setEdgeVisFlags(EDGE_INVIS, EDGE_VIS, EDGE_VIS);
            f1.setMatID((MtlID)(i & 1));
            if (uv) { m.tvFace[fi].setTVerts(a, b, c); m.tvFace[fi + 1].setTVerts(a, c, d); }
            fi += 2;
        }
    return m;
}

inline Mesh flatGrid(int nx, int ny, float sx, float sy, bool uv = true) {
    return grid(nx, ny, sx, sy, [](float, float) { return 0.0f; }, uv);
}

// A closed, jittered UV sphere (seeded), triangles only.
inline Mesh jitterSphere(unsigned seed, int rings = 6, int segs = 8, float r = 5) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jit(0.8f, 1.2f);
    Mesh m;
    const int nv = 2 + (rings - 1) * segs;
    m.setNumVerts(nv);
    m.verts[0] = Point3(0, 0, r * jit(rng));
    m.verts[nv - 1] = Point3(0, 0, -r * jit(rng));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
            float rr = r * jit(rng);
            m.verts[1 + (i - 1) * segs + j] = Point3(rr * std::sin(th) * std::cos(ph), rr * std::sin(th) * std::sin(ph), rr * std::cos(th));
        }
    std::vector<Face> fs;
    auto tri = [&](int a, int b, int c) { Face f; f.setVerts(a, b, c); f.setEdgeVisFlags(1, 1, 1); f.setMatID((MtlID)(fs.size() % 3)); fs.push_back(f); };
    for (int j = 0; j < segs; ++j) tri(0, 1 + j, 1 + (j + 1) % segs);
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < segs; ++j) {
            int a = 1 + (i - 1) * segs + j, b = 1 + (i - 1) * segs + (j + 1) % segs;
            int c = a + segs, d = b + segs;
            tri(a, c, d);
            tri(a, d, b);
        }
    for (int j = 0; j < segs; ++j) tri(nv - 1, 1 + (rings - 2) * segs + (j + 1) % segs, 1 + (rings - 2) * segs + j);
    m.setNumFaces((int)fs.size());
    for (size_t i = 0; i < fs.size(); ++i) m.faces[i] = fs[i];
    // Texture coordinates from the position (a planar projection).
    m.setNumTVerts(nv);
    for (int i = 0; i < nv; ++i) m.tVerts[i] = UVVert(m.verts[i].x / 10 + 0.5f, m.verts[i].y / 10 + 0.5f, 0);
    m.setNumTVFaces((int)fs.size());
    for (size_t i = 0; i < fs.size(); ++i) m.tvFace[i].setTVerts(fs[i].v);
    return m;
}

// ---------------------------------------------------------------- measures

inline double triArea(const Point3& a, const Point3& b, const Point3& c) {
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

inline double meshArea(const Mesh& m) {
    double a = 0;
    for (int i = 0; i < m.numFaces; ++i) a += triArea(m.verts[m.faces[i].v[0]], m.verts[m.faces[i].v[1]], m.verts[m.faces[i].v[2]]);
    return a;
}

// Area per material ID.
inline std::map<int, double> areaByMaterial(const Mesh& m) {
    std::map<int, double> r;
    for (int i = 0; i < m.numFaces; ++i)
        r[m.faces[i].getMatID()] += triArea(m.verts[m.faces[i].v[0]], m.verts[m.faces[i].v[1]], m.verts[m.faces[i].v[2]]);
    return r;
}

// Area of the triangles of m on the front side of {p : n.p = off}
// (n unit), by clipping each triangle.
inline double areaInFront(const Mesh& m, Point3 n, float off, int matID = -1) {
    double total = 0;
    for (int i = 0; i < m.numFaces; ++i) {
        if (matID >= 0 && m.faces[i].getMatID() != matID) continue;
        std::vector<Point3> poly, out;
        for (int k = 0; k < 3; ++k) poly.push_back(m.verts[m.faces[i].v[k]]);
        for (size_t k = 0; k < poly.size(); ++k) {
            const Point3& a = poly[k];
            const Point3& b = poly[(k + 1) % poly.size()];
            double da = (double)n.x * a.x + (double)n.y * a.y + (double)n.z * a.z - off;
            double db = (double)n.x * b.x + (double)n.y * b.y + (double)n.z * b.z - off;
            if (da >= 0) out.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                double t = da / (da - db);
                out.push_back(Point3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)));
            }
        }
        for (size_t k = 1; k + 1 < out.size(); ++k) total += triArea(out[0], out[k], out[k + 1]);
    }
    return total;
}

// Area of the live polygons of an MNMesh, each by its own Newell normal.
inline double polyArea(const MNMesh& mm) {
    double a = 0;
    for (int i = 0; i < mm.numf; ++i) {
        const MNFace* f = mm.F(i);
        if (f->GetFlag(MN_DEAD)) continue;
        double nx = 0, ny = 0, nz = 0;
        for (int k = 0; k < f->deg; ++k) {
            const Point3& p = mm.P(f->vtx[k]);
            const Point3& q = mm.P(f->vtx[(k + 1) % f->deg]);
            nx += ((double)p.y * q.z - (double)p.z * q.y);
            ny += ((double)p.z * q.x - (double)p.x * q.z);
            nz += ((double)p.x * q.y - (double)p.y * q.x);
        }
        a += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
    }
    return a;
}

inline int liveFaces(const MNMesh& mm) {
    int n = 0;
    for (int i = 0; i < mm.numf; ++i) n += !mm.F(i)->GetFlag(MN_DEAD);
    return n;
}

// Edges of live faces used by exactly one face, counted by vertex pair.
inline int openEdges(const Mesh& m) {
    std::map<std::pair<int, int>, int> uses;
    for (int i = 0; i < m.numFaces; ++i)
        for (int k = 0; k < 3; ++k) {
            int a = (int)m.faces[i].v[k], b = (int)m.faces[i].v[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    int n = 0;
    for (auto& [k, c] : uses) n += c == 1;
    return n;
}

inline bool allFinite(const Mesh& m) {
    for (int i = 0; i < m.numVerts; ++i)
        if (!std::isfinite(m.verts[i].x) || !std::isfinite(m.verts[i].y) || !std::isfinite(m.verts[i].z)) return false;
    for (int i = 0; i < m.numTVerts; ++i)
        if (!std::isfinite(m.tVerts[i].x) || !std::isfinite(m.tVerts[i].y)) return false;
    return true;
}

// Checks that the mesh's edges are those FillInMesh would build from its
// faces: every corner's edge joins its two vertices and lists the face,
// every live edge is used by the faces it lists, and the live edge and
// border counts match a fresh build. Answers an empty string when sound.
inline std::string edgeProblems(const MNMesh& mm) {
    if (!mm.GetFlag(MN_MESH_FILLED_IN)) return "not filled in";
    std::vector<int> uses((size_t)mm.nume, 0);
    for (int f = 0; f < mm.numf; ++f) {
        const MNFace* F = mm.F(f);
        if (F->GetFlag(MN_DEAD)) continue;
        for (int k = 0; k < F->deg; ++k) {
            int e = F->edg[k];
            if (e < 0 || e >= mm.nume) return "face " + std::to_string(f) + " has no edge at corner " + std::to_string(k);
            const MNEdge* E = mm.E(e);
            int a = F->vtx[k], b = F->vtx[(k + 1) % F->deg];
            if (E->GetFlag(MN_DEAD)) return "face " + std::to_string(f) + " uses a dead edge";
            if (!((E->v1 == a && E->v2 == b) || (E->v1 == b && E->v2 == a))) return "edge " + std::to_string(e) + " joins other vertices";
            if (E->f1 != f && E->f2 != f) return "edge " + std::to_string(e) + " does not list face " + std::to_string(f);
            ++uses[(size_t)e];
        }
    }
    int live = 0, borders = 0;
    for (int e = 0; e < mm.nume; ++e) {
        const MNEdge* E = mm.E(e);
        if (E->GetFlag(MN_DEAD)) continue;
        ++live;
        borders += E->f2 < 0;
        if (uses[(size_t)e] != (E->f2 < 0 ? 1 : 2)) return "edge " + std::to_string(e) + " is used " + std::to_string(uses[(size_t)e]) + " times";
        if (E->f1 < 0) return "edge " + std::to_string(e) + " has no face";
    }
    MNMesh fresh(mm);
    fresh.FillInMesh();
    int freshBorders = 0;
    for (int e = 0; e < fresh.nume; ++e) freshBorders += fresh.E(e)->f2 < 0;
    if (live != fresh.nume) return "edge count " + std::to_string(live) + ", fresh " + std::to_string(fresh.nume);
    if (borders != freshBorders) return "border count " + std::to_string(borders) + ", fresh " + std::to_string(freshBorders);
    return "";
}

}  // namespace mnfix
