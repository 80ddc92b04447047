// The straight strip of repeated tiles: counts, caps, overflow, positions,
// texture coordinates, overlap clipping, slicing and the seam weld.
#include <algorithm>
#include <climits>
#include <set>

#include "deform/deform_rig.h"
#include "deform/tile_repeat.h"
#include "host/mnmesh_compare.h"
#include "host_faults.h"

using namespace deformtest;

namespace {

// An engine whose fitted tile is `tile` (lowest X 0), ready for BuildTile.
struct TileRig {
    Mesh source;
    QNN1_TransformMeshToSpline engine{&source};
    explicit TileRig(const Mesh& tile, bool fullQuality = false) {
        engine.WorkMesh = tile;
        Point3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (int i = 0; i < tile.numVerts; ++i)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], tile.verts[i][a]);
                hi[a] = std::max(hi[a], tile.verts[i][a]);
            }
        engine.Settings.TileLength = hi.x - lo.x;
        engine.Settings.TileWidth = hi.y - lo.y;
        engine.Settings.FullQuality = fullQuality ? 1 : 0;
    }
};

float MinX(const Point3* v, int n) {
    float m = 1e30f;
    for (int i = 0; i < n; ++i) m = std::min(m, v[i].x);
    return m;
}

}  // namespace

TEST(TileStrip, RunOf35WithTilesOf10HoldsFourTilesAtTheirPlaces) {
    for (bool textured : {true, false}) {
        TileRig rig(BoxTile(10, 2, 2, textured));
        rig.engine.BuildTile(35);
        const Mesh& strip = rig.engine.Tile;
        ASSERT_EQ(strip.numVerts, 4 * 8);
        ASSERT_EQ(strip.numFaces, 4 * 12);
        EXPECT_EQ(rig.engine.TileCopy.numVerts, 8);
        EXPECT_FALSE(rig.engine.Overflow);
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(MinX(strip.verts + 8 * c, 8), 10.0f * (float)c);
            for (int f = 12 * c; f < 12 * (c + 1); ++f)
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(strip.faces[f].v[k], (DWORD)(8 * c));
                    EXPECT_LT(strip.faces[f].v[k], (DWORD)(8 * (c + 1)));
                }
        }
        if (!textured) {
            EXPECT_EQ(strip.numTVerts, 0);
            EXPECT_EQ(strip.numTVFaces, 0);
            continue;
        }
        // The viewport strip's texture runs on: U moves with X.
        ASSERT_EQ(strip.numTVerts, 4 * 8);
        ASSERT_EQ(strip.numTVFaces, 4 * 12);
        const Mesh& tile = rig.engine.TileCopy;
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 8; ++i) {
                EXPECT_FLOAT_EQ(strip.tVerts[8 * c + i].x - tile.tVerts[i].x, strip.verts[8 * c + i].x - tile.verts[i].x);
                EXPECT_FLOAT_EQ(strip.tVerts[8 * c + i].y, tile.tVerts[i].y);
            }
    }
}

TEST(TileStrip, ViewportStripKeepsTheTextureOfATileWithTooFewTextureFaces) {
    // A tile whose texture faces stop short of its faces (and one of them
    // names a missing texture vertex) still has texture coordinates: the
    // faces without a usable texture face take texture vertex 0, as the
    // polygon strip of a full-quality build does.
    Mesh tile = BoxTile(10, 2, 2, true);
    tile.setNumTVFaces(8, TRUE);
    tile.tvFace[3].t[1] = 99;
    for (int interpolation : {0, 1}) {
        TileRig rig(tile);
        rig.engine.Settings.Interpolation = interpolation;
        rig.engine.BuildTile(35);
        const Mesh& strip = rig.engine.Tile;
        ASSERT_GT(strip.numTVerts, 0) << interpolation;
        ASSERT_EQ(strip.numTVFaces, strip.numFaces) << interpolation;
        for (int f = 0; f < strip.numFaces; ++f)
            for (int k = 0; k < 3; ++k) ASSERT_LT((int)strip.tvFace[f].t[k], strip.numTVerts);
        if (interpolation) continue;
        const Mesh& one = rig.engine.TileCopy;
        for (int f = 0; f < 12; ++f)
            for (int k = 0; k < 3; ++k) {
                const DWORD want = f < 8 && !(f == 3 && k == 1) ? BoxTile(10, 2, 2, true).tvFace[f].t[k] : 0;
                EXPECT_EQ(one.tvFace[f].t[k], want) << f << " " << k;
                EXPECT_EQ(strip.tvFace[24 + f].t[k], want + 16) << f << " " << k;  // copy 2
            }
    }
    // Through the whole viewport pass, corner cuts included.
    Rig rig(fixtures::ShapeOf({fixtures::LPolyline(20)}), tile);
    rig.Run(false);
    ASSERT_EQ(rig.meshPieces.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const Mesh& m = rig.meshPieces[i];
        EXPECT_GT(m.numTVerts, 0);
        EXPECT_EQ(m.numTVFaces, m.numFaces);
    }
}

TEST(TileStrip, FullQualityCopiesKeepTheTileTexture) {
    TileRig rig(BoxTile(), true);
    rig.engine.BuildTile(35);
    const MNMesh& strip = rig.engine.Strip;
    ASSERT_TRUE(strip.MapActive(1));
    Box3 b;
    strip.BBox(b);
    EXPECT_NEAR(b.pmin.x, 0, 1e-5);
    EXPECT_NEAR(b.pmax.x, 40, 1e-5);
    const MNMap* map = strip.M(1);
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < map->numv; ++i) {
        lo = std::min(lo, map->V(i)->x);
        hi = std::max(hi, map->V(i)->x);
    }
    EXPECT_FLOAT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 1);
}

TEST(TileStrip, CopyCountIsCappedAndOverflowIsCaught) {
    struct Case {
        int faces;
        float length;      // with tiles of length 1
        int expectCopies;  // 0: overflow
        long long neededFaces;  // with an overflow: the faces the strip would need
    } cases[] = {
        {500, 20000, 2001, 0},     // more than 100 faces: 2000 + 1
        {50, 20000, 10001, 0},     // 10000 + 1
        {100, 20000, 10001, 0},    // exactly 100 faces still gets the full cap
        {2001, 4999.5f, 0, 2001LL * 5000},    // 5000 tiles of 2001 faces
        {10001, 999.5f, 0, 10001LL * 1000},   // 1000 tiles of 10001 faces
        {300000, 20000, 0, 300000LL * 2001},  // face x copy products beyond 32 bits
        {300000, 1e30f, 0, 300000LL * 2001},
    };
    for (const Case& c : cases) {
        TileRig rig(StripTile(c.faces));
        rig.engine.BuildTile(c.length);
        SCOPED_TRACE(c.faces);
        if (c.expectCopies == 0) {
            EXPECT_TRUE(rig.engine.Overflow);
            EXPECT_LE(rig.engine.Tile.numFaces, c.faces);
            EXPECT_EQ(rig.engine.NeededFaces, c.neededFaces);
        } else {
            EXPECT_FALSE(rig.engine.Overflow);
            EXPECT_EQ(rig.engine.Tile.numFaces, c.faces * c.expectCopies);
        }
    }
}

TEST(TileStrip, BrokenLengthsGiveOneTile) {
    for (float length : {0.0f, -5.0f, NAN}) {
        TileRig rig(BoxTile());
        rig.engine.BuildTile(length);
        EXPECT_FALSE(rig.engine.Overflow);
        EXPECT_EQ(rig.engine.Tile.numFaces, 12) << length;
    }
}

TEST(TileStrip, ThreadedRepetitionIsTheSameOnOneAndEightCores) {
    qnhost::ScopedFaults faults;
    Mesh tile = BoxTile(1, 1, 1);
    auto build = [&](int cores) {
        qnhost::ForceProcessorCoreCount(cores);
        Mesh out = tile, copy;
        uint64_t threads = qnhost::CountThreadsStartedBy([&] { EXPECT_TRUE(RepeatMeshThreaded(&out, &copy, 1.5f, 0.25f, 70000)); });
        return std::make_pair(std::move(out), threads);
    };
    auto [one, t1] = build(1);
    auto [eight, t8] = build(8);
    EXPECT_EQ(t1, 0u);
    EXPECT_EQ(t8, 2u);  // 560,000 vertices: one worker per 250,000
    // Workers that get no thread repeat their share on the calling thread.
    qnhost::FailThreadStarts(-1);
    auto [refused, t0] = build(8);
    qnhost::FailThreadStarts(0);
    EXPECT_EQ(t0, 0u);
    ASSERT_EQ(refused.numVerts, one.numVerts);
    EXPECT_TRUE(std::equal(one.verts, one.verts + one.numVerts, refused.verts));
    EXPECT_TRUE(std::equal(one.faces, one.faces + one.numFaces, refused.faces));
    ASSERT_EQ(one.numVerts, 560000);
    ASSERT_EQ(eight.numVerts, one.numVerts);
    EXPECT_TRUE(std::equal(one.verts, one.verts + one.numVerts, eight.verts));
    EXPECT_TRUE(std::equal(one.faces, one.faces + one.numFaces, eight.faces));
    EXPECT_TRUE(std::equal(one.tVerts, one.tVerts + one.numTVerts, eight.tVerts));
    EXPECT_TRUE(std::equal(one.tvFace, one.tvFace + one.numTVFaces, eight.tvFace));
    EXPECT_FLOAT_EQ(one.verts[8 * 69999].x, 0.25f + 1.5f * 69999.0f);
}

TEST(TileStrip, RepetitionRefusesCountsBeyondTheMesh) {
    Mesh out = StripTile(4), copy;
    EXPECT_FALSE(RepeatMeshThreaded(&out, &copy, 1, 0, INT_MAX / 2));
    EXPECT_EQ(out.numFaces, 4);
}

TEST(TileStrip, PieceOfTheViewportStripIsItsFirstTilesShifted) {
    TileRig rig(BoxTile());
    rig.engine.BuildTile(35);
    Mesh piece;
    RepeatMeshOnce(&piece, &rig.engine.Tile, &rig.engine.TileCopy, 2, -3.0f);
    ASSERT_EQ(piece.numVerts, 16);
    ASSERT_EQ(piece.numFaces, 24);
    EXPECT_FLOAT_EQ(MinX(piece.verts, 16), -3.0f);
    EXPECT_FLOAT_EQ(piece.tVerts[8].x, rig.engine.Tile.tVerts[8].x - 3.0f);
    // More copies than the strip holds stop at the strip.
    RepeatMeshOnce(&piece, &rig.engine.Tile, &rig.engine.TileCopy, 9, 0.0f);
    EXPECT_EQ(piece.numVerts, rig.engine.Tile.numVerts);
}

TEST(TileStrip, OverlapClipRemovesTheDistanceAtBothEnds) {
    Mesh m = BoxTile();
    ClipMeshOverlap(&m, -2);
    qntest::Bounds b = qntest::PointBounds(m.verts, m.numVerts);
    EXPECT_NEAR(b.lo.x, 2, 1e-5);
    EXPECT_NEAR(b.hi.x, 8, 1e-5);
    EXPECT_NEAR(Area(m), 4 * 6 * 2, 1e-3);  // the cut ends stay open
    Mesh same = BoxTile();
    ClipMeshOverlap(&same, 0);
    EXPECT_EQ(same.numFaces, 12);
}

TEST(TileStrip, InterpolationCutsTheTileIntoEqualSections) {
    TileRig rig(BoxTile());
    rig.engine.Settings.Interpolation = 3;
    rig.engine.Tile = rig.engine.WorkMesh;
    rig.engine.SliceTile();
    const Mesh& t = rig.engine.Tile;
    std::multiset<float> xs;
    for (int i = 0; i < t.numVerts; ++i) xs.insert(t.verts[i].x);
    for (float x : {0.0f, 2.5f, 5.0f, 7.5f, 10.0f}) EXPECT_EQ(xs.count(x), 4u) << x;
    EXPECT_EQ(xs.size(), 20u);
    EXPECT_NEAR(qntest::SignedVolume(t), 40, 1e-3);
    EXPECT_NEAR(Area(t), Area(rig.engine.WorkMesh), 1e-3);
}

TEST(TileStrip, SeamWeldJoinsNeighbouringTilesButNotTheStripStart) {
    TileRig rig(TubeTile(), true);
    rig.engine.Settings.Weld = 1;
    rig.engine.Settings.WeldTreshold = 0.01f;
    rig.engine.BuildTile(25);  // 3 tiles: seams at 10 and 20
    const MNMesh& strip = rig.engine.Strip;
    std::vector<Point3> p = Points(strip);
    EXPECT_EQ(p.size(), 16u);  // 4 rings of 4, the two seams welded
    int atStart = 0, atEnd = 0;
    for (const Point3& q : p) {
        atStart += std::fabs(q.x) < 1e-6f;
        atEnd += std::fabs(q.x - 30) < 1e-6f;
    }
    EXPECT_EQ(atStart, 4);
    EXPECT_EQ(atEnd, 4);
    int border = 0;
    for (int e = 0; e < strip.nume; ++e)
        if (!strip.E(e)->GetFlag(MN_DEAD) && strip.E(e)->f2 < 0) ++border;
    EXPECT_EQ(border, 8);  // only the two open ends of the tube

    TileRig apart(TubeTile(), true);
    apart.engine.BuildTile(25);
    EXPECT_EQ(Points(apart.engine.Strip).size(), 24u);
}

TEST(TileStrip, SeamWeldOfHiddenEdgeTilesMergesIntoBoundedPolygons) {
    // A tube tile whose edges are all hidden: after the seam weld its sides
    // are coplanar across every seam. The strip keeps the surface the tiles
    // make (area, closed seams, flat polygons) in polygons of bounded size.
    Mesh hidden = TubeTile(1, 2, 2);
    for (int f = 0; f < hidden.numFaces; ++f) hidden.faces[f].setEdgeVisFlags(0, 0, 0);
    TileRig rig(hidden, true);
    rig.engine.Settings.Weld = 1;
    rig.engine.Settings.WeldTreshold = 1e-3f;
    rig.engine.BuildTile(299.5f);  // 300 tiles
    const MNMesh& strip = rig.engine.Strip;
    EXPECT_EQ(Points(strip).size(), 4u * 301u);
    EXPECT_NEAR(Area(strip), 300.0 * Area(hidden), 1e-6 * 300.0 * Area(hidden));
    int border = 0, faces = 0, maxDeg = 0;
    for (int e = 0; e < strip.nume; ++e)
        if (!strip.E(e)->GetFlag(MN_DEAD) && strip.E(e)->f2 < 0) ++border;
    for (int f = 0; f < strip.numf; ++f) {
        const MNFace* face = strip.F(f);
        if (face->GetFlag(MN_DEAD)) continue;
        ++faces;
        maxDeg = std::max(maxDeg, face->deg);
        const Point3 a = strip.P(face->vtx[0]);
        Point3 n;
        for (int i = 1; i + 1 < face->deg && n.Length() == 0; ++i)
            n = ((strip.P(face->vtx[i]) - a) ^ (strip.P(face->vtx[i + 1]) - a)).Normalize();
        for (int i = 0; i < face->deg; ++i) ASSERT_NEAR((strip.P(face->vtx[i]) - a) % n, 0.0f, 1e-4f) << f;
    }
    EXPECT_EQ(border, 8);  // the two open ends only
    EXPECT_LE(maxDeg, 64);
    EXPECT_GE(faces, 4 * 300 / 31);  // sides merged, though not into four strip-long polygons
    EXPECT_LT(faces, 4 * 300);
}

namespace {

}  // namespace

TEST(TileStrip, FullQualityStripIsTheConvertedStripOfTileCopies) {
    // The strip is made by repeating one converted tile; it must equal,
    // array for array, the strip of triangle-mesh copies converted, cleaned
    // and welded as a whole.
    Mesh hidden = TubeTile(2, 2, 2);
    for (int f = 0; f < hidden.numFaces; ++f) hidden.faces[f].setEdgeVisFlags(0, 0, 0);
    struct Case {
        const char* name;
        Mesh tile;
        int interpolation;
    };
    const Case cases[] = {{"textured box", BoxTile(3, 2, 1, true), 0},
                          {"tube, sliced", TubeTile(2, 2, 2), 3},
                          {"hidden tube", hidden, 0},
                          {"strip tile", StripTile(40, 1.5f, 1), 2},
                          {"long strip, copied on 4 workers", StripTile(400, 0.2f, 1), 0}};
    for (const Case& c : cases)
        for (int weld : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (weld ? " welded" : ""));
            TileRig rig(c.tile, true);
            rig.engine.Settings.Interpolation = c.interpolation;
            rig.engine.Settings.Weld = weld;
            rig.engine.Settings.WeldTreshold = 1e-3f;
            rig.engine.CoreCount = 4;
            rig.engine.BuildTile(40);

            // The strip of copies as a whole, cleaned as the engine cleans.
            Mesh copies = rig.engine.TileCopy, one;
            const float lo = MinX(copies.verts, copies.numVerts);
            float hi = -1e30f;
            for (int i = 0; i < copies.numVerts; ++i) hi = std::max(hi, copies.verts[i].x);
            const int n = rig.engine.Tile.numVerts / copies.numVerts;
            ASSERT_TRUE(RepeatMeshCopies(&copies, &one, hi - lo, 0, n, false));
            MNMesh want;
            want.SetFromTri(copies);
            CleanPolyMesh(want);
            if (weld) {
                // The seam weld step by step: collinear corners out, seam
                // vertices flagged, welded, collapsed and filled in again.
                want.MakePolyMesh(0, TRUE);
                for (int i = 0; i < want.numv; ++i) {
                    const float x = want.P(i).x, k = std::floor(x / hi + 0.5f);
                    want.V(i)->SetFlag(0x1000001, x - lo > 1e-3f && std::fabs(x - hi * k) <= 1e-3f);
                }
                if (want.WeldBorderVerts(1e-3f, 0x1000001)) {
                    want.CollapseDeadStructs();
                    want.InvalidateTopoCache();
                    want.FillInMesh();
                }
            }
            CleanPolyMesh(want, weld ? 64 : 0);
            ExpectSamePolyMesh(rig.engine.Strip, want);
        }
}

TEST(TileStrip, ViewportPreviewOptimisesTheTile) {
    // A flat 30 x 30 grid of 961 vertices: an optimised tile is a few faces.
    Mesh grid;
    const int n = 30;
    grid.setNumVerts((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) grid.verts[j * (n + 1) + i] = Point3((float)i, (float)j - n / 2.0f, 0);
    grid.setNumFaces(2 * n * n);
    for (int j = 0, f = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            grid.faces[f].setVerts(a, b, d);
            grid.faces[f++].setEdgeVisFlags(1, 1, 0);
            grid.faces[f].setVerts(a, d, c);
            grid.faces[f++].setEdgeVisFlags(0, 1, 1);
        }
    struct Case {
        bool fullQuality;
        int preview;
        bool optimised;
    } cases[] = {{false, 1, true}, {false, 0, false}, {true, 1, false}};
    for (const Case& c : cases) {
        TileRig rig(grid, c.fullQuality);
        rig.engine.Settings.Distribution = 0;
        rig.engine.Settings.Preview = c.preview;
        rig.engine.Tile = grid;
        rig.engine.SliceTile();
        EXPECT_EQ(rig.engine.Tile.numFaces < grid.numFaces, c.optimised) << c.fullQuality << c.preview;
        qntest::Bounds b = qntest::PointBounds(rig.engine.Tile.verts, rig.engine.Tile.numVerts);
        EXPECT_FLOAT_EQ(b.hi.x - b.lo.x, 30);
    }
}
