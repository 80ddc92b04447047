// The tile strip of the deform engine: placing the fitted tile, slicing it
// for smooth bending, counting and repeating the copies, trimming the start.
#include <algorithm>
#include <cmath>

#include "build/mesh_helpers.h"
#include "deform/tile_repeat.h"
#include "deform/transform_mesh_to_spline.h"
#include "object/row_modes.h"

namespace {
constexpr float kCutThreshold = 0.0001f;
// The largest polygon the merge after a seam weld makes.
constexpr int kMaxSeamMergeDegree = 64;

struct XRange {
    float lo = 1e30f, hi = -1e30f;
};

XRange MeshXRange(const Mesh& m) {
    XRange r;
    for (int i = 0; i < m.numVerts; ++i) {
        r.lo = std::min(r.lo, m.verts[i].x);
        r.hi = std::max(r.hi, m.verts[i].x);
    }
    return r;
}
// A tile with texture vertices and texture faces has texture coordinates
// even when its texture faces stop short of its faces or name a missing
// texture vertex: such faces take texture vertex 0, as the polygon mesh of
// a full-quality strip gives them. Afterwards every face has its texture
// face in range, which the viewport strip needs to carry the texture.
void CompleteTextureFaces(Mesh& m) {
    if (m.numTVerts <= 0 || !m.tvFace || m.numTVFaces <= 0) return;
    if (m.numTVFaces != m.numFaces) m.setNumTVFaces(m.numFaces, TRUE, m.numTVFaces);
    for (int f = 0; f < m.numTVFaces; ++f)
        for (DWORD& t : m.tvFace[f].t)
            if (t >= (DWORD)m.numTVerts) t = 0;
}
// Whether every face and texture face of m names its own vertices: only
// then does a copy of m convert alone as it does inside a strip of copies.
bool IndicesInRange(const Mesh& m) {
    for (int f = 0; f < m.numFaces; ++f)
        for (DWORD v : m.faces[f].v)
            if (v >= (DWORD)m.numVerts) return false;
    for (int f = 0; m.tvFace && f < m.numTVFaces; ++f)
        for (DWORD t : m.tvFace[f].t)
            if (t >= (DWORD)m.numTVerts) return false;
    return true;
}
}  // namespace

void QNN1_TransformMeshToSpline::CenterMesh(Mesh* mesh, bool keepX, float x0) {
    if (!mesh || mesh->numVerts == 0) return;
    Point3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (int i = 0; i < mesh->numVerts; ++i) {
        const Point3& p = mesh->verts[i];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    const Point3 c = (lo + hi) * 0.5f;
    const Point3 d(keepX ? -c.x : x0 - lo.x, -c.y, -c.z);
    for (int i = 0; i < mesh->numVerts; ++i) mesh->verts[i] += d;
    mesh->InvalidateGeomCache();
}

void QNN1_TransformMeshToSpline::BuildTile(float length) {
    Tile = WorkMesh;
    CompleteTextureFaces(Tile);
    SliceTile();

    // Copies needed for the length; the division is done in double so that a
    // huge or broken length cannot turn into a wrapped integer.
    const double step = (double)Settings.TileLength + (double)Settings.Distance;
    double c = step > 0 && length > 0 ? std::floor((double)length / step) : 0.0;
    if (!(c >= 0)) c = 0;  // NaN
    long long copies = c > kMaxTileCopies ? (long long)kMaxTileCopies + 1 : (long long)c;
    if (copies > kMaxTileCopies) {
        copies = kMaxTileCopies;
        if ((long long)Tile.numFaces * kMaxTileCopies > 1000000) copies = kLargeTileCopies;
    }
    // A full-quality strip comes out cleaned (and welded).
    RepeatTile((int)copies + 1, 0.0f);
}

void QNN1_TransformMeshToSpline::SliceTile() {
    // A viewport preview optimises the tile; deform rows are optimised only
    // when forced, so the force is given.
    if (!Settings.FullQuality && Settings.Preview == QN_Preview::BasicCopy) OptimizeMesh(&Tile, Settings, true);
    const int n = Settings.Interpolation;
    if (n <= 0 || Tile.numVerts == 0 || Tile.numFaces == 0) return;
    const XRange x = MeshXRange(Tile);
    const float len = x.hi - x.lo;
    if (!(len > 0) || !std::isfinite(len)) return;
    try {
        MNMesh poly;
        TriToCleanPoly(Tile, poly);
        for (int i = 1; i <= n; ++i)
            poly.Slice(Point3(1, 0, 0), x.lo + len * (float)i / (float)(n + 1), 0.0f, false, false);
        CleanPolyMesh(poly);
        Mesh out;
        poly.OutToTri(out);
        Tile = std::move(out);
    } catch (...) {
        // The slicing is abandoned; Tile stays as it was.
    }
}

void QNN1_TransformMeshToSpline::RepeatTile(int copies, float startShift) {
    if (copies <= 0 || Tile.numFaces == 0) {
        ReleaseStrip();
        return;
    }
    if ((long long)Tile.numFaces * (long long)copies > kMaxStripFaces) {
        NeededFaces = (long long)Tile.numFaces * (long long)copies;
        Overflow = 1;
        return;
    }
    const XRange x = MeshXRange(Tile);
    const float step = (x.hi - x.lo) + Settings.TileGap;
    TileStep = step;
    const float start = Settings.FittedTiles ? Settings.OffsetStartCorner : Settings.TileGap / 2.0f + startShift;
    if (!Settings.FullQuality) {
        QN_StageTimer timer(Timings, &QN_DeformTimings::Repeat);
        if (!RepeatMeshThreaded(&Tile, &TileCopy, step, start, copies)) Overflow = 1;
        return;
    }
    // The full-quality strip keeps the tile's texture coordinates on every copy.
    {
        QN_StageTimer timer(Timings, &QN_DeformTimings::Repeat);
        if (!RepeatMeshCopies(&Tile, &TileCopy, step, start, copies, false)) {
            Overflow = 1;
            return;
        }
    }
    const bool weld = Settings.Weld != 0;
    bool repeated = false;
    {
        // Converting and cleaning a strip of separate tiles does to every
        // copy what it does to one tile, in the same order: the strip is
        // the one converted tile repeated. A tile whose cleaning adds
        // vertices (a vertex split into fans) is converted as a whole strip.
        QN_StageTimer timer(Timings, &QN_DeformTimings::Convert);
        MNMesh poly;
        poly.SetFromTri(TileCopy);
        const int nv = poly.numv;
        CleanPolyMesh(poly);
        bool local = poly.numv == nv;
        // Before a weld the tile's polygons lose their collinear corners;
        // without one the strip's last cleaning is the tile's own.
        if (weld) {
            poly.MakePolyMesh(0, TRUE);
        } else if (local) {
            CleanPolyMesh(poly);
            local = poly.numv == nv;
        }
        if (local && IndicesInRange(TileCopy))
            repeated = RepeatPolyTile(poly, TileCopy.numVerts, step, start, copies, Strip, CoreCount);
        if (!repeated) {
            Strip.SetFromTri(Tile);
            CleanPolyMesh(Strip);
            if (weld) Strip.MakePolyMesh(0, TRUE);
        }
    }
    bool filledIn = false;
    if (weld) {
        QN_StageTimer timer(Timings, &QN_DeformTimings::Weld);
        filledIn = WeldMergedTileSeams(&Strip, x.lo, x.hi, Settings.WeldTreshold);
    }
    if (weld || !repeated) {
        QN_StageTimer timer(Timings, &QN_DeformTimings::Convert);
        // Each tile's polygons are merged already; after a seam weld the
        // sides of a tile whose seam edges are hidden would merge across
        // every seam into one polygon as long as the strip, merged corner
        // by corner in time growing with its square, and every later slice
        // and triangulation would grow with it. The merge stops at a bounded
        // degree instead: the same flat surface in polygons of bounded size.
        if (filledIn) {
            // The weld has just filled the strip in and collapsed it;
            // filling it in again would build the same edges.
            Strip.EliminateBadVerts();
            Strip.MakePolyMesh(kMaxSeamMergeDegree, FALSE);
        } else {
            CleanPolyMesh(Strip, weld ? kMaxSeamMergeDegree : 0);
        }
    }
}

void QNN1_TransformMeshToSpline::TrimTileEnds(MNMesh* mesh, float shift, bool fromStart) {
    if (!mesh || mesh->numv == 0) return;
    Box3 b;
    mesh->BBox(b);
    const float x = b.pmin.x + shift;
    if (fromStart)
        mesh->Slice(Point3(1, 0, 0), x, kCutThreshold, true, true);
    else
        mesh->Slice(Point3(-1, 0, 0), -x, kCutThreshold, true, true);
}
