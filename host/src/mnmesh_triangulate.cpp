// Polygon triangulation shared by OutToTri and the slicer: a fan on convex
// polygons, ear clipping in the polygon's plane otherwise.
#include "mnmesh_triangulate.h"
#include <cmath>
#include "mnmesh.h"

// Turns a polygon into corner triples and replaces a mesh face by its triangles.
// MNSplitFaceIntoTriangles copies the face, lets TriangulateFace gather the corner positions for
// Triangulate, and then turns the returned corner numbers into vertex and map indices. Triangulate
// takes its projection plane from MNPolygonNormal, fans when no corner turns clockwise there, and
// clips ears otherwise. The triangulator's buffers are overwritten from call to call, so one
// instance must not be used by two threads at once.
Point3 MNPolygonNormal(const Point3* p, int deg) {
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < deg; ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % deg];
        nx += ((double)a.y - b.y) * ((double)a.z + b.z);
        ny += ((double)a.z - b.z) * ((double)a.x + b.x);
        nz += ((double)a.x - b.x) * ((double)a.y + b.y);
    }
    return Point3((float)nx, (float)ny, (float)nz);
}

namespace {
// Twice the signed area of triangle a, b, c: positive when the path turns left at b, zero when the
// three are collinear.
inline double cross2(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
}

// The triples appended to tris are corner numbers within the face, 0 to deg - 1, not indices into
// verts.
void MNPolyTriangulator::TriangulateFace(const MNFace& f, const MNVert* verts, std::vector<int>& tris) {
    pts_.resize((size_t)f.deg);
    for (int i = 0; i < f.deg; ++i) pts_[(size_t)i] = verts[f.vtx[i]].p;
    Triangulate(pts_.data(), f.deg, tris);
}

void MNPolyTriangulator::Triangulate(const Point3* p, int deg, std::vector<int>& tris) {
    if (deg < 3) return;
    // For deg 4 and from 1 this gives (1,2,3) and (1,3,0); the modulo wraps past the last corner
    // and keeps the winding.
    auto fan = [&](int from) {
        for (int i = 1; i + 1 < deg; ++i) {
            tris.push_back(from);
            tris.push_back((from + i) % deg);
            tris.push_back((from + i + 1) % deg);
        }
    };
    if (deg == 3) { fan(0); return; }

    // Project onto the plane across the largest normal component, oriented
    // so that the polygon runs counter-clockwise.
    Point3 n = MNPolygonNormal(p, deg);
    double an[3] = {std::fabs((double)n.x), std::fabs((double)n.y), std::fabs((double)n.z)};
    // Written as a negated comparison so that a NaN sum also lands here; without a usable normal
    // there is no plane to project onto.
    if (!(an[0] + an[1] + an[2] > 0.0) || !std::isfinite(an[0] + an[1] + an[2])) { fan(0); return; }
    int drop = an[0] >= an[1] ? (an[0] >= an[2] ? 0 : 2) : (an[1] >= an[2] ? 1 : 2);
    // Taking the two axes in cyclic order keeps the orientation, and flip mirrors the second one
    // for a negative normal. A normal of (0,-2,0) drops y and projects to (z,-x).
    int ax = (drop + 1) % 3, ay = (drop + 2) % 3;
    bool flip = n[drop] < 0;
    u.resize((size_t)deg);
    w.resize((size_t)deg);
    for (int i = 0; i < deg; ++i) {
        u[(size_t)i] = p[i][ax];
        w[(size_t)i] = flip ? -(double)p[i][ay] : (double)p[i][ay];
    }

    // Convex (collinear corners allowed): fan from a strictly convex corner,
    // so that no triangle of the fan is flat when another choice exists.
    bool convex = true;
    int sharp = -1;
    for (int i = 0; i < deg && convex; ++i) {
        int a = (i + deg - 1) % deg, b = (i + 1) % deg;
        double c = cross2(u[(size_t)a], w[(size_t)a], u[(size_t)i], w[(size_t)i], u[(size_t)b], w[(size_t)b]);
        if (c < 0) convex = false;
        else if (c > 0 && sharp < 0) sharp = i;
    }
    if (convex) {
        // A fan from corner s is flat only where s is collinear with the
        // fan's edges; starting at the first strictly convex corner avoids
        // that for quads and for polygons with collinear runs of one corner.
        fan(sharp < 0 ? 0 : sharp);
        return;
    }

    // Ear clipping.
    ring.resize((size_t)deg);
    for (int i = 0; i < deg; ++i) ring[(size_t)i] = i;
    int guard = deg * deg + 8;
    while ((int)ring.size() > 3 && guard-- > 0) {
        const int m = (int)ring.size();
        int ear = -1, best = -1;
        double bestC = -1e300;
        for (int k = 0; k < m && ear < 0; ++k) {
            int a = ring[(size_t)((k + m - 1) % m)], b = ring[(size_t)k], c = ring[(size_t)((k + 1) % m)];
            double cr = cross2(u[(size_t)a], w[(size_t)a], u[(size_t)b], w[(size_t)b], u[(size_t)c], w[(size_t)c]);
            if (cr > bestC) { bestC = cr; best = k; }
            // A reflex or flat corner is no ear, but line order matters: it has already been
            // considered for best above.
            if (cr <= 0) continue;
            bool blocked = false;
            for (int j = 0; j < m && !blocked; ++j) {
                int q = ring[(size_t)j];
                if (q == a || q == b || q == c) continue;
                double qu = u[(size_t)q], qw = w[(size_t)q];
                // Corners lying exactly on a, b or c do not block, or polygons that touch
                // themselves at a repeated point would find no ear there.
                if ((qu == u[(size_t)a] && qw == w[(size_t)a]) || (qu == u[(size_t)b] && qw == w[(size_t)b]) ||
                    (qu == u[(size_t)c] && qw == w[(size_t)c]))
                    continue;
                double c1 = cross2(u[(size_t)a], w[(size_t)a], u[(size_t)b], w[(size_t)b], qu, qw);
                double c2 = cross2(u[(size_t)b], w[(size_t)b], u[(size_t)c], w[(size_t)c], qu, qw);
                double c3 = cross2(u[(size_t)c], w[(size_t)c], u[(size_t)a], w[(size_t)a], qu, qw);
                // The test includes the triangle's border, so a corner lying on the new diagonal
                // blocks the ear too.
                if (c1 >= 0 && c2 >= 0 && c3 >= 0) blocked = true;
            }
            if (!blocked) ear = k;
        }
        if (ear < 0) ear = best < 0 ? 0 : best;   // self-touching input: clip the most convex corner
        int a = ring[(size_t)((ear + m - 1) % m)], b = ring[(size_t)ear], c = ring[(size_t)((ear + 1) % m)];
        tris.push_back(a);
        tris.push_back(b);
        tris.push_back(c);
        // Erasing keeps the remaining corners in winding order; deg - 3 clips plus the final
        // triple make deg - 2 triangles.
        ring.erase(ring.begin() + ear);
    }
    tris.push_back(ring[0]);
    tris.push_back(ring[1]);
    tris.push_back(ring[2]);
}

void MNSplitFaceIntoTriangles(MNMesh& mm, int fi, MNPolyTriangulator& tri, std::vector<int>& corners) {
    if (fi < 0 || fi >= mm.numf || mm.F(fi)->deg <= 3) return;
    MNMap* map = mm.MapActive(1) && mm.M(1)->numf == mm.numf ? mm.M(1) : nullptr;
    // Held by value because the first triangle overwrites face fi while later ones still read the
    // original corners.
    const MNFace orig = *mm.F(fi);
    MNMapFace origT;
    if (map) origT = *map->F(fi);
    // With a differing corner count the map corners cannot be matched, so the triangles get map
    // vertex 0 instead.
    const bool mapOk = map && origT.deg == orig.deg;
    corners.clear();
    tri.TriangulateFace(orig, mm.VertArray().data(), corners);
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
        int c[3] = {corners[k], corners[k + 1], corners[k + 2]};
        int vv[3], tt[3];
        bool vis[3];
        for (int j = 0; j < 3; ++j) {
            vv[j] = orig.vtx[c[j]];
            tt[j] = mapOk ? origT.tv[c[j]] : 0;
            // An edge keeps its visibility flag only if it joins consecutive corners of the
            // original. In triangle (0,2,3) of a quad, 0-2 is a hidden diagonal, while 2-3 and 3-0
            // take the flags of edges 2 and 3.
            vis[j] = c[(j + 1) % 3] == (c[j] + 1) % orig.deg && orig.GetEdgeVis(c[j]);
        }
        int target = fi;
        if (k == 0) mm.F(fi)->MakePoly(3, vv, vis);
        else target = mm.NewFace(fi, 3, vv, vis);
        if (map) map->F(target)->MakePoly(3, tt);
    }
}
