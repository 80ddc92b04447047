// A fitted-tile row built through the object: the rows linked to its
// geometry are assembled on every tile, also when the tile keeps its length.
#include <gtest/gtest.h>

#include "build/box_mesh.h"
#include "object/molding_fixture.h"
#include "object/row_modes.h"
#include "triobj.h"

namespace {

using moldtest::MoldingScene;

// Row 0: a 4 x 2 x 3 box in fitted tiles ("Distribution" 4, "Distance" 0);
// row 1: a 1 x 1 x 1 box whose geometry is laid out with row 0's.
struct FittedScene : MoldingScene {
    INode* sources[2] = {};
    explicit FittedScene(float pathLength) {
        const Point3 sizes[2] = {Point3(4, 2, 3), Point3(1, 1, 1)};
        for (int i = 0; i < 2; ++i) {
            TriObject* tri = CreateNewTriObject();
            tri->GetMesh() = qntest::MakeBox(Point3(0, 0, 0), sizes[i]);
            sources[i] = session.CreateNode(tri, i == 0 ? L"Panel" : L"Knob");
            AddRow(sources[i]);
        }
        SetPath({fixtures::OpenLine(pathLength)});
        pb()->SetValue(pb_Distribution, 0, QN_Distribution::TilesOrEnds, 0);
        pb()->SetValue(pb_Distribution, 0, QN_Distribution::AtKnots, 1);
        pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, 1);
        pb()->SetValue(pb_DistributionGeometry, 0, sources[0], 1);
    }
};

TEST(FittedTileRow, LinkedGeometryRidesOnEveryTileWhateverItsLength) {
    // A new object forces one tile a run: on a path of 4 the tile keeps its
    // length of 4, on 100 it is stretched.
    for (float length : {4.0f, 100.0f}) {
        FittedScene sc(length);
        ASSERT_TRUE(sc.obj->BuildMesh(0, -1, false)) << length;
        const QN_ObjROW& row = sc.obj->RowTable[0];
        ASSERT_EQ(row.MeshPieces->Count(), 1) << length;
        EXPECT_EQ((*row.MeshPieces)[0].getNumVerts(), 16) << length;  // the panel and the knob
        EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 16) << length;
        sc.obj->ViewportMesh.buildBoundingBox();
        const Box3 b = sc.obj->ViewportMesh.getBoundingBox();
        EXPECT_NEAR(b.pmin.x, 0, 1e-3) << length;
        EXPECT_NEAR(b.pmax.x, length, 1e-3) << length;
    }
}

}  // namespace
