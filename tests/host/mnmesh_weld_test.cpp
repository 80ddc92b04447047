// Border welding of the polygon mesh.
#include <gtest/gtest.h>
#include "mnmesh_fixtures.h"

using namespace mnfix;

namespace {

// A box without the side of one material ID (an open end).
Mesh openBox(Point3 lo, Point3 hi, MtlID missing) {
    Mesh b = box(lo, hi, false);
    Mesh m;
    m.setNumVerts(b.numVerts);
    for (int i = 0; i < b.numVerts; ++i) m.verts[i] = b.verts[i];
    std::vector<Face> keep;
    for (int i = 0; i < b.numFaces; ++i)
        if (b.faces[i].getMatID() != missing) keep.push_back(b.faces[i]);
    m.setNumFaces((int)keep.size());
    for (size_t i = 0; i < keep.size(); ++i) m.faces[i] = keep[i];
    return m;
}

// Box [0,1]^3 open at +X, and a box open at -X starting at x = 1 + gap.
MNMesh twoBoxes(float gap) {
    MNMesh a(openBox(Point3(0, 0, 0), Point3(1, 1, 1), 5));
    MNMesh b(openBox(Point3(1 + gap, 0, 0), Point3(2 + gap, 1, 1), 4));
    a += b;
    a.FillInMesh();
    a.MakePolyMesh();
    return a;
}

int liveVerts(const MNMesh& mm) {
    int n = 0;
    for (int i = 0; i < mm.numv; ++i) n += !mm.V(i)->GetFlag(MN_DEAD);
    return n;
}

TEST(MNMeshWeld, JoinsExactlyTheFlaggedBorderVertsWithinTheThreshold) {
    struct Case { const char* name; float gap; float thresh; int flagCount; int welds; int openAfter; };
    Case cases[] = {
        {"touching", 0.0f, 0.01f, 8, 4, 0},
        {"within", 0.008f, 0.01f, 8, 4, 0},
        {"just beyond", 0.012f, 0.01f, 8, 0, 8},
        {"only half flagged", 0.0f, 0.01f, 4, 2, 6},
        {"none flagged", 0.0f, 0.01f, 0, 0, 8},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh mm = twoBoxes(c.gap);
        ASSERT_EQ(mm.numv, 16);
        // Flag the seam vertices: x near 1, the lowest y first.
        int flagged = 0;
        for (int y : {0, 1})
            for (int i = 0; i < mm.numv && flagged < c.flagCount; ++i)
                if (std::fabs(mm.P(i).x - 1 - c.gap / 2) <= c.gap / 2 + 1e-6f && mm.P(i).y == y) {
                    mm.V(i)->SetFlag(0x1000001);
                    ++flagged;
                }
        // Vertices away from the seam are flagged too: they are borders of
        // nothing and must not move.
        mm.V(0)->SetFlag(0x1000001);
        std::vector<Point3> before;
        for (int i = 0; i < mm.numv; ++i) before.push_back(mm.P(i));
        bool welded = mm.WeldBorderVerts(c.thresh, 0x1000001);
        EXPECT_EQ(welded, c.welds > 0);
        EXPECT_EQ(edgeProblems(mm), "");
        EXPECT_EQ(liveVerts(mm), 16 - c.welds);
        for (int i = 0; i < mm.numv; ++i) {
            if (mm.V(i)->GetFlag(MN_DEAD)) continue;
            // A survivor moved at most half the gap (to the pair's mean).
            EXPECT_LE(Length(mm.P(i) - before[(size_t)i]), c.gap / 2 + 1e-6f);
        }
        mm.CollapseDeadStructs();
        mm.InvalidateTopoCache();
        mm.FillInMesh();
        EXPECT_EQ(mm.IsClosed(), c.welds == 4);
        Mesh out;
        mm.OutToTri(out);
        EXPECT_EQ(openEdges(out), c.openAfter);
    }
}

TEST(MNMeshWeld, NeverJoinsVerticesFurtherApartThanTheThreshold) {
    // Three separate triangles with a corner each at x = 0, 0.6 and 1.2:
    // the first two are within 1, the third is within 1 of the second only.
    MNMesh mm;
    for (float x : {0.0f, 0.6f, 1.2f}) {
        int a = mm.NewVert(Point3(x, 0, 0)), b = mm.NewVert(Point3(x, -5, 0)), c = mm.NewVert(Point3(x + 0.1f, -5, 1));
        mm.NewTri(a, b, c);
        mm.V(a)->SetFlag(MN_SEL);
    }
    mm.FillInMesh();
    EXPECT_TRUE(mm.WeldBorderVerts(1.0f, MN_SEL));
    EXPECT_TRUE(mm.V(3)->GetFlag(MN_DEAD));
    EXPECT_FALSE(mm.V(6)->GetFlag(MN_DEAD));
    EXPECT_NEAR(mm.P(0).x, 0.3f, 1e-6);
    EXPECT_EQ(mm.F(1)->vtx[0], 0);
    EXPECT_EQ(mm.F(2)->vtx[0], 6);
    // Two corners of one face are never joined, however close.
    MNMesh tiny;
    int a = tiny.NewVert(Point3(0, 0, 0)), b = tiny.NewVert(Point3(1e-4f, 0, 0)), c = tiny.NewVert(Point3(0, 1, 0));
    tiny.NewTri(a, b, c);
    tiny.ClearVFlags(0);
    for (int i = 0; i < 3; ++i) tiny.V(i)->SetFlag(MN_SEL);
    EXPECT_FALSE(tiny.WeldBorderVerts(0.01f, MN_SEL));
    EXPECT_FALSE(tiny.WeldBorderVerts(std::nanf(""), MN_SEL));
    MNMesh empty;
    EXPECT_FALSE(empty.WeldBorderVerts(1, MN_SEL));
}

TEST(MNMeshWeld, StripOfTilesWeldsIntoOneSurface) {
    // Eight 1x1 tiles of a 4x2 grid side by side along X, welded at their
    // seams, equal one 32x2 grid: the same borders, area and UVs per corner.
    const int tiles = 8;
    MNMesh strip;
    for (int t = 0; t < tiles; ++t) {
        MNMesh tile(flatGrid(4, 2, 1, 1));
        tile.Translate(Point3((float)t, 0, 0));
        strip += tile;
    }
    strip.FillInMesh();
    strip.MakePolyMesh();
    for (int i = 0; i < strip.numv; ++i) {
        float x = strip.P(i).x;
        float k = std::floor(x + 0.5f);
        strip.V(i)->SetFlag(0x1000001, x > 1e-3f && std::fabs(x - k) <= 1e-3f);
    }
    ASSERT_TRUE(strip.WeldBorderVerts(1e-3f, 0x1000001));
    EXPECT_EQ(edgeProblems(strip), "");
    strip.CollapseDeadStructs();
    EXPECT_EQ(edgeProblems(strip), "");
    strip.InvalidateTopoCache();
    strip.FillInMesh();
    Mesh whole = flatGrid(4 * tiles, 2, (float)tiles, 1);
    EXPECT_EQ(strip.numv, whole.numVerts);
    Mesh out;
    strip.OutToTri(out);
    EXPECT_EQ(openEdges(out), openEdges(whole));
    EXPECT_NEAR(meshArea(out), meshArea(whole), 1e-5);
    // Every tile keeps its own texture coordinates.
    for (int f = 0; f < out.numFaces; ++f)
        for (int k = 0; k < 3; ++k) {
            Point3 p = out.verts[out.faces[f].v[k]];
            UVVert uv = out.tVerts[out.tvFace[f].t[k]];
            EXPECT_NEAR(uv.y, p.y, 1e-6);
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
        }
}

TEST(MNMeshWeld, RandomBordersWeldOnlyFlaggedNeighboursWithinTheThreshold) {
    // Many loose triangles with corners on a coarse lattice (so that corners
    // coincide or lie close), random flags and thresholds: every corner that
    // changed vertex was a flagged border vertex, its new vertex started
    // within the threshold of it, and no face collapses.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cell(0, 3);
    std::uniform_real_distribution<float> jit(-0.02f, 0.02f);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        MNMesh mm;
        for (int t = 0; t < 40; ++t) {
            int vv[3];
            for (int& v : vv) v = mm.NewVert(Point3(cell(rng) + jit(rng), cell(rng) + jit(rng), (float)(t % 2) + jit(rng)));
            if (vv[0] == vv[1]) continue;
            mm.NewTri(vv[0], vv[1], vv[2]);
        }
        for (int i = 0; i < mm.numv; ++i) mm.V(i)->SetFlag(MN_USER, (rng() % 3) != 0);
        mm.FillInMesh();
        const float thresh = 0.01f + 0.02f * (float)(k % 4);
        std::vector<Point3> before;
        std::vector<char> flagged;
        for (int i = 0; i < mm.numv; ++i) { before.push_back(mm.P(i)); flagged.push_back(mm.V(i)->GetFlag(MN_USER) && mm.V(i)->GetFlag(MN_VERT_BORDER)); }
        std::vector<std::vector<int>> corners;
        for (int f = 0; f < mm.numf; ++f) corners.emplace_back(mm.F(f)->vtx, mm.F(f)->vtx + mm.F(f)->deg);
        bool welded = mm.WeldBorderVerts(thresh, MN_USER);
        EXPECT_EQ(edgeProblems(mm), "");
        int changed = 0;
        for (int f = 0; f < mm.numf; ++f) {
            const MNFace* F = mm.F(f);
            ASSERT_EQ(F->deg, (int)corners[(size_t)f].size());
            for (int c = 0; c < F->deg; ++c) {
                int was = corners[(size_t)f][(size_t)c], now = F->vtx[c];
                EXPECT_FALSE(mm.V(now)->GetFlag(MN_DEAD));
                EXPECT_NE(now, F->vtx[(c + 1) % F->deg]);
                if (was == now) continue;
                ++changed;
                EXPECT_TRUE(flagged[(size_t)was]);
                EXPECT_LE(Length(before[(size_t)was] - before[(size_t)now]), thresh * 1.0001f);
                EXPECT_LE(Length(before[(size_t)was] - mm.P(now)), thresh * 1.0001f);
            }
        }
        EXPECT_EQ(welded, changed > 0);
    }
}

}  // namespace

namespace {

// The weld rule worked out by comparing every pair: in vertex order, a
// flagged border vertex not yet taken gathers the later ones within the
// threshold of every member that share no face with any member. Answers
// the survivor of every vertex (itself when it is not welded).
std::vector<int> ReferenceWeld(const MNMesh& mm, float t, DWORD flag) {
    std::vector<char> border((size_t)mm.numv, 0);
    for (int e = 0; e < mm.nume; ++e) {
        const MNEdge* ed = mm.E(e);
        if (!ed->GetFlag(MN_DEAD) && ed->f1 >= 0 && ed->f2 < 0) border[(size_t)ed->v1] = border[(size_t)ed->v2] = 1;
    }
    auto shareFace = [&](int a, int b) {
        for (int f = 0; f < mm.numf; ++f)
            if (mm.F(f)->VertIndex(a) >= 0 && mm.F(f)->VertIndex(b) >= 0) return true;
        return false;
    };
    std::vector<int> to((size_t)mm.numv);
    for (int i = 0; i < mm.numv; ++i) to[(size_t)i] = i;
    std::vector<char> taken((size_t)mm.numv, 0);
    auto cand = [&](int v) { return border[(size_t)v] && mm.V(v)->GetFlag(flag); };
    for (int a = 0; a < mm.numv; ++a) {
        if (!cand(a) || taken[(size_t)a]) continue;
        std::vector<int> members{a};
        for (int b = a + 1; b < mm.numv; ++b) {
            if (!cand(b) || taken[(size_t)b]) continue;
            bool ok = true;
            for (int m : members) {
                const double d = Length(mm.P(b) - mm.P(m));
                ok = ok && d * d <= (double)t * t && !shareFace(b, m);
            }
            if (ok) members.push_back(b);
        }
        if (members.size() < 2) continue;
        for (int m : members) {
            taken[(size_t)m] = 1;
            to[(size_t)m] = a;
        }
    }
    return to;
}

}  // namespace

TEST(MNMeshWeld, AnyThresholdWeldsWhatEveryPairComparedWould) {
    // Sixty quads side by side along X, each seam vertex of the right-hand
    // tile moved by up to 1e-4 (some exactly coincident): thresholds from
    // 0 to well beyond the moves, a tiny one included (its cells must not
    // all collapse into one).
    MNMesh strip;
    unsigned seed = 7;
    auto jitter = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) % 5;
        return r == 0 ? 0.0f : 2e-5f * (float)r;
    };
    for (int t = 0; t < 60; ++t) {
        MNMesh tile(flatGrid(1, 3, 1, 1, false));
        tile.Translate(Point3((float)t, 0, 0));
        for (int i = 0; i < tile.numv; ++i)
            if (t > 0 && tile.P(i).x < (float)t + 0.5f) tile.V(i)->p.x += jitter();
        strip += tile;
    }
    strip.FillInMesh();
    for (int i = 0; i < strip.numv; ++i) strip.V(i)->SetFlag(MN_SEL, std::fabs(strip.P(i).x - std::round(strip.P(i).x)) < 1e-3f);
    for (float t : {0.0f, 1e-20f, 1e-6f, 3e-5f, 1e-4f, 0.5f}) {
        SCOPED_TRACE(t);
        MNMesh mm = strip;
        const std::vector<int> want = ReferenceWeld(mm, t, MN_SEL);
        const bool any = std::count_if(want.begin(), want.end(), [i = 0](int v) mutable { return v != i++; }) > 0;
        EXPECT_EQ(mm.WeldBorderVerts(t, MN_SEL), any);
        for (int i = 0; i < mm.numv; ++i) EXPECT_EQ(mm.V(i)->GetFlag(MN_DEAD) != 0, want[(size_t)i] != i) << i;
        EXPECT_EQ(edgeProblems(mm), "");
    }
}
