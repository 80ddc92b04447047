// Small meshes and independent measurements for the mesh operation tests.
#pragma once
#include <cmath>
#include <map>
#include <tuple>
#include <vector>
#include <utility>

#include "mesh.h"

namespace meshfix {

// An nx by ny grid of unit quads in the XY plane (z = 0), facing +Z, two
// triangles per quad; texture coordinates (x / nx, y / ny, 0) when uv.
inline Mesh Grid(int nx, int ny, bool uv, float z = 0.0f) {
    Mesh m;
    m.setNumVerts((nx + 1) * (ny + 1));
    m.setNumFaces(nx * ny * 2);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) m.setVert(j * (nx + 1) + i, (float)i, (float)j, z);
    if (uv) {
        m.setNumTVerts(m.numVerts);
        m.setNumTVFaces(m.numFaces);
        for (int v = 0; v < m.numVerts; ++v)
            m.setTVert(v, m.verts[v].x / (float)nx, m.verts[v].y / (float)ny, 0.0f);
    }
    int f = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            m.faces[f].setVerts(a, b, c);
            m.faces[f].setEdgeVisFlags(1, 1, 0);
            m.faces[f + 1].setVerts(a, c, d);
            m.faces[f + 1].setEdgeVisFlags(0, 1, 1);
            m.faces[f].setSmGroup(1);
            m.faces[f + 1].setSmGroup(1);
            if (uv) {
                m.tvFace[f].setTVerts(a, b, c);
                m.tvFace[f + 1].setTVerts(a, c, d);
            }
            f += 2;
        }
    return m;
}

inline Point3 FaceCross(const Mesh& m, int f) {
    const Point3 &a = m.verts[m.faces[f].v[0]], &b = m.verts[m.faces[f].v[1]], &c = m.verts[m.faces[f].v[2]];
    return (b - a) ^ (c - a);
}
inline double FaceArea(const Mesh& m, int f) { return 0.5 * FaceCross(m, f).Length(); }

template <class Pred>
double Area(const Mesh& m, Pred pick) {
    double a = 0;
    for (int f = 0; f < m.numFaces; ++f)
        if (pick(f)) a += FaceArea(m, f);
    return a;
}
inline double Area(const Mesh& m) { return Area(m, [](int) { return true; }); }

// Signed volume enclosed by a closed mesh (positive when faces point out).
inline double Volume(const Mesh& m) {
    double v = 0;
    for (int f = 0; f < m.numFaces; ++f) {
        const Point3 &a = m.verts[m.faces[f].v[0]], &b = m.verts[m.faces[f].v[1]], &c = m.verts[m.faces[f].v[2]];
        v += (double)(a % (b ^ c)) / 6.0;
    }
    return v;
}

// Every face index in range, no face repeats a vertex or has zero area,
// no NaN, texture faces (when present) one per face and in range.
inline bool WellFormed(const Mesh& m, double minArea = 1e-9) {
    for (int v = 0; v < m.numVerts; ++v)
        if (!std::isfinite(m.verts[v].x) || !std::isfinite(m.verts[v].y) || !std::isfinite(m.verts[v].z)) return false;
    for (int f = 0; f < m.numFaces; ++f) {
        const Face& fc = m.faces[f];
        for (int k = 0; k < 3; ++k)
            if (fc.v[k] >= (DWORD)m.numVerts) return false;
        if (fc.v[0] == fc.v[1] || fc.v[1] == fc.v[2] || fc.v[0] == fc.v[2]) return false;
        if (FaceArea(m, f) <= minArea) return false;
    }
    if (m.tvFace) {
        if (m.numTVFaces != m.numFaces) return false;
        for (int f = 0; f < m.numTVFaces; ++f)
            for (int k = 0; k < 3; ++k)
                if (m.tvFace[f].t[k] >= (DWORD)m.numTVerts) return false;
    }
    return true;
}

// Every edge is used exactly twice, once in each direction.
inline bool Closed(const Mesh& m) {
    std::map<std::pair<DWORD, DWORD>, int> count;
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) ++count[{m.faces[f].v[k], m.faces[f].v[(k + 1) % 3]}];
    for (const auto& [e, n] : count) {
        if (n != 1) return false;
        auto it = count.find({e.second, e.first});
        if (it == count.end() || it->second != 1) return false;
    }
    return true;
}

// A cube from -s to s of n x n grids per side, outward-facing.
inline Mesh Cube(int n, float s) {
    Mesh out;
    struct Side { Point3 o, u, v; } sides[6] = {
        {{-s, -s, s}, {2 * s, 0, 0}, {0, 2 * s, 0}},   // +Z
        {{-s, s, -s}, {2 * s, 0, 0}, {0, -2 * s, 0}},  // -Z
        {{-s, -s, -s}, {2 * s, 0, 0}, {0, 0, 2 * s}},  // -Y
        {{s, s, -s}, {-2 * s, 0, 0}, {0, 0, 2 * s}},   // +Y
        {{s, -s, -s}, {0, 2 * s, 0}, {0, 0, 2 * s}},   // +X
        {{-s, s, -s}, {0, -2 * s, 0}, {0, 0, 2 * s}},  // -X
    };
    // Shared vertices: snap each grid point to an index by position.
    std::map<std::tuple<int, int, int>, int> index;
    std::vector<Point3> pts;
    std::vector<Face> faces;
    auto vid = [&](const Point3& p) {
        auto key = std::make_tuple((int)std::lround(p.x * 1000), (int)std::lround(p.y * 1000), (int)std::lround(p.z * 1000));
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        pts.push_back(p);
        return index[key] = (int)pts.size() - 1;
    };
    for (const Side& sd : sides)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto P = [&](int a, int b) { return sd.o + sd.u * ((float)a / n) + sd.v * ((float)b / n); };
                int a = vid(P(i, j)), b = vid(P(i + 1, j)), c = vid(P(i + 1, j + 1)), d = vid(P(i, j + 1));
                Face f1, f2;
                f1.setVerts(a, b, c);
                f2.setVerts(a, c, d);
                faces.push_back(f1);
                faces.push_back(f2);
            }
    out.setNumVerts((int)pts.size());
    for (size_t i = 0; i < pts.size(); ++i) out.verts[i] = pts[i];
    out.setNumFaces((int)faces.size());
    for (size_t i = 0; i < faces.size(); ++i) out.faces[i] = faces[i];
    return out;
}

// A unit UV sphere of nlat bands and nlon segments, outward-facing.
inline Mesh Sphere(int nlat, int nlon) {
    Mesh m;
    m.setNumVerts(2 + (nlat - 1) * nlon);
    m.verts[0] = Point3(0, 0, 1);
    m.verts[1] = Point3(0, 0, -1);
    const float pi = 3.14159265f;
    for (int i = 1; i < nlat; ++i)
        for (int j = 0; j < nlon; ++j) {
            const float th = pi * (float)i / (float)nlat, ph = 2 * pi * (float)j / (float)nlon;
            m.verts[2 + (i - 1) * nlon + j] = Point3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
        }
    auto V = [&](int i, int j) { return 2 + (i - 1) * nlon + (j % nlon); };
    std::vector<Face> fs;
    auto add = [&](int a, int b, int c) { Face f; f.setVerts(a, b, c); f.setSmGroup(1); fs.push_back(f); };
    for (int j = 0; j < nlon; ++j) add(0, V(1, j), V(1, j + 1));
    for (int i = 1; i < nlat - 1; ++i)
        for (int j = 0; j < nlon; ++j) {
            add(V(i, j), V(i + 1, j), V(i + 1, j + 1));
            add(V(i, j), V(i + 1, j + 1), V(i, j + 1));
        }
    for (int j = 0; j < nlon; ++j) add(1, V(nlat - 1, j + 1), V(nlat - 1, j));
    m.setNumFaces((int)fs.size());
    for (size_t i = 0; i < fs.size(); ++i) m.faces[i] = fs[i];
    return m;
}

}  // namespace meshfix
