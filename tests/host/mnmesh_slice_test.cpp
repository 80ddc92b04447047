// Plane slicing of the polygon mesh, checked against an independent clip of
// the source triangles.
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include "host/mnmesh_compare.h"
#include "mnmesh_fixtures.h"

using namespace mnfix;

namespace {

// A source mesh as a filled-in polygon mesh (quads and n-gons merged).
MNMesh poly(const Mesh& m, bool merge = true) {
    MNMesh mm(m);
    mm.FillInMesh();
    mm.EliminateBadVerts();
    if (merge) mm.MakePolyMesh();
    return mm;
}

// An n-gon disk of radius r in the XY plane, as one face.
Mesh disk(int n, float r) {
    Mesh m;
    m.setNumVerts(n + 1);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0);
    m.verts[n] = Point3(0, 0, 0);
    m.setNumFaces(n);
    for (int i = 0; i < n; ++i) {
        m.faces[i].setVerts(n, i, (i + 1) % n);
        m.faces[i].setEdgeVisFlags(EDGE_INVIS, EDGE_VIS, EDGE_INVIS);
    }
    return m;
}

// An L-shaped flat face (concave: some planes cross it four times).
Mesh lShape() {
    Mesh m;
    Point3 p[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    m.setNumVerts(6);
    for (int i = 0; i < 6; ++i) m.verts[i] = p[i];
    m.setNumFaces(4);
    int t[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    for (int i = 0; i < 4; ++i) {
        m.faces[i].setVerts(t[i][0], t[i][1], t[i][2]);
        m.faces[i].setEdgeVisFlags(i == 0, 1, i == 3);
    }
    return m;
}

double signedDist(const Point3& p, Point3 n, float off) { return (double)n.x * p.x + (double)n.y * p.y + (double)n.z * p.z - off; }

struct Cut {
    const char* name;
    Mesh (*make)();
    Point3 n;   // unit
    float off;
    float thresh;
};

const Cut kCuts[] = {
    {"closed box, oblique", [] { return box(Point3(0, 0, 0), Point3(4, 3, 2)); }, Point3(1, 1, 1).Normalize(), 2.5f, 1e-4f},
    {"closed box, through a vertex", [] { return box(Point3(0, 0, 0), Point3(2, 2, 2)); }, Point3(1, 1, 0).Normalize(), 0.0f, 1e-4f},
    {"closed box, along a face", [] { return box(Point3(0, 0, 0), Point3(2, 2, 2)); }, Point3(1, 0, 0), 2.0f, 1e-4f},
    {"closed box, through an edge pair", [] { return box(Point3(0, 0, 0), Point3(2, 2, 2)); }, Point3(1, -1, 0).Normalize(), 0.0f, 0.0f},
    {"open wavy grid", [] { return grid(9, 4, 9, 4, [](float x, float y) { return 0.3f * std::sin(x + y); }); }, Point3(1, 0.2f, 0).Normalize(), 4.3f, 1e-4f},
    {"flat grid on its edge loop", [] { return flatGrid(4, 2, 4, 2); }, Point3(-1, 0, 0), -2.0f, 1e-4f},
    {"n-gon", [] { return disk(12, 3); }, Point3(0.3f, 1, 0).Normalize(), 0.7f, 0.0f},
    {"concave face crossed once", [] { return lShape(); }, Point3(0, 1, 0), 1.5f, 0.0f},
    {"concave face crossed twice", [] { return lShape(); }, Point3(1, 1, 0).Normalize(), 2.5f / std::sqrt(2.0f), 0.0f},
    {"concave face crossed twice, kept side inside", [] { return lShape(); }, Point3(-1, -1, 0).Normalize(), -2.5f / std::sqrt(2.0f), 0.0f},
    {"sphere", [] { return jitterSphere(3); }, Point3(0.2f, -0.5f, 1).Normalize(), 1.1f, 1e-4f},
    {"single triangle", [] { Mesh t; t.setNumVerts(3); t.verts[1] = Point3(2, 0, 0); t.verts[2] = Point3(0, 1, 1); t.setNumFaces(1); t.faces[0].setVerts(0, 1, 2); t.faces[0].setEdgeVisFlags(1, 1, 1); return t; }, Point3(1, 0, 0), 0.5f, 0.0f},
    {"single quad, through a corner", [] { return flatGrid(1, 1, 2, 2); }, Point3(1, 1, 0).Normalize(), 2.0f / std::sqrt(2.0f), 1e-4f},
};

// Slices src (as a polygon mesh) with removal and checks what is left
// against the clip of the source triangles.
void expectFrontKept(const Mesh& src, Point3 n, float off, float thresh, bool split) {
    MNMesh mm = poly(src);
    ASSERT_TRUE(mm.Slice(n, off, thresh, split, true));
    EXPECT_EQ(edgeProblems(mm), "");
    Box3 bb = const_cast<Mesh&>(src).getBoundingBox();
    const double scale = (bb.pmax - bb.pmin).Length();
    std::set<std::tuple<float, float, float>> kept;
    for (int i = 0; i < mm.numv; ++i) {
        ASSERT_FALSE(mm.V(i)->GetFlag(MN_DEAD));
        EXPECT_GE(signedDist(mm.P(i), n, off), -thresh - 1e-6 * scale) << "vertex " << i;
        kept.insert({mm.P(i).x, mm.P(i).y, mm.P(i).z});
    }
    for (int i = 0; i < src.numVerts; ++i)
        if (signedDist(src.verts[i], n, off) > thresh) {
            EXPECT_TRUE(kept.count({src.verts[i].x, src.verts[i].y, src.verts[i].z})) << "front vertex " << i << " lost";
        }
    const double want = areaInFront(src, n, off);
    EXPECT_NEAR(polyArea(mm), want, 1e-5 * meshArea(src));
    Mesh out;
    mm.OutToTri(out);
    EXPECT_NEAR(meshArea(out), want, 1e-5 * meshArea(src));
    auto got = areaByMaterial(out);
    for (auto& [id, a] : areaByMaterial(src)) {
        (void)a;
        EXPECT_NEAR(got[id], areaInFront(src, n, off, id), 1e-5 * meshArea(src)) << "material " << id;
    }
    EXPECT_TRUE(allFinite(out));
}

TEST(MNMeshSlice, RemoveKeepsTheFrontAndItsArea) {
    for (const auto& c : kCuts) {
        for (bool split : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (split ? " split" : ""));
            expectFrontKept(c.make(), c.n, c.off, c.thresh, split);
        }
    }
}

TEST(MNMeshSlice, RemoveOnRandomMeshesAndPlanes) {
    // Seeded jittered spheres and wavy grids, planes through random points
    // and through vertices.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        Mesh src = k % 2 ? jitterSphere((unsigned)k, 4 + k % 5, 5 + k % 7)
                         : grid(3 + k % 4, 2 + k % 3, 5, 3, [k](float x, float y) { return 0.5f * std::sin(x * (1 + k % 3) + y); });
        Point3 n = Point3(u(rng), u(rng), u(rng)).Normalize();
        if (n == Point3()) n = Point3(1, 0, 0);
        float off = (k % 3 == 0) ? n % src.verts[(size_t)k % src.numVerts] : n % (const_cast<Mesh&>(src).getBoundingBox().Center() + Point3(u(rng), u(rng), u(rng)));
        expectFrontKept(src, n, off, (k % 4) ? 1e-4f : 0.0f, k % 5 == 0);
    }
}

TEST(MNMeshSlice, CutWithoutSplitOrRemoveOnlyAddsTheEdgeLoop) {
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.name);
        Mesh src = c.make();
        MNMesh mm = poly(src);
        // One new vertex per edge with ends strictly on opposite sides.
        int crossing = 0;
        for (int i = 0; i < mm.nume; ++i) {
            double a = signedDist(mm.P(mm.E(i)->v1), c.n, c.off), b = signedDist(mm.P(mm.E(i)->v2), c.n, c.off);
            crossing += (a > c.thresh && b < -c.thresh) || (a < -c.thresh && b > c.thresh);
        }
        const int nv0 = mm.numv;
        std::vector<Point3> before;
        for (int i = 0; i < nv0; ++i) before.push_back(mm.P(i));
        const double area0 = polyArea(mm);
        ASSERT_TRUE(mm.Slice(c.n, c.off, c.thresh, false, false));
        EXPECT_EQ(edgeProblems(mm), "");
        // A face crossed more than once is triangulated first, and its inner
        // diagonals may cross too; convex faces get exactly one vertex per
        // crossing edge. Every new vertex lies on the plane.
        if (std::string(c.name).find("twice") == std::string::npos) {
            EXPECT_EQ(mm.numv, nv0 + crossing);
        } else {
            EXPECT_GT(mm.numv, nv0 + crossing - 1);
        }
        for (int i = nv0; i < mm.numv; ++i) EXPECT_NEAR(signedDist(mm.P(i), c.n, c.off), 0.0, 1e-5);
        for (int i = 0; i < nv0; ++i) EXPECT_EQ(mm.P(i), before[(size_t)i]);
        EXPECT_NEAR(polyArea(mm), area0, 1e-6 * area0);
        Mesh out;
        mm.OutToTri(out);
        EXPECT_NEAR(meshArea(out), meshArea(src), 1e-5 * meshArea(src));
        if (openEdges(src) == 0) { EXPECT_EQ(openEdges(out), 0) << "a closed mesh stays closed"; }
        // No face spans the plane any more.
        for (int f = 0; f < mm.numf; ++f) {
            bool plus = false, minus = false;
            for (int k = 0; k < mm.F(f)->deg; ++k) {
                double d = signedDist(mm.P(mm.F(f)->vtx[k]), c.n, c.off);
                plus |= d > c.thresh + 1e-5;
                minus |= d < -c.thresh - 1e-5;
            }
            EXPECT_FALSE(plus && minus) << "face " << f;
        }
    }
}

TEST(MNMeshSlice, ParallelCutsMakeEqualSectionsAndKeepTextureCoordinates) {
    // A strip 10 long with u = x / 10: after n cuts every face lies in one of
    // n + 1 sections and every corner still has u = x / 10, v = y / 2.
    for (int n : {1, 3, 7}) {
        SCOPED_TRACE(n);
        Mesh src = grid(5, 2, 10, 2, [](float x, float) { return 0.1f * x; });
        MNMesh mm = poly(src);
        for (int i = 1; i <= n; ++i) ASSERT_TRUE(mm.Slice(Point3(1, 0, 0), 10.0f * i / (n + 1), 0.0f, false, false));
        EXPECT_EQ(edgeProblems(mm), "");
        std::set<int> sections;
        for (int f = 0; f < mm.numf; ++f) {
            const MNFace* F = mm.F(f);
            double lo = 1e9, hi = -1e9;
            for (int k = 0; k < F->deg; ++k) { lo = std::min(lo, (double)mm.P(F->vtx[k]).x); hi = std::max(hi, (double)mm.P(F->vtx[k]).x); }
            int s = (int)std::floor((lo + hi) / 2 / (10.0 / (n + 1)));
            EXPECT_GE(lo, s * 10.0 / (n + 1) - 1e-5);
            EXPECT_LE(hi, (s + 1) * 10.0 / (n + 1) + 1e-5);
            sections.insert(s);
            const MNMapFace* T = mm.M(1)->F(f);
            ASSERT_EQ(T->deg, F->deg);
            for (int k = 0; k < F->deg; ++k) {
                UVVert uv = *mm.M(1)->V(T->tv[k]);
                EXPECT_NEAR(uv.x, mm.P(F->vtx[k]).x / 10, 1e-5);
                EXPECT_NEAR(uv.y, mm.P(F->vtx[k]).y / 2, 1e-5);
            }
        }
        EXPECT_EQ((int)sections.size(), n + 1);
        // Cleaning the polygon mesh again keeps the loops: no face spans a
        // cut after the merge either.
        mm.FillInMesh();
        mm.EliminateBadVerts();
        mm.MakePolyMesh();
        for (int f = 0; f < mm.numf; ++f) {
            const MNFace* F = mm.F(f);
            double lo = 1e9, hi = -1e9;
            for (int k = 0; k < F->deg; ++k) { lo = std::min(lo, (double)mm.P(F->vtx[k]).x); hi = std::max(hi, (double)mm.P(F->vtx[k]).x); }
            EXPECT_LE(hi - lo, 10.0 / (n + 1) + 1e-5) << "face " << f << " spans a cut";
        }
        Mesh out;
        mm.OutToTri(out);
        EXPECT_NEAR(meshArea(out), meshArea(src), 1e-5 * meshArea(src));
        EXPECT_EQ(openEdges(out) - openEdges(src), 2 * n);   // each cut splits both long borders once
    }
}

TEST(MNMeshSlice, SplitHalvesAddUpAndEachSideIsClosedExceptAlongTheCut) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<std::pair<Mesh, Point3>> cases;
    cases.push_back({box(Point3(0, 0, 0), Point3(4, 3, 2)), Point3(1, 0.5f, 0.25f).Normalize()});
    cases.push_back({box(Point3(0, 0, 0), Point3(2, 2, 2)), Point3(1, 0, 0)});   // through the middle, no vertex on it
    for (unsigned seed = 1; seed <= 6; ++seed) cases.push_back({jitterSphere(seed), Point3(u(rng), u(rng), u(rng)).Normalize()});
    int idx = 0;
    for (auto& [src, n] : cases) {
        SCOPED_TRACE(idx++);
        Box3 bb = src.getBoundingBox();
        float off = n % bb.Center();
        MNMesh front = poly(src), back = poly(src), both = poly(src);
        ASSERT_TRUE(front.Slice(n, off, 1e-4f, true, true));
        ASSERT_TRUE(back.Slice(-n, -off, 1e-4f, true, true));
        EXPECT_NEAR(polyArea(front) + polyArea(back), meshArea(src), 1e-5 * meshArea(src));
        EXPECT_GT(polyArea(front), 0);
        EXPECT_GT(polyArea(back), 0);

        // Split without removal: the area stays, the sides share no vertex,
        // and every open edge lies on the cut.
        ASSERT_TRUE(both.Slice(n, off, 1e-4f, true, false));
        EXPECT_EQ(edgeProblems(both), "");
        EXPECT_EQ(edgeProblems(front), "");
        EXPECT_NEAR(polyArea(both), meshArea(src), 1e-5 * meshArea(src));
        Mesh out;
        both.OutToTri(out);
        std::vector<int> sideOf(out.numVerts, 0);
        for (int f = 0; f < out.numFaces; ++f) {
            double cen = 0;
            for (int k = 0; k < 3; ++k) cen += signedDist(out.verts[out.faces[f].v[k]], n, off);
            int s = cen > 0 ? 1 : 2;
            for (int k = 0; k < 3; ++k) sideOf[out.faces[f].v[k]] |= s;
        }
        for (int v = 0; v < out.numVerts; ++v) EXPECT_NE(sideOf[v], 3) << "vertex " << v << " on both sides";
        std::map<std::pair<int, int>, int> uses;
        for (int f = 0; f < out.numFaces; ++f)
            for (int k = 0; k < 3; ++k) {
                int a = (int)out.faces[f].v[k], b = (int)out.faces[f].v[(k + 1) % 3];
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        int open = 0;
        for (auto& [e, cnt] : uses) {
            if (cnt != 1) continue;
            ++open;
            EXPECT_NEAR(signedDist(out.verts[e.first], n, off), 0, 1e-4);
            EXPECT_NEAR(signedDist(out.verts[e.second], n, off), 0, 1e-4);
        }
        EXPECT_GE(open, 6);   // both sides of a loop of at least three edges
    }
}

TEST(MNMeshSlice, FlaggedFacesOnlyCutsThoseAndKeepsTheRestClosed) {
    // The box's +Z side is flagged; the plane x = 1 crosses it and the
    // unflagged -Y, +Y and -Z sides.
    Mesh src = box(Point3(0, 0, 0), Point3(2, 2, 2));
    const DWORD flag = 0x2000000;
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        MNMesh mm = poly(src);
        ASSERT_EQ(mm.numf, 6);
        for (int f = 0; f < mm.numf; ++f)
            if (mm.F(f)->material == 1) mm.F(f)->SetFlag(flag);
        ASSERT_TRUE(mm.Slice(Point3(1, 0, 0), 1.0f, 1e-4f, remove, remove, true, flag));
        EXPECT_EQ(edgeProblems(mm), "");
        int flagged = 0, deg5 = 0;
        for (int f = 0; f < mm.numf; ++f) {
            flagged += mm.F(f)->GetFlag(flag);
            deg5 += mm.F(f)->deg == 5;
        }
        EXPECT_EQ(flagged, remove ? 1 : 2);   // the top was cut in two; with remove the back half went
        EXPECT_EQ(deg5, 2);                   // the -Y and +Y sides only got the new vertex
        Mesh out;
        mm.OutToTri(out);
        EXPECT_EQ(openEdges(out), remove ? 4 : 0);
        EXPECT_NEAR(meshArea(out), meshArea(src) - (remove ? 2.0 : 0.0), 1e-5);
    }
}

TEST(MNMeshSlice, DegenerateInputsHaveADefinedOutcome) {
    MNMesh empty;
    EXPECT_TRUE(empty.Slice(Point3(1, 0, 0), 0, 0, true, true));
    EXPECT_EQ(empty.numv, 0);

    MNMesh mm = poly(box(Point3(0, 0, 0), Point3(1, 1, 1)));
    const double area = polyArea(mm);
    const float nan = std::nanf("");
    struct Bad { Point3 n; float off; } bad[] = {{Point3(0, 0, 0), 0}, {Point3(nan, 0, 0), 0}, {Point3(1, 0, 0), nan}, {Point3(INFINITY, 0, 0), 0}};
    for (auto& b : bad) {
        EXPECT_FALSE(mm.Slice(b.n, b.off, 0, true, true));
        EXPECT_EQ(mm.numv, 8);
        EXPECT_NEAR(polyArea(mm), area, 1e-9);
    }
    // A tiny normal is a direction like any other.
    MNMesh tinyN = mm;
    EXPECT_TRUE(tinyN.Slice(Point3(1e-38f, 0, 0), 0.5e-38f, 0, false, true));
    EXPECT_NEAR(polyArea(tinyN), 3.0, 1e-5);
    // A plane that misses the mesh removes all or nothing.
    MNMesh all = mm;
    EXPECT_TRUE(all.Slice(Point3(1, 0, 0), 5, 0, false, true));
    EXPECT_EQ(all.numf, 0);
    EXPECT_EQ(all.numv, 0);
    MNMesh none = mm;
    EXPECT_TRUE(none.Slice(Point3(1, 0, 0), -5, 0, true, true));
    EXPECT_EQ(none.numf, 6);

    // Flat and needle triangles crossing the plane, with a NaN vertex on
    // the side: no new NaN, nothing left behind.
    Mesh m;
    m.setNumVerts(7);
    m.verts[0] = Point3(-1, 0, 0); m.verts[1] = Point3(1, 0, 0); m.verts[2] = Point3(3, 0, 0);    // collinear
    m.verts[3] = Point3(-1, 1, 0); m.verts[4] = Point3(1, 1, 0); m.verts[5] = Point3(1, 1 + 1e-7f, 0);
    m.verts[6] = Point3(nan, nan, nan);
    m.setNumFaces(3);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(3, 4, 5);
    m.faces[2].setVerts(0, 1, 6);
    MNMesh d(m);
    d.FillInMesh();
    EXPECT_TRUE(d.Slice(Point3(1, 0, 0), 0.5f, 0, true, true));
    for (int i = 0; i < d.numv; ++i) {
        if (std::isnan(d.P(i).x)) continue;
        EXPECT_TRUE(std::isfinite(d.P(i).y) && std::isfinite(d.P(i).z));
        EXPECT_GE(d.P(i).x, 0.5f - 1e-6f);
    }
}

TEST(MNMeshSlice, TriangleSoupsWithBadFacesSliceSoundly) {
    // Random triangles over few vertices: shared, repeated and non-manifold
    // edges, repeated and out-of-range indices. Whatever the plane, the cut
    // keeps the area in front of it (over the legal faces), the edges stay
    // sound and nothing is NaN.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        Mesh src;
        const int nv = 8 + k;
        src.setNumVerts(nv);
        for (int i = 0; i < nv; ++i) src.verts[i] = Point3(u(rng), u(rng), u(rng)) * 3.0f;
        src.setNumFaces(3 * nv);
        std::uniform_int_distribution<int> pick(0, nv + 1);   // a few out of range
        for (int f = 0; f < src.numFaces; ++f) {
            src.faces[f].setVerts(pick(rng), pick(rng), pick(rng));
            src.faces[f].setEdgeVisFlags(f % 2, 1, f % 3 == 0);
            src.faces[f].setMatID((MtlID)(f % 4));
        }
        Mesh legal;
        {
            MNMesh tmp(src);
            tmp.OutToTri(legal);
        }
        for (int p = 0; p < 4; ++p) {
            Point3 n = Point3(u(rng), u(rng), u(rng)).Normalize();
            float off = u(rng);
            for (int mode = 0; mode < 3; ++mode) {
                MNMesh mm = poly(src);
                const bool split = mode >= 1, remove = mode == 2;
                ASSERT_TRUE(mm.Slice(n, off, 1e-4f, split, remove));
                EXPECT_EQ(edgeProblems(mm), "");
                Mesh out;
                mm.OutToTri(out);
                EXPECT_TRUE(allFinite(out));
                const double want = remove ? areaInFront(legal, n, off) : meshArea(legal);
                EXPECT_NEAR(meshArea(out), want, 1e-5 * (meshArea(legal) + 1));
            }
        }
    }
}

}  // namespace

TEST(MNMeshSlice, CutsLeavingDeadThenOneCloseUpEqualCutsThatCloseUpEach) {
    // Two cuts in a row, as the corner cuts of a bent piece make them: the
    // faces at each end flagged for their own cut, or every face cut. The
    // second cut sees the first's dead parts; after one close-up every
    // array must be the one two ordinary cuts give. The L shape is crossed
    // twice by one plane, so that cut triangulates and fills the edges in
    // again. Cuts of listed flagged faces (the faces flagged before the
    // cuts, then the faces the first cut added) with one vertex clean-up at
    // the end must give the same arrays too.
    const DWORD kLow = 0x2000000, kHigh = 0x4000000;
    struct Plane {
        Point3 n;
        float off;
    };
    struct Case {
        const char* name;
        Mesh (*make)();
        Plane first, second;
        int flags;   // 0: every face cut; 1: the faces at each end; 2: every face flagged for both
    };
    const Case cases[] = {
        {"sphere, each end its own faces", [] { return jitterSphere(5, 8, 12); },
         {Point3(1, 0.1f, 0), -2.5f}, {Point3(-1, 0.2f, 0.1f), -2.0f}, 1},
        {"sphere, every face", [] { return jitterSphere(6, 8, 12); },
         {Point3(0.3f, 1, 0), -1.0f}, {Point3(0, -0.2f, 1), -0.5f}, 0},
        {"wavy grid, each end its own faces", [] { return grid(12, 3, 12, 3, [](float x, float y) { return 0.2f * std::sin(x * y); }); },
         {Point3(1, 0.3f, 0), 2.2f}, {Point3(-1, 0.25f, 0), -9.7f}, 1},
        {"first cut removes everything", [] { return flatGrid(4, 2, 4, 2); },
         {Point3(-1, 0, 0), -10.0f}, {Point3(1, 0, 0), 1.0f}, 0},
        {"nothing removed", [] { return flatGrid(4, 2, 4, 2); },
         {Point3(1, 0, 0), -1.0f}, {Point3(0, 1, 0), -3.0f}, 0},
        {"concave face, second cut crosses it twice", lShape,
         {Point3(0, 1, 0), 0.3f}, {Point3(-1, -1, 0), -2.5f}, 0},
        {"concave face flagged for both cuts, the first triangulates it", lShape,
         {Point3(-1, -1, 0), -2.5f}, {Point3(0, 1, 0), 0.3f}, 2},
        {"sphere flagged for both cuts", [] { return jitterSphere(7, 8, 12); },
         {Point3(1, 0.1f, 0), -1.5f}, {Point3(-1, 0.2f, 0.1f), -1.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh mm = poly(c.make());
        const bool flagged = c.flags != 0;
        if (c.flags == 2)
            for (int f = 0; f < mm.numf; ++f) mm.F(f)->SetFlag(kLow | kHigh);
        if (c.flags == 1) {
            Box3 b;
            mm.BBox(b);
            const float third = (b.pmax.x - b.pmin.x) / 3.0f;
            for (int f = 0; f < mm.numf; ++f) {
                MNFace* face = mm.F(f);
                for (int i = 0; i < face->deg; ++i) {
                    const float x = mm.P(face->vtx[i]).x;
                    if (x <= b.pmin.x + third) face->SetFlag(kLow);
                    if (x >= b.pmax.x - third) face->SetFlag(kHigh);
                }
            }
        }
        const float th = 1e-4f;
        MNMesh want = mm, listed = mm;
        ASSERT_TRUE(want.Slice(c.first.n, c.first.off, th, true, true, flagged, kLow));
        ASSERT_TRUE(want.Slice(c.second.n, c.second.off, th, true, true, flagged, kHigh));
        bool removed1 = false, removed2 = false;
        ASSERT_TRUE(mm.SliceLeavingDead(c.first.n, c.first.off, th, true, true, flagged, kLow, &removed1));
        ASSERT_TRUE(mm.SliceLeavingDead(c.second.n, c.second.off, th, true, true, flagged, kHigh, &removed2));
        if (removed1 || removed2) mm.CollapseDeadStructs();
        ExpectSamePolyMesh(mm, want);
        EXPECT_EQ(edgeProblems(mm), "");
        if (!flagged) continue;
        std::vector<int> low, high, removed;
        for (int f = 0; f < listed.numf; ++f) {
            if (listed.F(f)->GetFlag(kLow)) low.push_back(f);
            if (listed.F(f)->GetFlag(kHigh)) high.push_back(f);
        }
        const int nf = listed.numf;
        ASSERT_TRUE(listed.SliceFlaggedFaces(c.first.n, c.first.off, th, kLow, low, removed));
        for (int f = nf; f < listed.numf; ++f) high.push_back(f);
        ASSERT_TRUE(listed.SliceFlaggedFaces(c.second.n, c.second.off, th, kHigh, high, removed));
        EXPECT_FALSE(removed.empty());
        listed.KillVertsOfRemovedFaces(removed);
        listed.CollapseDeadStructs();
        ExpectSamePolyMesh(listed, want);
    }
}

TEST(MNMeshSlice, EveryFaceFlaggedCutsAsNoFlags) {
    // With only flagged faces cut, only the vertices of those faces are
    // classed against the plane; with every face flagged the result must be
    // the unflagged cut's, array for array (none of the meshes has a vertex
    // without a face), whether the cut splits, removes or only cuts.
    const DWORD flag = 0x2000000;
    for (const Cut& c : kCuts)
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            const bool split = mode >= 1, remove = mode == 2;
            MNMesh want = poly(c.make());
            MNMesh got = want;
            for (int f = 0; f < got.numf; ++f) got.F(f)->SetFlag(flag);
            ASSERT_TRUE(want.Slice(c.n, c.off, c.thresh, split, remove));
            ASSERT_TRUE(got.Slice(c.n, c.off, c.thresh, split, remove, true, flag));
            for (int f = 0; f < got.numf; ++f) got.F(f)->ClearFlag(flag);
            ExpectSamePolyMesh(got, want);
        }
}

TEST(MNMeshSlice, ListedCutTakesEachFaceOnceFromABadList) {
    // A list with repeats, a negative index and indexes past the faces cuts
    // each listed face once, as the clean list does.
    const DWORD flag = 0x2000000;
    MNMesh clean = poly(jitterSphere(4, 8, 12));
    std::vector<int> list;
    for (int f = 0; f < clean.numf; ++f) {
        clean.F(f)->SetFlag(flag);
        list.push_back(f);
    }
    MNMesh bad = clean;
    std::vector<int> messy = {-1};
    for (int f : list) {
        messy.push_back(f);
        if (f % 3 == 0) messy.push_back(f);
    }
    messy.push_back(clean.numf + 5);
    messy.push_back(2);
    std::vector<int> removedClean, removedBad;
    ASSERT_TRUE(clean.SliceFlaggedFaces(Point3(1, 0.2f, 0), 0.5f, 1e-4f, flag, list, removedClean));
    ASSERT_TRUE(bad.SliceFlaggedFaces(Point3(1, 0.2f, 0), 0.5f, 1e-4f, flag, messy, removedBad));
    EXPECT_EQ(removedBad, removedClean);
    clean.KillVertsOfRemovedFaces(removedClean);
    bad.KillVertsOfRemovedFaces(removedBad);
    clean.CollapseDeadStructs();
    bad.CollapseDeadStructs();
    ExpectSamePolyMesh(bad, clean);
    EXPECT_EQ(edgeProblems(bad), "");
}
