// Built-in source meshes: a general extrusion of a profile along X, and the
// box and the cylinder made from it.
#include "tools/morlex/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace morlex {

namespace {

double SignedArea(const std::vector<Point2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point2& u = p[i];
        const Point2& v = p[(i + 1) % p.size()];
        a += (double)u.x * v.y - (double)v.x * u.y;
    }
    return a / 2;
}

double Cross(const Point2& a, const Point2& b, const Point2& c) {
    return ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
}

bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Triangles of a counter-clockwise simple polygon by ear clipping; a polygon
// in which no ear is found (self-touching input) is finished as a fan.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Point2>& p) {
    std::vector<int> left(p.size());
    std::iota(left.begin(), left.end(), 0);
    std::vector<std::array<int, 3>> tris;
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < left.size() && !clipped; ++i) {
            const int a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
            if (Cross(p[a], p[b], p[c]) <= 0) continue;
            bool empty = true;
            for (int k : left)
                if (k != a && k != b && k != c && InTriangle(p[k], p[a], p[b], p[c])) empty = false;
            if (!empty) continue;
            tris.push_back({a, b, c});
            left.erase(left.begin() + (long)i);
            clipped = true;
        }
        if (!clipped) break;
    }
    for (size_t i = 1; i + 1 < left.size(); ++i) tris.push_back({left[0], left[i], left[i + 1]});
    return tris;
}

bool ProfileEdge(int a, int b, int n) { return (a + 1) % n == b || (b + 1) % n == a; }

}  // namespace

Mesh MakeExtrusion(const std::vector<Point2>& profileIn, float length, MtlID mtl) {
    Mesh m;
    std::vector<Point2> p = profileIn;
    const double area = SignedArea(p);
    if (p.size() < 3 || area == 0 || !std::isfinite(area)) return m;
    if (area < 0) std::reverse(p.begin(), p.end());
    const int n = (int)p.size();
    const auto caps = Triangulate(p);

    m.setNumVerts(2 * n);
    for (int i = 0; i < n; ++i) {
        m.verts[i] = Point3(0.0f, p[i].x, p[i].y);
        m.verts[n + i] = Point3(length, p[i].x, p[i].y);
    }
    const int numFaces = 2 * n + 2 * (int)caps.size();
    m.setNumFaces(numFaces);
    m.setNumTVFaces(numFaces);
    // Texture vertices: the sides unrolled (n + 1 columns, the seam twice)
    // at both ends, then each cap projected onto its own unit square.
    m.setNumTVerts(2 * (n + 1) + 2 * n);
    std::vector<double> perimeter(n + 1, 0.0);
    for (int i = 0; i < n; ++i) {
        const Point2& a = p[i];
        const Point2& b = p[(i + 1) % n];
        perimeter[i + 1] = perimeter[i] + std::hypot((double)b.x - a.x, (double)b.y - a.y);
    }
    for (int i = 0; i <= n; ++i) {
        const float v = (float)(perimeter[i] / perimeter[n]);
        m.tVerts[i] = UVVert(0.0f, v, 0.0f);
        m.tVerts[n + 1 + i] = UVVert(1.0f, v, 0.0f);
    }
    Point2 lo = p[0], hi = p[0];
    for (const Point2& q : p) {
        lo = Point2(std::min(lo.x, q.x), std::min(lo.y, q.y));
        hi = Point2(std::max(hi.x, q.x), std::max(hi.y, q.y));
    }
    const float w = hi.x > lo.x ? hi.x - lo.x : 1.0f, h = hi.y > lo.y ? hi.y - lo.y : 1.0f;
    const int capT = 2 * (n + 1);
    for (int i = 0; i < n; ++i) {
        const UVVert uv((p[i].x - lo.x) / w, (p[i].y - lo.y) / h, 0.0f);
        m.tVerts[capT + i] = uv;
        m.tVerts[capT + n + i] = uv;
    }

    int f = 0;
    auto face = [&](int a, int b, int c, int ta, int tb, int tc, bool ab, bool bc, bool ca, DWORD sm) {
        m.faces[f].setVerts(a, b, c);
        m.faces[f].setEdgeVisFlags(ab, bc, ca);
        m.faces[f].setMatID(mtl);
        m.faces[f].setSmGroup(sm);
        m.tvFace[f].setTVerts((DWORD)ta, (DWORD)tb, (DWORD)tc);
        ++f;
    };
    // Sides: quad (i, j, n + j, n + i) with the diagonal i - (n + j) hidden,
    // wound so that its normal points away from the profile's inside.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        face(i, j, n + j, i, i + 1, n + 1 + i + 1, true, true, false, 0);
        face(i, n + j, n + i, i, n + 1 + i + 1, n + 1 + i, false, true, true, 0);
    }
    // Caps: the start cap faces -X, the end cap +X.
    for (const auto& t : caps) {
        face(t[0], t[2], t[1], capT + t[0], capT + t[2], capT + t[1], ProfileEdge(t[0], t[2], n),
             ProfileEdge(t[2], t[1], n), ProfileEdge(t[1], t[0], n), 0);
        face(n + t[0], n + t[1], n + t[2], capT + n + t[0], capT + n + t[1], capT + n + t[2],
             ProfileEdge(t[0], t[1], n), ProfileEdge(t[1], t[2], n), ProfileEdge(t[2], t[0], n), 0);
    }
    return m;
}

Mesh MakeBox(const Point3& size, MtlID mtl) {
    const std::vector<Point2> rect = {{-size.y / 2, 0.0f}, {size.y / 2, 0.0f}, {size.y / 2, size.z}, {-size.y / 2, size.z}};
    Mesh m = MakeExtrusion(rect, size.x, mtl);
    for (int i = 0; i < m.numVerts; ++i) m.verts[i].x -= size.x / 2;
    return m;
}

Mesh MakeCylinder(float radius, float height, int sides, MtlID mtl) {
    std::vector<Point2> circle;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * M_PI * i / sides;
        circle.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    Mesh m = MakeExtrusion(circle, height, mtl);
    // (x, y, z) -> (y, z, x): the sweep axis becomes Z, the turn keeps the
    // faces' winding.
    for (int i = 0; i < m.numVerts; ++i) m.verts[i] = Point3(m.verts[i].y, m.verts[i].z, m.verts[i].x);
    for (int i = 0; i < 2 * sides; ++i) m.faces[i].setSmGroup(1);
    return m;
}

}  // namespace morlex
