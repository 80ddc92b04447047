#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host_faults.h"
#include "mesh.h"
#include "mesh_fixtures.h"

namespace {

using meshfix::Area;

constexpr float kPi = 3.14159265358979f;
constexpr DWORD kKeepBoth = OPTIMIZE_SAVEMATBOUNDRIES | OPTIMIZE_SAVESMOOTHBOUNDRIES;

// Every face corner's texture vertex equals the planar projection of its
// position given by uv (the map the fixture was built with).
template <class Map>
bool TextureFollows(const Mesh& m, Map uv) {
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) {
            const Point3 want = uv(f, m.verts[m.faces[f].v[k]]);
            if (!m.tVerts[m.tvFace[f].t[k]].Equals(want, 1e-4f)) return false;
        }
    return true;
}

bool AllFacing(const Mesh& m, const Point3& n) {
    for (int f = 0; f < m.numFaces; ++f)
        if (!(meshfix::FaceCross(m, f).Normalize() % n > 0.9999f)) return false;
    return true;
}

TEST(MeshOptimize, FlatGridBecomesFewFacesWithSameAreaBoundsAndTexture) {
    Mesh m = meshfix::Grid(10, 6, true);
    const Box3 before = m.getBoundingBox();
    m.Optimize(0.01f, 0.01f, 0.0f, 0.0f, kKeepBoth);
    EXPECT_LE(m.numFaces, 4);
    EXPECT_LE(m.numVerts, 6);
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_NEAR(Area(m), 60.0, 1e-3);
    const Box3 after = m.getBoundingBox();
    EXPECT_TRUE(after.pmin.Equals(before.pmin, 1e-6f) && after.pmax.Equals(before.pmax, 1e-6f));
    EXPECT_TRUE(AllFacing(m, Point3(0, 0, 1)));
    EXPECT_TRUE(TextureFollows(m, [](int, const Point3& p) { return Point3(p.x / 10, p.y / 6, 0); }));
}

TEST(MeshOptimize, BiasKeepsTrianglesFromGettingThin) {
    // A long strip: full reduction needs very thin triangles.
    Mesh loose = meshfix::Grid(40, 1, false), strict = loose;
    loose.Optimize(0.01f, 0.01f, 0.0f, 0.0f, 0);
    strict.Optimize(0.01f, 0.01f, 0.5f, 0.0f, 0);
    EXPECT_LT(loose.numFaces, strict.numFaces);
    EXPECT_LT(strict.numFaces, 80);
    for (const Mesh* m : {&loose, &strict}) {
        EXPECT_TRUE(meshfix::WellFormed(*m));
        EXPECT_NEAR(Area(*m), 40.0, 1e-3);
    }
}

TEST(MeshOptimize, MaxEdgeLimitsTheFacesMade) {
    Mesh m = meshfix::Grid(8, 8, false);
    m.Optimize(0.01f, 0.01f, 0.0f, 3.0f, 0);
    EXPECT_LT(m.numFaces, 128);
    EXPECT_GT(m.numFaces, 2);
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) {
            const Point3 d = m.verts[m.faces[f].v[k]] - m.verts[m.faces[f].v[(k + 1) % 3]];
            // Kept grid edges are at most sqrt(2); new ones obey the limit.
            EXPECT_LE(d.Length(), 3.0f + 1e-5f);
        }
    EXPECT_NEAR(Area(m), 64.0, 1e-3);
}

struct BoundaryCase {
    const char* name;
    DWORD flags;
    bool byMaterial;  // split the grid by material ID, else by smoothing group
    bool kept;        // the split must survive
};

TEST(MeshOptimize, KeepsTheBoundariesItsFlagsName) {
    const BoundaryCase cases[] = {
        {"material kept", OPTIMIZE_SAVEMATBOUNDRIES, true, true},
        {"material free", OPTIMIZE_SAVESMOOTHBOUNDRIES, true, false},
        {"smoothing kept", OPTIMIZE_SAVESMOOTHBOUNDRIES, false, true},
        {"smoothing free", OPTIMIZE_SAVEMATBOUNDRIES, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = meshfix::Grid(8, 4, true);
        // Left half (x < 3) marked 2, the rest 1.
        auto left = [](const Mesh& mm, int f) {
            const Face& fc = mm.faces[f];
            return (mm.verts[fc.v[0]].x + mm.verts[fc.v[1]].x + mm.verts[fc.v[2]].x) / 3 < 3;
        };
        for (int f = 0; f < m.numFaces; ++f) {
            const bool l = left(m, f);
            if (c.byMaterial) m.faces[f].setMatID(l ? 2 : 1);
            else m.faces[f].setSmGroup(l ? 2 : 1);
        }
        m.Optimize(0.01f, 0.01f, 0.0f, 0.0f, c.flags);
        EXPECT_TRUE(meshfix::WellFormed(m));
        EXPECT_NEAR(Area(m), 32.0, 1e-3);
        EXPECT_TRUE(TextureFollows(m, [](int, const Point3& p) { return Point3(p.x / 8, p.y / 4, 0); }));
        auto marked = [&](int f) { return c.byMaterial ? m.faces[f].getMatID() == 2 : m.faces[f].smGroup == 2; };
        if (c.kept) {
            // Every marked face still lies left of the line, and the marked
            // area is exactly the left part.
            EXPECT_NEAR(Area(m, marked), 12.0, 1e-3);
            for (int f = 0; f < m.numFaces; ++f)
                if (marked(f)) { EXPECT_TRUE(left(m, f)) << "face " << f; }
            EXPECT_LE(m.numFaces, 8);
        } else {
            EXPECT_LE(m.numFaces, 4);
        }
    }
}

TEST(MeshOptimize, HiddenFacesAreNotMergedWithShownOnes) {
    Mesh m = meshfix::Grid(6, 2, false);
    for (int f = 0; f < m.numFaces; ++f)
        if (m.verts[m.faces[f].v[0]].x < 2) m.faces[f].Hide();
    m.Optimize(0.01f, 0.01f, 0.0f, 0.0f, 0);
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_NEAR(Area(m, [&](int f) { return m.faces[f].Hidden() != 0; }), 4.0, 1e-4);
    EXPECT_LE(m.numFaces, 8);
}

TEST(MeshOptimize, CubeKeepsItsShapeAndStaysClosed) {
    for (float thresh : {0.01f, kPi / 4, kPi / 2}) {
        SCOPED_TRACE(thresh);
        Mesh m = meshfix::Cube(4, 1.0f);
        ASSERT_TRUE(meshfix::Closed(m));
        m.Optimize(thresh, kPi / 2, 0.0f, 0.0f, OPTIMIZE_SAVESMOOTHBOUNDRIES | OPTIMIZE_AUTOEDGE);
        EXPECT_TRUE(meshfix::WellFormed(m));
        EXPECT_TRUE(meshfix::Closed(m));
        EXPECT_NEAR(meshfix::Volume(m), 8.0, 1e-3);
        EXPECT_NEAR(Area(m), 24.0, 1e-3);
        EXPECT_EQ(m.numFaces, 12);
        EXPECT_EQ(m.numVerts, 8);
    }
}

TEST(MeshOptimize, CurvedClosedMeshStaysClosedAtWideThresholds) {
    // The thresholds the plug-in uses: merging grows with the threshold,
    // and the result is always a closed, outward, non-degenerate surface
    // inside the original (every vertex kept is an original one).
    Mesh ref = meshfix::Sphere(24, 48);
    ASSERT_TRUE(meshfix::Closed(ref));
    const double vol = meshfix::Volume(ref);
    int prevFaces = ref.numFaces + 1;
    for (float thresh : {0.02f, kPi / 4, kPi / 2}) {
        SCOPED_TRACE(thresh);
        Mesh m = ref;
        m.Optimize(thresh, kPi / 2, 400.0f / (float)m.numVerts, 0.0f, 6);
        EXPECT_TRUE(meshfix::WellFormed(m, 1e-7));
        EXPECT_TRUE(meshfix::Closed(m));
        EXPECT_LT(m.numFaces, prevFaces);
        prevFaces = m.numFaces;
        const double v = meshfix::Volume(m);
        EXPECT_GT(v, 0.5 * vol);
        EXPECT_LE(v, vol + 1e-4);
        for (int i = 0; i < m.numVerts; ++i) EXPECT_NEAR(m.verts[i].Length(), 1.0f, 1e-5f);
    }
}

TEST(MeshOptimize, AutoEdgeHidesEdgesBetweenFacesWithinTheEdgeThreshold) {
    Mesh m = meshfix::Cube(2, 1.0f);
    m.Optimize(0.01f, 0.1f, 0.0f, 0.0f, OPTIMIZE_AUTOEDGE);
    ASSERT_EQ(m.numFaces, 12);
    // Each side is two triangles: per face one hidden diagonal, two visible
    // cube edges.
    for (int f = 0; f < m.numFaces; ++f)
        EXPECT_EQ(m.faces[f].getEdgeVis(0) + m.faces[f].getEdgeVis(1) + m.faces[f].getEdgeVis(2), 2) << f;
}

TEST(MeshOptimize, TextureSeamsAndIslandsStayValid) {
    // Two texture islands: the left half maps to u in [0, 0.4], the right
    // half is a separate island shifted by 5 (its own texture vertices on
    // the seam column x = 4).
    Mesh m = meshfix::Grid(8, 4, true);
    const int nx = 8;
    auto island = [](const Point3& p, bool right) { return Point3(p.x / 10 + (right ? 5.0f : 0.0f), p.y / 4, 0); };
    std::vector<UVVert> tv(m.tVerts, m.tVerts + m.numTVerts);
    std::vector<int> seamCopy(m.numVerts, -1);
    for (int f = 0; f < m.numFaces; ++f) {
        const Face& fc = m.faces[f];
        const bool right = (m.verts[fc.v[0]].x + m.verts[fc.v[1]].x + m.verts[fc.v[2]].x) / 3 > 4;
        for (int k = 0; k < 3; ++k) {
            const int v = (int)fc.v[k];
            int t = v;
            if (right && m.verts[v].x == 4.0f) {
                if (seamCopy[v] < 0) { seamCopy[v] = (int)tv.size(); tv.push_back(UVVert()); }
                t = seamCopy[v];
            }
            m.tvFace[f].t[k] = (DWORD)t;
            tv[(size_t)t] = island(m.verts[v], right);
        }
    }
    (void)nx;
    m.setNumTVerts((int)tv.size());
    for (size_t i = 0; i < tv.size(); ++i) m.tVerts[i] = tv[i];
    auto rightFace = [&](int f) {
        const Face& fc = m.faces[f];
        return (m.verts[fc.v[0]].x + m.verts[fc.v[1]].x + m.verts[fc.v[2]].x) / 3 > 4;
    };
    m.Optimize(0.01f, 0.01f, 0.0f, 0.0f, 0);
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_LE(m.numFaces, 8);
    EXPECT_NEAR(Area(m), 32.0, 1e-3);
    EXPECT_TRUE(TextureFollows(m, [&](int f, const Point3& p) { return island(p, rightFace(f)); }));
}

TEST(MeshOptimize, CurvedSurfaceWithinThresholdOnlyMergesFlatParts) {
    // A half-cylinder strip with 12 facets of 15 degrees, each facet a 1 x 4
    // grid: a small threshold merges each facet, never across facets.
    Mesh m = meshfix::Grid(12, 4, false);
    for (int v = 0; v < m.numVerts; ++v) {
        const float a = m.verts[v].x * kPi / 12;
        m.verts[v] = Point3(std::cos(a), m.verts[v].y, std::sin(a));
    }
    const double area = Area(m);
    m.Optimize(0.05f, 0.05f, 0.0f, 0.0f, 0);
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_EQ(m.numFaces, 24);
    EXPECT_NEAR(Area(m), area, 1e-4);
    for (int v = 0; v < m.numVerts; ++v) {
        const Point3 p = m.verts[v];
        EXPECT_NEAR(std::hypot(p.x, p.z), 1.0, 1e-5);  // only rim vertices remain
        EXPECT_TRUE(p.y == 0.0f || p.y == 4.0f);
    }
}

TEST(MeshOptimize, BadInputIsLeftSafe) {
    Mesh m = meshfix::Grid(4, 4, true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.verts[12] = Point3(nan, 2.0f, 0.0f);   // an inner vertex
    m.faces[0].v[2] = 9999;                  // an illegal face
    m.faces[5].v[1] = m.faces[5].v[0];       // a degenerate one
    const int faces = m.numFaces;
    m.Optimize(0.1f, 0.1f, 0.1f, 0.0f, kKeepBoth);
    EXPECT_LE(m.numFaces, faces);
    // The bad faces are still there for RemoveIllegalFaces; nothing new is
    // broken and no NaN spread.
    int nanVerts = 0;
    for (int v = 0; v < m.numVerts; ++v) nanVerts += std::isnan(m.verts[v].x) ? 1 : 0;
    EXPECT_EQ(nanVerts, 1);
    EXPECT_EQ(m.RemoveIllegalFaces(), 2);
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.tvFace[f].t[k], (DWORD)m.numTVerts);

    Mesh empty;
    empty.Optimize(0.1f, 0.1f, 0.1f, 0.0f, 0);
    EXPECT_EQ(empty.numFaces, 0);
}

TEST(MeshOptimize, SameInputSameMesh) {
    Mesh a = meshfix::Grid(12, 9, true);
    for (int v = 0; v < a.numVerts; ++v) a.verts[v].z = 0.001f * (float)((v * 7919) % 13);
    Mesh b = a;
    a.Optimize(kPi / 4, kPi / 2, 0.01f, 0.0f, 6);
    b.Optimize(kPi / 4, kPi / 2, 0.01f, 0.0f, 6);
    ASSERT_EQ(a.numVerts, b.numVerts);
    ASSERT_EQ(a.numFaces, b.numFaces);
    EXPECT_LT(a.numFaces, 12 * 9 * 2);
    for (int v = 0; v < a.numVerts; ++v) EXPECT_EQ(a.verts[v], b.verts[v]);
    for (int f = 0; f < a.numFaces; ++f) EXPECT_EQ(a.faces[f], b.faces[f]);
    EXPECT_TRUE(meshfix::WellFormed(a));
}

TEST(MeshOptimize, ThrowsWhenTheHostIsToldTo) {
    qnhost::ScopedFaults reset;
    Mesh m = meshfix::Grid(2, 2, false);
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::Optimize);
    EXPECT_ANY_THROW(m.Optimize(0.1f, 0.1f, 0.1f, 0.0f, 0));
    EXPECT_EQ(m.numFaces, 8);
}

}  // namespace
