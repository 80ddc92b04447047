// The polygon mesh through a whole strip workflow: open tube tiles joined
// into a strip, merged, welded at the seams, sliced into sections, trimmed,
// and cut at a mitre on a flagged band only; checked against clipping the
// same tube as one piece.
#include <gtest/gtest.h>
#include <thread>
#include "mnmesh_fixtures.h"

using namespace mnfix;

namespace {

// A square tube along X from x0 to x1 (the box's four long sides).
Mesh tube(float x0, float x1) {
    Mesh b = box(Point3(x0, -0.5f, -0.5f), Point3(x1, 0.5f, 0.5f), true);
    Mesh m;
    m.setNumVerts(b.numVerts);
    for (int i = 0; i < b.numVerts; ++i) m.verts[i] = b.verts[i];
    m.setNumTVerts(b.numTVerts);
    for (int i = 0; i < b.numTVerts; ++i) m.tVerts[i] = b.tVerts[i];
    std::vector<int> keep;
    for (int i = 0; i < b.numFaces; ++i)
        if (b.faces[i].getMatID() < 4) keep.push_back(i);
    m.setNumFaces((int)keep.size());
    m.setNumTVFaces((int)keep.size());
    for (size_t i = 0; i < keep.size(); ++i) { m.faces[i] = b.faces[keep[i]]; m.tvFace[i] = b.tvFace[keep[i]]; }
    return m;
}

struct Plane { Point3 n; float off; };

// Area of the triangles of m in front of every plane.
double areaInFrontOfAll(const Mesh& m, const std::vector<Plane>& planes) {
    double total = 0;
    for (int i = 0; i < m.numFaces; ++i) {
        std::vector<Point3> poly;
        for (int k = 0; k < 3; ++k) poly.push_back(m.verts[m.faces[i].v[k]]);
        for (const Plane& pl : planes) {
            std::vector<Point3> out;
            for (size_t k = 0; k < poly.size(); ++k) {
                const Point3& a = poly[k];
                const Point3& b = poly[(k + 1) % poly.size()];
                double da = (double)(pl.n % a) - pl.off, db = (double)(pl.n % b) - pl.off;
                if (da >= 0) out.push_back(a);
                if ((da >= 0) != (db >= 0)) {
                    double t = da / (da - db);
                    out.push_back(Point3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)));
                }
            }
            poly.swap(out);
        }
        for (size_t k = 1; k + 1 < poly.size(); ++k) total += triArea(poly[0], poly[k], poly[k + 1]);
    }
    return total;
}

TEST(MNMeshPipeline, StripOfTubesWeldsSlicesTrimsAndCutsAMitre) {
    const int tiles = 8;
    const DWORD seam = 0x1000001, startBand = 0x2000000;
    MNMesh strip;
    for (int t = 0; t < tiles; ++t) strip.AddTri(tube((float)t, (float)t + 1));
    strip.FillInMesh();
    strip.EliminateBadVerts();
    strip.MakePolyMesh(0, TRUE);

    // Seam weld (not at the strip's start).
    strip.ClearVFlags(seam);
    for (int i = 0; i < strip.numv; ++i) {
        float x = strip.P(i).x, k = std::floor(x + 0.5f);
        if (x > 1e-4f && std::fabs(x - k) <= 1e-4f) strip.V(i)->SetFlag(seam);
    }
    ASSERT_TRUE(strip.WeldBorderVerts(1e-4f, seam));
    strip.CollapseDeadStructs();
    strip.InvalidateTopoCache();
    strip.FillInMesh();
    EXPECT_EQ(strip.numv, 4 * (tiles + 1));
    int borders = 0;
    for (int e = 0; e < strip.nume; ++e) borders += strip.E(e)->f2 < 0;
    EXPECT_EQ(borders, 8);   // only the two open ends

    // Edge loops in the middle of every tile, then the strip made clean again.
    for (int t = 0; t < tiles; ++t) ASSERT_TRUE(strip.Slice(Point3(1, 0, 0), t + 0.5f, 0.0f, false, false));
    strip.FillInMesh();
    strip.EliminateBadVerts();
    strip.MakePolyMesh();
    EXPECT_EQ(edgeProblems(strip), "");

    // A piece: a copy, trimmed at the far end, then a mitre at the start cut
    // on the faces of the start band only.
    MNMesh piece(strip);
    const Plane trim{Point3(-1, 0, 0), -6.3f};
    ASSERT_TRUE(piece.Slice(Point3(1, 0, 0), 6.0f, 1e-4f, false, false));   // an edge loop at the run's end
    ASSERT_TRUE(piece.Slice(trim.n, trim.off, 1e-4f, true, true));
    const Point3 mn = Point3(1, 0.3f, 0).Normalize();
    const Plane mitre{mn, mn % Point3(1, 0, 0)};
    piece.ClearFFlags(startBand);
    for (int f = 0; f < piece.numf; ++f)
        for (int k = 0; k < piece.F(f)->deg; ++k)
            if (piece.P(piece.F(f)->vtx[k]).x <= 2.0f) piece.F(f)->SetFlag(startBand);
    ASSERT_TRUE(piece.Slice(mitre.n, mitre.off, 1e-4f, true, true, true, startBand));
    EXPECT_EQ(edgeProblems(piece), "");

    Mesh out;
    piece.OutToTri(out);
    const double want = areaInFrontOfAll(tube(0, (float)tiles), {trim, mitre});
    EXPECT_NEAR(meshArea(out), want, 1e-5 * want);
    for (int v = 0; v < out.numVerts; ++v) {
        EXPECT_GE((double)(trim.n % out.verts[v]) - trim.off, -1e-4);
        EXPECT_GE((double)(mitre.n % out.verts[v]) - mitre.off, -1e-4);
    }
    // Open only at the two cuts.
    std::map<std::pair<int, int>, int> uses;
    for (int f = 0; f < out.numFaces; ++f)
        for (int k = 0; k < 3; ++k) {
            int a = (int)out.faces[f].v[k], b = (int)out.faces[f].v[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    auto onPlane = [&](int v, const Plane& p) { return std::fabs((double)(p.n % out.verts[v]) - p.off) <= 1e-4; };
    int open = 0;
    for (auto& [e, c] : uses) {
        if (c == 1) {
            ++open;
            EXPECT_TRUE((onPlane(e.first, trim) && onPlane(e.second, trim)) || (onPlane(e.first, mitre) && onPlane(e.second, mitre)));
        } else {
            EXPECT_EQ(c, 2);
        }
    }
    EXPECT_GE(open, 8);
    // Every tile kept its texture coordinates inside the tile's square.
    for (int i = 0; i < out.numTVerts; ++i) {
        EXPECT_GE(out.tVerts[i].x, -1e-6f);
        EXPECT_LE(out.tVerts[i].x, 1 + 1e-6f);
    }
    EXPECT_TRUE(allFinite(out));
}

TEST(MNMeshPipeline, WorkersCutTheirOwnCopiesOfOneStripAlike) {
    // Eight threads copy one shared strip at once and cut their copies; each
    // result equals the same work done alone, vertex for vertex.
    MNMesh shared(grid(200, 6, 20, 3, [](float x, float y) { return 0.1f * std::sin(x) + 0.05f * y; }));
    shared.FillInMesh();
    shared.MakePolyMesh();
    auto work = [&](int t, Mesh& out) {
        const MNMesh& src = shared;
        MNMesh piece(src);
        piece.Slice(Point3(1, 0, 0), 1.0f + t, 1e-4f, false, false);
        piece.Slice(Point3(-1, 0.2f, 0).Normalize(), -(12.0f + t) / std::sqrt(1.04f), 1e-4f, true, true);
        for (int f = 0; f < piece.numf; ++f) piece.F(f)->SetFlag(MN_USER, f % 3 == 0);
        piece.Slice(Point3(1, 0.1f * t, 0).Normalize(), 2.0f, 1e-4f, true, true, true, MN_USER);
        piece.OutToTri(out);
    };
    std::vector<Mesh> together(8), alone(8);
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t) ts.emplace_back([&, t] { work(t, together[(size_t)t]); });
    for (auto& th : ts) th.join();
    for (int t = 0; t < 8; ++t) work(t, alone[(size_t)t]);
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        const Mesh& a = together[(size_t)t];
        const Mesh& b = alone[(size_t)t];
        ASSERT_EQ(a.numVerts, b.numVerts);
        ASSERT_EQ(a.numFaces, b.numFaces);
        ASSERT_GT(a.numFaces, 0);
        for (int v = 0; v < a.numVerts; ++v) ASSERT_EQ(a.verts[v], b.verts[v]);
        for (int f = 0; f < a.numFaces; ++f) ASSERT_TRUE(a.faces[f] == b.faces[f]);
    }
}

}  // namespace
