// The build pipeline: which rows are built and how, the hand-over between
// linked rows, and the merge of every row into the viewport mesh and the
// full-quality mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "build/box_mesh.h"
#include "build/node_mesh.h"
#include "build/path_knots.h"
#include "build/row_build_cost.h"
#include "mnmesh.h"
#include "object/molding_fixture.h"
#include "object/row_modes.h"

namespace {

using moldtest::MoldingScene;

// A scene with a straight open path of length 100 along X and box sources
// of 4 x 2 x 3 (the first from the origin, each next one 10 further in X).
struct PipelineScene : MoldingScene {
    std::vector<INode*> sources;
    explicit PipelineScene(int rows, std::vector<Spline3D> path = {fixtures::OpenLine(100)}) {
        for (int i = 0; i < rows; ++i) {
            TriObject* tri = CreateNewTriObject();
            tri->GetMesh() = qntest::MakeBox(Point3(10.0f * i, 0, 0), Point3(10.0f * i + 4, 2, 3));
            sources.push_back(session.CreateNode(tri, (L"S" + std::to_wstring(i)).c_str()));
            AddRow(sources.back());
        }
        SetPath(path);
        for (int i = 0; i < rows; ++i) SetCopies(i, 5);
    }
    // Row i: clone copies evenly, `count` of them.
    void SetCopies(int row, int count) {
        pb()->SetValue(pb_Distribution, 0, QN_Distribution::Even, row);
        pb()->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, row);
        pb()->SetValue(QN_ROW_TAB(pb_RepeatX), 0, count, row);
    }
    void SetStrip(int row) { pb()->SetValue(pb_Distribution, 0, QN_Distribution::Strip, row); }
    void LinkTo(int row, int target, int distribution) {
        pb()->SetValue(pb_Distribution, 0, distribution, row);
        pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, row);
        pb()->SetValue(pb_DistributionGeometry, 0, sources[(size_t)target], row);
    }
    void DirtyAll() {
        obj->RowsDirty = 1;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 1;
    }
    bool Build(bool fq = false, int row = -1) { return obj->BuildMesh(0, row, fq); }
    QN_ObjROW& Row(int i) { return obj->RowTable[i]; }
};

int PieceVerts(const QN_ObjROW& r) {
    int n = 0;
    for (int i = 0; i < r.MeshPieces->Count(); ++i) n += (*r.MeshPieces)[i].getNumVerts();
    return n;
}

// Vertices of the row's pieces, in piece order.
std::vector<Point3> PieceVertices(const QN_ObjROW& r) {
    std::vector<Point3> v;
    for (int i = 0; i < r.MeshPieces->Count(); ++i) {
        const Mesh& m = (*r.MeshPieces)[i];
        v.insert(v.end(), m.verts, m.verts + m.numVerts);
    }
    return v;
}

TEST(BuildPipeline, EngineByDistributionAndDistance) {
    struct Case {
        int distribution;
        float distance;
        bool clone;
        bool fittedTiles;
        float tileGap;
    } cases[] = {
        {QN_Distribution::Strip, 3.0f, false, false, 3.0f},
        {QN_Distribution::TilesOrEnds, -0.5f, true, false, 0.0f},
        {QN_Distribution::TilesOrEnds, 0.0f, false, true, 5.0f},  // corner offsets 2 + 3
        {QN_Distribution::Even, 3.0f, true, false, 0.0f},
        {QN_Distribution::AtKnots, 3.0f, true, false, 0.0f},
        {QN_Distribution::PerSegment, 3.0f, true, false, 0.0f},
        {7, 3.0f, true, false, 0.0f},  // a value only a script sets
    };
    MoldingScene sc;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distribution << " / " << c.distance);
        QN_RowSettings& s = sc.obj->Settings;
        s.Distribution = c.distribution;
        s.Distance = c.distance;
        s.OffsetStartCorner = 2.0f;
        s.OffsetEndCorner = 3.0f;
        s.FittedTiles = 1;
        s.TileGap = 99.0f;
        EXPECT_EQ(sc.obj->UsesCloneEngine(nullptr), c.clone);
        EXPECT_EQ(s.FittedTiles, c.fittedTiles ? 1 : 0);
        EXPECT_EQ(s.TileGap, c.tileGap);
    }
}

TEST(BuildPipeline, RowsAreBuiltInOrderAndARowWithoutUsableNodeIsSkippedAndStaysDirty) {
    PipelineScene sc(4);
    sc.sources[1]->SetObjectRef(nullptr);
    ASSERT_TRUE(sc.Build());
    for (int r : {0, 2, 3}) {
        EXPECT_EQ(sc.Row(r).Built, 1) << r;
        EXPECT_EQ(sc.Row(r).Dirty, 0) << r;
        EXPECT_EQ(sc.Row(r).MeshPieces->Count(), 5) << r;
    }
    EXPECT_EQ(sc.Row(1).Built, 0);
    EXPECT_EQ(sc.Row(1).Dirty, 1);
    EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 3 * 5 * 8);
}

TEST(BuildPipeline, ViewportMeshIsEveryRowsPiecesInRowOrder) {
    PipelineScene sc(3);
    sc.SetStrip(1);
    ASSERT_TRUE(sc.Build());
    std::vector<Point3> expected;
    int faces = 0;
    for (int r = 0; r < 3; ++r) {
        ASSERT_GT(sc.Row(r).MeshPieces->Count(), 0) << r;
        const std::vector<Point3> v = PieceVertices(sc.Row(r));
        expected.insert(expected.end(), v.begin(), v.end());
        for (int i = 0; i < sc.Row(r).MeshPieces->Count(); ++i) faces += (*sc.Row(r).MeshPieces)[i].getNumFaces();
        // A viewport build leaves the row's own mesh empty until asked for.
        ASSERT_TRUE(sc.Row(r).ResultMesh);
        EXPECT_EQ(sc.Row(r).ResultMesh->getNumVerts(), 0);
        EXPECT_EQ(sc.Row(r).ResultStale, 1);
    }
    const Mesh& vp = sc.obj->ViewportMesh;
    ASSERT_EQ(vp.getNumVerts(), (int)expected.size());
    EXPECT_EQ(vp.getNumFaces(), faces);
    for (int i = 0; i < vp.getNumVerts(); ++i) ASSERT_EQ(vp.verts[i], expected[(size_t)i]) << i;
    // Everything lies along the path: X within it, the cross-section within
    // the source's extents about the path.
    const qntest::Bounds b = qntest::PointBounds(vp.verts, vp.numVerts);
    EXPECT_GE(b.lo.x, -4.0f);
    EXPECT_LE(b.hi.x, 104.0f);
    EXPECT_LE(std::fabs(b.lo.y), 2.0f + 1e-3f);
    EXPECT_LE(std::fabs(b.hi.y), 2.0f + 1e-3f);
}

TEST(BuildPipeline, FullQualityMeshIsEveryRowsResultInRowOrder) {
    PipelineScene sc(3);
    sc.SetStrip(1);
    sc.SetCopies(2, 10);
    ASSERT_TRUE(sc.Build());
    const qntest::Bounds viewportStrip = qntest::PointBounds((*sc.Row(1).MeshPieces)[0].verts,
                                                              (*sc.Row(1).MeshPieces)[0].numVerts);
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build(true));
    int total = 0;
    for (int r = 0; r < 3; ++r) {
        ASSERT_TRUE(sc.Row(r).ResultMesh);
        EXPECT_EQ(sc.Row(r).ResultStale, 0);
        total += sc.Row(r).ResultMesh->getNumVerts();
    }
    EXPECT_EQ(sc.obj->FullQualityMesh.getNumVerts(), total);
    // The clone row's result holds its 10 copies in placement order.
    const std::vector<Point3> copies = PieceVertices(sc.Row(2));
    ASSERT_EQ(copies.size(), 80u);
    ASSERT_EQ(sc.Row(2).ResultMesh->getNumVerts(), 80);
    for (int i = 0; i < 80; ++i) EXPECT_EQ(sc.Row(2).ResultMesh->verts[i], copies[(size_t)i]) << i;
    // The strip covers the same ground at both qualities.
    const Mesh& strip = *sc.Row(1).ResultMesh;
    const qntest::Bounds fq = qntest::PointBounds(strip.verts, strip.numVerts);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(fq.lo[a], viewportStrip.lo[a], 1e-3f) << a;
        EXPECT_NEAR(fq.hi[a], viewportStrip.hi[a], 1e-3f) << a;
    }
    // The rows' order in the merged mesh: row 0 first, row 2 last.
    const Mesh& merged = sc.obj->FullQualityMesh;
    EXPECT_EQ(merged.verts[0], sc.Row(0).ResultMesh->verts[0]);
    EXPECT_EQ(merged.verts[total - 1], copies.back());
}

TEST(BuildPipeline, WithoutAUsablePathOrNodesNothingIsBuilt) {
    const Mesh sentinel = qntest::MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    {
        SCOPED_TRACE("no path");
        PipelineScene sc(2);
        INode* none = nullptr;
        sc.pb()->SetValue(pb_Surface, 0, none);
        sc.obj->ViewportMesh = sentinel;
        EXPECT_FALSE(sc.Build());
        EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 0);
        for (int r = 0; r < 2; ++r) {
            ASSERT_TRUE(sc.Row(r).ResultMesh);
            EXPECT_EQ(sc.Row(r).ResultMesh->getNumVerts(), 0);
        }
    }
    {
        SCOPED_TRACE("path without vertices");
        PipelineScene sc(2, {fixtures::EmptySpline()});
        sc.obj->ViewportMesh = sentinel;
        EXPECT_FALSE(sc.Build());
        EXPECT_EQ(sc.obj->PathHasNoVertices, 1);
        EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 8);
        EXPECT_EQ(sc.obj->PathShapeObject, nullptr);
    }
    {
        SCOPED_TRACE("no nodes");
        PipelineScene sc(0);
        sc.obj->ViewportMesh = sentinel;
        EXPECT_FALSE(sc.Build());
        EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 0);
    }
}

TEST(BuildPipeline, LinkedCloneRowTakesThePlacementsAndEndKnotsUnlessTrimmed) {
    for (int cutType : {QN_CutType::Whole, QN_CutType::Trimmed}) {
        SCOPED_TRACE(cutType);
        PipelineScene sc(2);
        sc.pb()->SetValue(pb_CutType, 0, cutType, 0);
        sc.LinkTo(1, 0, QN_Distribution::PerSegment);
        ASSERT_TRUE(sc.Build());
        ASSERT_EQ(sc.Row(0).KnotsForClone->Count(), 5);
        // Row 1 was handed row 0's five placements, plus the two ends of the
        // open path unless row 0 trimmed its range.
        const int expected = 5 + (cutType == QN_CutType::Trimmed ? 0 : 2);
        EXPECT_EQ(sc.Row(1).Knots->Count(), expected);
        for (int i = 0; i < 5; ++i) {
            bool found = false;
            for (int k = 0; k < sc.Row(1).Knots->Count(); ++k)
                found |= (*sc.Row(1).Knots)[k].PathPos == (*sc.Row(0).KnotsForClone)[i].PathPos;
            EXPECT_TRUE(found) << i;
        }
        EXPECT_GT(sc.Row(1).MeshPieces->Count(), 0);
    }
}

TEST(BuildPipeline, LinkedDeformRowIsHandedPlacementsAndPathKnotsSorted) {
    PipelineScene sc(2, {fixtures::LPolyline(50)});
    sc.LinkTo(1, 0, QN_Distribution::TilesOrEnds);
    ASSERT_TRUE(sc.Build());
    const Tab<QN_Knot>& forDeform = *sc.Row(0).KnotsForDeform;
    // Five placements and the corner of the L.
    ASSERT_EQ(forDeform.Count(), 6);
    for (int i = 1; i < forDeform.Count(); ++i) EXPECT_LE(CompareKnots(&forDeform[i - 1], &forDeform[i]), 0) << i;
    bool corner = false;
    for (int i = 0; i < forDeform.Count(); ++i) corner |= std::fabs(forDeform[i].PathPos - 50.01f) < 1e-3f;
    EXPECT_TRUE(corner);
    EXPECT_EQ(sc.Row(0).KnotsForClone->Count(), 5);
    // The deform row's knot table comes from what it was handed.
    EXPECT_GT(sc.Row(1).Knots->Count(), 0);
}

TEST(BuildPipeline, ASingleRowLaidOutWithAnotherRowsGeometryBuildsNothing) {
    PipelineScene sc(2);
    sc.LinkTo(1, 0, QN_Distribution::AtKnots);
    sc.obj->ViewportMesh = qntest::MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    sc.Build(false, 1);
    EXPECT_EQ(sc.Row(0).Built, 0);
    EXPECT_EQ(sc.Row(1).Built, 0);
    EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 8);
}

TEST(BuildPipeline, ARowSwitchedToGeometryLinkLeavesNoStalePiecesInTheViewport) {
    PipelineScene sc(2);
    ASSERT_TRUE(sc.Build());
    ASSERT_EQ(sc.obj->ViewportMesh.getNumVerts(), 2 * 5 * 8);
    sc.LinkTo(1, 0, QN_Distribution::AtKnots);
    sc.SetCopies(0, 5);
    sc.Row(1).Dirty = 1;
    sc.Row(0).Dirty = 1;
    sc.obj->RowsDirty = 1;
    ASSERT_TRUE(sc.Build());
    EXPECT_EQ(sc.Row(1).MeshPieces->Count(), 0);
    // Row 0's copies carry row 1's box attached: 16 vertices each, and
    // nothing else is in the viewport.
    ASSERT_EQ(sc.Row(0).MeshPieces->Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*sc.Row(0).MeshPieces)[i].getNumVerts(), 16) << i;
    EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 5 * 16);
}

TEST(BuildPipeline, ANonRenderableRowStillPlacesTheRowsLinkedToItAndIsNotRendered) {
    PipelineScene sc(2);
    sc.LinkTo(1, 0, QN_Distribution::PerSegment);
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build(true));
    ASSERT_GT(sc.Row(1).ResultMesh->getNumVerts(), 0);
    // Row 0 stops being rendered after a full-quality build.
    sc.pb()->SetValue(QN_ROW_TAB(pb_isRenderable), 0, FALSE, 0);
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build(true));
    EXPECT_EQ(sc.Row(0).KnotsForClone->Count(), 5);
    const int rowOne = sc.Row(1).ResultMesh->getNumVerts();
    EXPECT_GT(rowOne, 0);
    EXPECT_EQ(sc.obj->FullQualityMesh.getNumVerts(), rowOne);
    // The viewport still shows both.
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build(false));
    EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), PieceVerts(sc.Row(0)) + PieceVerts(sc.Row(1)));
    EXPECT_GT(PieceVerts(sc.Row(0)), 0);
}

TEST(BuildPipeline, SelectedRowMesh) {
    PipelineScene sc(3);
    // Nothing built: no current mesh, also for a dirty row without links.
    EXPECT_EQ(sc.obj->GetSelectedRowMesh(0), nullptr);
    EXPECT_EQ(sc.obj->GetSelectedRowMesh(7), nullptr);
    sc.LinkTo(2, 1, QN_Distribution::AtKnots);
    sc.LinkTo(1, 0, QN_Distribution::AtKnots);
    ASSERT_TRUE(sc.Build());
    Mesh* own = sc.obj->GetSelectedRowMesh(0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own, sc.Row(0).ResultMesh);
    EXPECT_EQ(own->getNumVerts(), PieceVerts(sc.Row(0)));
    // Rows laid out with row 0's geometry show the root of their chain.
    EXPECT_EQ(sc.obj->GetSelectedRowMesh(1), own);
    EXPECT_EQ(sc.obj->GetSelectedRowMesh(2), own);
    // Row 0's copies carry both linked boxes.
    EXPECT_EQ(own->getNumVerts(), 5 * 24);
}

TEST(BuildPipeline, EachRowRecordsWhatItsLastBuildGave) {
    PipelineScene sc(4);
    sc.sources[1]->SetObjectRef(nullptr);
    sc.sources[2]->SetObjectRef(moldtest::MakePathShape({fixtures::OpenLine(5)}));
    // Replaced behind the object's back (no watched edit): collected again.
    sc.Row(1).SourceChanged = sc.Row(2).SourceChanged = 1;
    sc.LinkTo(3, 0, QN_Distribution::AtKnots);
    ASSERT_TRUE(sc.Build());
    EXPECT_EQ(sc.Row(0).BuildStatus.Outcome, QN_RowBuildOutcome::Built);
    EXPECT_EQ(sc.Row(0).BuildStatus.Faces, 5 * 24);  // five copies of two linked boxes
    EXPECT_EQ(sc.Row(1).BuildStatus.Outcome, QN_RowBuildOutcome::InvalidSource);
    EXPECT_EQ(sc.Row(2).BuildStatus.Outcome, QN_RowBuildOutcome::NoSourceMesh);
    EXPECT_EQ(sc.Row(3).BuildStatus.Outcome, QN_RowBuildOutcome::Built);  // within row 0

    sc.pb()->SetValue(QN_ROW_TAB(pb_isRenderable), 0, FALSE, 0);
    sc.DirtyAll();
    sc.Build(true);
    EXPECT_EQ(sc.Row(0).BuildStatus.Outcome, QN_RowBuildOutcome::NotRenderable);

    INode* none = nullptr;
    sc.pb()->SetValue(pb_Surface, 0, none);
    sc.DirtyAll();
    EXPECT_FALSE(sc.Build());
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sc.Row(r).BuildStatus.Outcome, QN_RowBuildOutcome::NoPath) << r;
}

TEST(BuildPipeline, RebuildsReplaceTheRowsPathShapeAndPieces) {
    PipelineScene sc(2);
    sc.SetStrip(1);
    for (int pass = 0; pass < 3; ++pass) {
        sc.DirtyAll();
        ASSERT_TRUE(sc.Build(pass == 1));
        EXPECT_TRUE(sc.Row(0).PathShape && sc.Row(1).PathShape);
        EXPECT_EQ(sc.Row(0).MeshPieces->Count(), 5);
    }
    // The sanitizer build reports the earlier shapes and pieces if any is
    // left behind.
    sc.obj->CopyDisplayMesh(-1, false);
    EXPECT_EQ(sc.obj->RenderMesh.getNumVerts(), sc.obj->ViewportMesh.getNumVerts());
    sc.obj->CopyDisplayMesh(-1, true);
    EXPECT_EQ(sc.obj->RenderMesh.getNumVerts(), sc.obj->FullQualityMesh.getNumVerts());
}

TEST(BuildPipeline, EachViewportRowBuildStoresItsOwnTimeAsBuildCost) {
    PipelineScene sc(4);
    sc.sources[2]->SetObjectRef(nullptr);  // never built: keeps no cost
    sc.LinkTo(1, 0, QN_Distribution::PerSegment);
    sc.obj->BuildCostClock = moldtest::SteppingCostClock(1000);
    // Row 1 alone: it builds row 0, which it is placed by, first; each row
    // counts only its own work.
    ASSERT_TRUE(sc.Build(false, 1));
    EXPECT_EQ(sc.Row(0).BuildCost, 1000);
    EXPECT_EQ(sc.Row(1).BuildCost, 1000);
    EXPECT_EQ(sc.Row(3).BuildCost, 0);

    sc.DirtyAll();
    ASSERT_TRUE(sc.Build());
    const int expected[4] = {1000, 1000, 0, 1000};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sc.Row(r).BuildCost, expected[r]) << r;

    // A full-quality build leaves the viewport costs as they are.
    sc.obj->BuildCostClock = moldtest::SteppingCostClock(300);
    sc.DirtyAll();
    sc.Build(true);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sc.Row(r).BuildCost, expected[r]) << r;
    // A row that stops early (its source gave no mesh) costs what it took.
    sc.sources[3]->SetObjectRef(moldtest::MakePathShape({fixtures::OpenLine(5)}));
    sc.Row(3).SourceChanged = 1;
    sc.DirtyAll();
    sc.Build();
    EXPECT_EQ(sc.Row(3).BuildStatus.Outcome, QN_RowBuildOutcome::NoSourceMesh);
    EXPECT_EQ(sc.Row(3).BuildCost, 300);
}

TEST(BuildPipeline, TheMeshDoesNotDependOnHowLongRowsTookToBuild) {
    PipelineScene sc(3);
    sc.SetStrip(1);
    sc.obj->BuildCostClock = moldtest::SteppingCostClock(100'000);
    ASSERT_TRUE(sc.Build());
    ASSERT_EQ(sc.Row(0).BuildCost, 100'000);
    const Mesh slow = sc.obj->ViewportMesh;
    ASSERT_GT(slow.getNumFaces(), 0);

    sc.obj->BuildCostClock = nullptr;
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build());
    const Mesh& fast = sc.obj->ViewportMesh;
    ASSERT_EQ(fast.getNumVerts(), slow.getNumVerts());
    ASSERT_EQ(fast.getNumFaces(), slow.getNumFaces());
    EXPECT_EQ(std::memcmp(fast.verts, slow.verts, sizeof(Point3) * (size_t)slow.getNumVerts()), 0);
    for (int f = 0; f < slow.getNumFaces(); ++f) EXPECT_TRUE(fast.faces[f] == slow.faces[f]) << f;
}

TEST(BuildPipeline, ARowLaidOutWithAnotherRowsGeometryCostsWhatThatRowsBuildCost) {
    // Row 2's geometry goes with row 1's, and row 1's with row 0's: an edit
    // of either source rebuilds row 0.
    PipelineScene sc(4);
    sc.LinkTo(1, 0, QN_Distribution::AtKnots);
    sc.LinkTo(2, 1, QN_Distribution::AtKnots);
    sc.obj->BuildCostClock = moldtest::SteppingCostClock(700);
    ASSERT_TRUE(sc.Build());
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sc.Row(r).BuildCost, 700) << r;

    // Copied evenly again, row 1 builds on its own and row 2 takes its cost.
    sc.SetCopies(1, 5);
    sc.obj->BuildCostClock = moldtest::SteppingCostClock(40);
    sc.DirtyAll();
    ASSERT_TRUE(sc.Build(false, 1));
    EXPECT_EQ(sc.Row(0).BuildCost, 700);
    EXPECT_EQ(sc.Row(1).BuildCost, 40);
    EXPECT_EQ(sc.Row(2).BuildCost, 40);
}

}  // namespace
