// Fitted tiles: the count rule, every run filled end to end with whole
// tiles of the refitted length, the forced single tile, and the runs and
// rows that get nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "deform/deform_rig.h"
#include "deform/fitted_tiles.h"

using namespace deformtest;

namespace {

constexpr float kTol = 1e-3f;

// A row of "Distribution" 4 with a non-negative "Distance"; model version 0
// counts the tiles, a later one forces one tile a run.
void MakeFitted(Rig& rig, float osc = 0, float oec = 0, int modelVersion = 0) {
    rig.settings.Distribution = 4;
    rig.settings.FittedTiles = 1;
    rig.settings.OffsetStartCorner = osc;
    rig.settings.OffsetEndCorner = oec;
    rig.settings.TileGap = osc + oec;
    rig.settings.ModelVersion = modelVersion;
}

// The X ranges of the tiles of a piece laid along +X, one tile per
// `vertsPerTile` consecutive vertices, in order.
std::vector<std::pair<float, float>> TileRanges(const std::vector<Point3>& points, size_t vertsPerTile) {
    std::vector<std::pair<float, float>> out;
    for (size_t first = 0; first + vertsPerTile <= points.size(); first += vertsPerTile) {
        float lo = 1e30f, hi = -1e30f;
        for (size_t i = first; i < first + vertsPerTile; ++i) {
            lo = std::min(lo, points[i].x);
            hi = std::max(hi, points[i].x);
        }
        out.push_back({lo, hi});
    }
    return out;
}

}  // namespace

TEST(FittedTiles, CountRule) {
    struct Case {
        float length, x, gap;
        int forced;
        int count;
        float tile;
    } cases[] = {
        {34, 10, 0, 0, 3, 34.0f / 3.0f},   // 3.4 rounds to 3, stretched
        {36, 10, 0, 0, 4, 9},              // 3.6 rounds to 4, squeezed
        {0.9f, 10, 0, 0, 0, 0},            // below a tenth of a tile
        {39, 10, 3, 0, 3, 10},             // gaps 1 + 2: three tiles of 10
        {4, 10, 0, 0, 1, 4},               // at least one tile above a tenth
        {25, 10, 3, 1, 1, 22},             // forced: one tile less the gap
        {10, 10, 12, 1, 0, 0},             // forced on a run no longer than the gap
        {10, 10, 10, 1, 0, 0},             // ... exactly as long: a tile of 0
        {35, 0, 0, 0, 0, 0},               // a tile without length
        {NAN, 10, 0, 0, 0, 0},
        {35, 10, NAN, 0, 0, 0},
        {1e30f, 10, 0, 0, 10000, 1e26f},   // at most 10,000 tiles, still filling the run
    };
    for (const Case& c : cases) {
        float t = -1;
        EXPECT_EQ(FittedTileCount(c.length, c.x, c.gap, c.forced, t), c.count) << c.length << " " << c.gap;
        EXPECT_NEAR(t, c.tile, std::fabs(c.tile) * 1e-5f + 1e-5f) << c.length << " " << c.gap;
    }
}

TEST(FittedTiles, EachRunIsFilledEndToEndWithWholeTiles) {
    // A 10-long box tile on straight runs: the tiles are laid in tile space
    // along +X, so a run along X shows them where they are.
    struct Case {
        float run, osc, oec;
        int modelVersion;
        int tiles;
        float tile;
    } cases[] = {
        {34, 0, 0, 0, 3, 34.0f / 3.0f}, {36, 0, 0, 0, 4, 9}, {39, 1, 2, 0, 3, 10},
        {39, 1, 2, 18, 1, 36},  // forced: one tile of run - gap
        {23, 0, 0, 18, 1, 23},
    };
    for (const Case& c : cases)
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(c.run)}), BoxTile(10));
            MakeFitted(rig, c.osc, c.oec, c.modelVersion);
            rig.Run(full);
            ASSERT_EQ(rig.PieceCount(full), 1) << c.run;
            EXPECT_FALSE(rig.engine->Overflow);
            EXPECT_NEAR(rig.engine->FittedTileLength, c.tile, kTol) << c.run;
            const std::vector<Point3> pts = PiecePoints(rig, full)[0];
            const qntest::Bounds b = BoundsOf(pts);
            // The row reaches from the start gap to the end gap.
            EXPECT_NEAR(b.lo.x, c.osc, kTol) << c.run;
            EXPECT_NEAR(b.hi.x, c.run - c.oec, kTol) << c.run;
            EXPECT_NEAR(b.lo.y, -1, kTol);
            EXPECT_NEAR(b.hi.y, 1, kTol);
            if (full) continue;
            // The viewport row keeps one box per tile: each whole, of the
            // refitted length, one step after the other.
            ASSERT_EQ(rig.meshPieces[0].numFaces, 12 * c.tiles) << c.run;
            const auto ranges = TileRanges(pts, 8);
            ASSERT_EQ((int)ranges.size(), c.tiles);
            for (int i = 0; i < c.tiles; ++i) {
                EXPECT_NEAR(ranges[(size_t)i].first, c.osc + (float)i * (c.tile + c.osc + c.oec), kTol) << i;
                EXPECT_NEAR(ranges[(size_t)i].second - ranges[(size_t)i].first, c.tile, kTol) << i;
            }
        }
}

TEST(FittedTiles, EveryRunOfACornerPathGetsItsOwnRow) {
    // Closed 40 x 20 rectangle: runs 40, 20, 40, 20 take 4, 2, 4, 2 tiles of
    // 10. Each piece lies along its own side, from corner to corner.
    const Point3 corners[] = {Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 20, 0), Point3(0, 20, 0)};
    const int tiles[] = {4, 2, 4, 2};
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::Rectangle(40, 20)}), BoxTile(10));
        MakeFitted(rig);
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 4);
        const auto pieces = PiecePoints(rig, full);
        for (int r = 0; r < 4; ++r) {
            const Point3 a = corners[r], b = corners[(r + 1) % 4];
            const float len = (b - a).Length();
            const Point3 d = (b - a) / len;
            float lo = 1e30f, hi = -1e30f, across = 0;
            for (const Point3& p : pieces[(size_t)r]) {
                const float along = (p - a) % d;
                lo = std::min(lo, along);
                hi = std::max(hi, along);
                across = std::max(across, LineDistance(p, a, d));
            }
            EXPECT_NEAR(lo, 0, kTol) << r;
            EXPECT_NEAR(hi, len, kTol) << r;
            EXPECT_LE(across, std::sqrt(2.0f) + kTol) << r;  // the 2 x 2 section about the side
            if (!full) {
                EXPECT_EQ(rig.meshPieces[r].numFaces, 12 * tiles[r]) << r;
            }
        }
    }
}

TEST(FittedTiles, ATileKeepingItsLengthIsStillCentredAcrossThePath) {
    // A source off-centre in Y (0..2) on runs of the tile's own length and
    // of another: both rows lie centred on the path.
    Mesh offCentre = qntest::MakeBox(Point3(0, 0, -1), Point3(10, 2, 1), true);
    for (float run : {10.0f, 12.0f})
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(run)}), offCentre);
            MakeFitted(rig, 0, 0, 18);
            rig.Run(full);
            ASSERT_EQ(rig.PieceCount(full), 1) << run;
            const qntest::Bounds b = BoundsOf(PiecePoints(rig, full));
            EXPECT_NEAR(b.lo.y, -1, kTol) << run;
            EXPECT_NEAR(b.hi.y, 1, kTol) << run;
            EXPECT_NEAR(b.hi.x - b.lo.x, run, kTol) << run;
        }
}

TEST(FittedTiles, RunsThatHaveNoRoomGetNothing) {
    Mesh flat = BoxTile(10);
    for (int i = 0; i < flat.numVerts; ++i) flat.verts[i].x = 0;  // a profile in the YZ plane
    struct Case {
        const char* name;
        Mesh tile;
        float run, osc, oec;
        int modelVersion;
    } cases[] = {
        {"run below a tenth of the tile", BoxTile(10), 0.9f, 0, 0, 0},
        {"forced, run no longer than the gaps", BoxTile(10), 10, 6, 6, 18},
        {"flat source", flat, 35, 0, 0, 0},
        {"no faces", Mesh(), 35, 0, 0, 0},
    };
    for (Case& c : cases)
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(c.run)}), c.tile);
            MakeFitted(rig, c.osc, c.oec, c.modelVersion);
            rig.Run(full);
            EXPECT_EQ(rig.PieceCount(full), 0) << c.name;
            EXPECT_FALSE(rig.engine->Overflow) << c.name;
        }
}

TEST(FittedTiles, ARunOverTheFaceLimitLeavesTheRowWithoutPieces) {
    // A short spline first (10 tiles, well within the limit), then a long
    // one whose 6,000 tiles of 2,000 faces exceed 10,000,000: the row gets
    // no piece at all, not the short spline's alone.
    BezierShape shape = fixtures::ShapeOf({fixtures::OpenLine(10),
                                           fixtures::Polyline({Point3(0, 50, 0), Point3(6000, 50, 0)})});
    Rig rig(std::move(shape), StripTile(2000, 1.0f));
    MakeFitted(rig);
    rig.Run(false);
    EXPECT_TRUE(rig.engine->Overflow);
    EXPECT_EQ(rig.engine->NeededFaces, 2000LL * 6000LL);
    EXPECT_EQ(rig.PieceCount(false), 0);

    // The short spline alone builds.
    Rig small(fixtures::ShapeOf({fixtures::OpenLine(10)}), StripTile(2000, 1.0f));
    MakeFitted(small);
    small.Run(false);
    EXPECT_FALSE(small.engine->Overflow);
    EXPECT_EQ(small.PieceCount(false), 1);
}

TEST(FittedTiles, OffsetZLiftsAndOffsetsDropCoveredRuns) {
    // L of two runs of 20: "OffsetEnd" 25 covers the second run whole and
    // reaches into the first, whose tiles fill its trimmed length.
    Rig rig(fixtures::ShapeOf({fixtures::LPolyline(20)}), BoxTile(10));
    MakeFitted(rig);
    rig.settings.OffsetEnd = 25;
    rig.settings.Offset.z = 3;
    rig.Run(false);
    ASSERT_EQ(rig.PieceCount(false), 1);
    const qntest::Bounds b = BoundsOf(PiecePoints(rig, false));
    EXPECT_NEAR(b.lo.z, 2, kTol);
    EXPECT_NEAR(b.hi.z, 4, kTol);
    EXPECT_LE(b.hi.x, 20 + kTol);
}

TEST(FittedTiles, FullQualityWeldJoinsTheTilesOfARow) {
    // Four tiles of 9 touching end to end: welded, the seams share their
    // vertices; the surface stays where it was.
    std::vector<int> verts;
    std::vector<qntest::Bounds> bounds;
    for (int weld : {0, 1}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(36)}), TubeTile(10));
        MakeFitted(rig);
        rig.settings.Weld = weld;
        rig.settings.WeldTreshold = 0.001f;
        rig.Run(true);
        ASSERT_EQ(rig.PieceCount(true), 1);
        const auto pts = PiecePoints(rig, true)[0];
        verts.push_back((int)pts.size());
        bounds.push_back(BoundsOf(pts));
    }
    EXPECT_EQ(verts[0], 4 * 8);
    EXPECT_EQ(verts[1], 5 * 4);  // five rings of four
    ExpectNear(bounds[0].lo, bounds[1].lo, kTol);
    ExpectNear(bounds[0].hi, bounds[1].hi, kTol);
}
