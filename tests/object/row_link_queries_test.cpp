// Row links the build follows, the hand-over of a geometry-linked row's
// dirty flag, and growing the row table to the node list.
#include <gtest/gtest.h>

#include "object/molding_fixture.h"
#include "object/row_modes.h"

namespace {

using moldtest::MoldingScene;

struct LinkScene : MoldingScene {
    explicit LinkScene(int rows) {
        AddRows(rows);
        SetPath({fixtures::OpenLine(100)});
        for (int r = 0; r < rows; ++r) obj->CollectSourceRow(r, 0, false, false);
    }
    INode* Source(int r) { return pb()->GetINode(pb_NodeList, 0, r); }
    void Link(int row, INode* node, int distribution, int type = QN_DistributionType::LinkedRow) {
        pb()->SetValue(pb_Distribution, 0, distribution, row);
        pb()->SetValue(pb_DistributionType, 0, type, row);
        pb()->SetValue(pb_DistributionGeometry, 0, node, row);
    }
    void CleanAll() {
        for (int r = 0; r < obj->RowTable.Count(); ++r) obj->RowTable[r].Dirty = 0;
    }
};

TEST(RowLinks, LinkTargetIsTheHighestOtherRowPlacingCopiesWithTheLinkNode) {
    LinkScene sc(4);
    // Rows 1 and 2 share row 0's source; row 2 lays a strip.
    sc.pb()->SetValue(pb_NodeList, 0, sc.Source(0), 1);
    sc.pb()->SetValue(pb_NodeList, 0, sc.Source(0), 2);
    for (int r : {1, 2}) sc.obj->CollectSourceRow(r, 0, false, false);
    sc.pb()->SetValue(pb_Distribution, 0, QN_Distribution::Strip, 2);
    sc.Link(3, sc.Source(0), QN_Distribution::PerSegment);
    EXPECT_EQ(sc.obj->FindLinkedRow(3), 1);
    sc.pb()->SetValue(pb_Distribution, 0, QN_Distribution::Even, 2);
    EXPECT_EQ(sc.obj->FindLinkedRow(3), 2);
    // Not placement-linked, or no link node: no target.
    sc.Link(3, sc.Source(0), QN_Distribution::Even);
    EXPECT_EQ(sc.obj->FindLinkedRow(3), -1);
    sc.Link(3, nullptr, QN_Distribution::PerSegment);
    EXPECT_EQ(sc.obj->FindLinkedRow(3), -1);
    sc.Link(3, sc.Source(0), QN_Distribution::PerSegment, QN_DistributionType::AllKnots);
    EXPECT_EQ(sc.obj->FindLinkedRow(3), -1);
    EXPECT_EQ(sc.obj->FindLinkedRow(9), -1);
}

TEST(RowLinks, GeometrySourceIgnoresDistribution) {
    LinkScene sc(2);
    sc.pb()->SetValue(pb_Distribution, 0, QN_Distribution::Strip, 0);
    sc.Link(1, sc.Source(0), QN_Distribution::AtKnots);
    EXPECT_TRUE(sc.obj->IsGeometryLinkedRowAt(0, 1));
    EXPECT_FALSE(sc.obj->IsGeometryLinkedRowAt(0, 0));
    EXPECT_EQ(sc.obj->FindGeometrySourceRow(1), 0);
    EXPECT_EQ(sc.obj->FindLinkedRow(1), -1);  // a strip places nothing
    EXPECT_EQ(sc.obj->FindGeometrySourceRow(0), -1);
}

TEST(RowLinks, DirtyGeometryLinkedRowsHandTheFlagDownTheChainAndLoseTheirOutput) {
    LinkScene sc(3);
    sc.Link(2, sc.Source(1), QN_Distribution::AtKnots);
    sc.Link(1, sc.Source(0), QN_Distribution::AtKnots);
    sc.CleanAll();
    QN_ObjROW& two = sc.obj->RowTable[2];
    two.Dirty = 1;
    two.ResultMesh = new Mesh;
    two.MeshPieces->Append(Mesh());
    sc.obj->PropagateDirtyRows(0, -1, 0);
    EXPECT_EQ(two.Dirty, 0);
    EXPECT_EQ(two.ResultMesh, nullptr);
    EXPECT_EQ(two.MeshPieces->Count(), 0);
    EXPECT_EQ(sc.obj->RowTable[1].Dirty, 0);  // geometry-linked itself: handed on
    EXPECT_EQ(sc.obj->RowTable[0].Dirty, 1);
    // Rows linked to each other end.
    sc.Link(0, sc.Source(1), QN_Distribution::AtKnots);
    sc.CleanAll();
    sc.obj->RowTable[1].Dirty = 1;
    sc.obj->PropagateDirtyRows(0, -1, 0);
    sc.obj->PropagateDirtyRows(0, 7, 0);  // no such row
}

TEST(RowCount, GrowsCollectingRowsWithTableEntriesAndShrinksByOne) {
    LinkScene sc(3);
    sc.obj->RowsDirty = 0;
    sc.obj->SyncRowCount(3);
    EXPECT_EQ(sc.obj->RowTable.Count(), 3);
    EXPECT_EQ(sc.obj->RowsDirty, 1);
    // The last row goes when the table holds one row more than asked.
    sc.obj->SyncRowCount(2);
    ASSERT_EQ(sc.obj->RowTable.Count(), 2);
    // With the row went its entry of every per-row table.
    EXPECT_EQ(sc.pb()->Count(pb_LockedSizes), 2);
    EXPECT_EQ(sc.pb()->Count(QN_ROW_TAB(pb_RepeatX)), 2);
    // Growing back once the tables hold row 2's entries again (as parameter
    // evaluation sizes them to "NodeList"): it is collected from its node at
    // once.
    sc.obj->ResizeItemTabs(0);
    sc.obj->SyncRowCount(3);
    ASSERT_EQ(sc.obj->RowTable.Count(), 3);
    EXPECT_EQ(sc.obj->RowTable[2].Node, sc.Source(2));
    EXPECT_TRUE(sc.obj->RowTable[2].FullMesh);
    EXPECT_EQ(sc.obj->RowTable[2].SourceChanged, 0);
    // More than one row too many: nothing is deleted.
    sc.obj->SyncRowCount(1);
    EXPECT_EQ(sc.obj->RowTable.Count(), 3);
}

}  // namespace
