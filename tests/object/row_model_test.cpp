// The row model: link walks on small row tables, the row-count sync, row
// deletion with undo and redo, the size reset, the batch-update switch, the
// nested undo brackets and the rebuild of everything.
#include <gtest/gtest.h>

#include "molding_fixture.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"

using namespace moldtest;

namespace {

// Run after the links are set and before the call under test, so that flags left by the setup are
// not counted among the rows that call dirtied.
void CleanRows(QuarnelMoldingObject* obj) {
    obj->RowsDirty = 0;
    for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 0;
}

// Five rows S0..S4; links are set per case.
struct LinkScene : MoldingScene {
    LinkScene() { AddRows(5); }
    INode* Source(int r) { return pb()->GetINode(pb_NodeList, 0, r); }
    // A link needs all three values: a distribution that is placed by a row, the linked type, and
    // the node of the target. The target is stored as a node, not as a row number, so which row it
    // means depends on what the node list holds when it is looked up.
    void Link(int row, int target, int distribution = QN_Distribution::AtKnots) {
        pb()->SetValue(pb_Distribution, 0, distribution, row);
        pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, row);
        pb()->SetValue(pb_DistributionGeometry, 0, Source(target), row);
    }
};

// The start row is part of each expected set. In the downstream ring, row 1 places 2, row 2 places
// 0 and row 0 places 1 again, so the walk has to stop on a row it has already reached or it would
// not return.
TEST(RowLinks, WalksFollowTheLinksDownAndUpAndEndOnRings) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> links;  // row placed by target
        // Pairs of a row and the distribution it gets instead of the default.
        std::vector<std::pair<int, int>> distributions;
        int start;
        bool downstream;
        std::vector<int> dirty;
    };
    const Case cases[] = {
        {"a chain downstream", {{1, 0}, {2, 1}, {3, 2}}, {}, 0, true, {0, 1, 2, 3}},
        {"a chain upstream", {{1, 0}, {2, 1}, {3, 2}}, {}, 3, false, {0, 1, 2, 3}},
        {"a strip row places nothing", {{1, 0}}, {{0, QN_Distribution::Strip}}, 0, true, {0}},
        {"a tiles row places nothing", {{1, 0}}, {{0, QN_Distribution::TilesOrEnds}}, 0, true, {0}},
        {"a ring ends", {{0, 2}, {1, 0}, {2, 1}}, {}, 1, true, {0, 1, 2}},
        {"a ring ends upstream", {{0, 2}, {1, 0}, {2, 1}}, {}, 1, false, {0, 1, 2}},
        {"an unlinked row has no upstream", {}, {}, 4, false, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkScene s;
        for (auto [row, target] : c.links) s.Link(row, target);
        // Overrides come after the links because Link writes the distribution of its row as well
        // and would replace one set earlier.
        for (auto [row, d] : c.distributions) s.pb()->SetValue(pb_Distribution, 0, d, row);
        CleanRows(s.obj);
        if (c.downstream) s.obj->MarkLinkedRowsDirty(c.start, 0);
        else s.obj->MarkLinkTargetsDirty(c.start, 0);
        EXPECT_EQ(DirtyRows(s.obj), c.dirty);
    }
}

TEST(RowLinks, LinkTargetIsTheHighestPlacingRowWithTheLinkNode) {
    LinkScene s;
    IParamBlock2* pb = s.pb();
    // Rows 1 and 3 hold the same source; the higher one is the target.
    pb->SetValue(pb_NodeList, 0, s.Source(1), 3);
    s.Link(0, 1);
    EXPECT_EQ(s.obj->FindLinkedRow(0), 3);
    // A strip row is no target.
    pb->SetValue(pb_Distribution, 0, QN_Distribution::Strip, 3);
    // Row 3 still holds the link node, but as a strip it drops out of the search, which falls back
    // to row 1, the next lower row with the same node.
    EXPECT_EQ(s.obj->FindLinkedRow(0), 1);
    // Only "DistributionType" 4 links, whatever the link node holds.
    pb->SetValue(pb_DistributionType, 0, QN_DistributionType::AllKnots, 0);
    EXPECT_FALSE(s.obj->IsLinkedRow(0));
    // The link node is still stored in row 0 here, so the result comes from the type alone.
    EXPECT_EQ(s.obj->FindLinkedRow(0), -1);

    // Replacing a source node moves the links that named it.
    INode* fresh = MakeBoxNode(s.session, L"Fresh");
    s.Link(2, 4);
    // Row 2 is linked to row 4's node. The call gets the old and the new node, and the link stored
    // in row 2 has to name the new one afterwards.
    s.obj->ReplaceLinkTarget(4, s.Source(4), fresh);
    EXPECT_EQ(pb->GetINode(pb_DistributionGeometry, 0, 2), fresh);
}

TEST(RowLinks, NodesAppendedTogetherDirtyTheRowsEachOnePlaces) {
    // Rows 0 and 1 are placed by nodes that are not sources yet, row 2 by
    // row 0, row 3 by a node that stays out; row 4 is not linked. Appending
    // the nodes in one change (as select by name does) must dirty the same
    // rows as appending them one by one.
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "one change" : "one change per node");
        LinkScene s;
        std::vector<INode*> added;
        for (const MCHAR* name : {L"X", L"Y", L"Z"}) added.push_back(MakeBoxNode(s.session, name));
        INode* outside = MakeBoxNode(s.session, L"Outside");
        // Link takes its node from a row of the list, which cannot work here: the nodes must be
        // named by links before they are sources.
        auto linkTo = [&](int row, INode* node) {
            s.pb()->SetValue(pb_Distribution, 0, QN_Distribution::AtKnots, row);
            s.pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, row);
            s.pb()->SetValue(pb_DistributionGeometry, 0, node, row);
        };
        linkTo(0, added[0]);
        linkTo(1, added[1]);
        s.Link(2, 0);
        linkTo(3, outside);
        CleanRows(s.obj);
        if (together) s.pb()->Append(pb_NodeList, (int)added.size(), added.data());
        else
            for (INode* n : added) s.AddRow(n);
        // X becomes row 5 and dirties row 0, which in turn places row 2. Y becomes row 6 and
        // dirties row 1. Z, row 7, places nothing. Row 3 waits for a node that never joins and row
        // 4 has no link, so both stay clean.
        EXPECT_EQ(DirtyRows(s.obj), (std::vector<int>{0, 1, 2, 5, 6, 7}));
        // The selection ends on the last node appended, whichever way the nodes came in.
        EXPECT_EQ(s.obj->SelectedRow, 7);
    }
}

TEST(RowCount, SyncGrowsOrRemovesOneRowOnly) {
    struct Case {
        int rows;
        int n;
        int expected;
    };
    // From three rows, asking for 2 removes one row, asking for 1 would remove two and so leaves
    // all three, and asking for 5 adds two at once. The limit of one row applies to removal, not
    // to growth.
    const Case cases[] = {{3, 2, 2}, {3, 1, 3}, {3, 3, 3}, {3, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        MoldingScene s;
        s.AddRows(c.rows);
        s.obj->RowsDirty = 0;
        s.obj->SyncRowCount(c.n);
        EXPECT_EQ(s.obj->RowTable.Count(), c.expected);
        // Growing or keeping the count marks the object; the removal of one
        // row is the row deletion, which leaves that to the rows it touches.
        if (c.n >= c.rows) {
            EXPECT_TRUE(s.obj->RowsDirty);
        }
    }
}

// Three rows along a rectangle, built; the viewport mesh and the per-row
// entries can be compared before and after.
struct BuiltScene : MoldingScene {
    BuiltScene() {
        AddRows(3);
        SetPath({fixtures::Rectangle(400, 200)});
        // The offsets 0, 30 and 60 differ per row, so an entry that is lost or ends up at the
        // wrong row shows in a comparison.
        for (int r = 0; r < 3; ++r) pb()->SetValue(QN_ROW_TAB(pb_OffsetY), 0, 30.0f * r, r);
    }
    bool Build() {
        // Set on every call, so that a build is asked for even when the step before left the flag
        // clear.
        obj->RowsDirty = 1;
        return obj->BuildMesh(0, -1, false);
    }
    // The length comes from the table itself, so an entry too many or too few fails a comparison
    // just as a wrong value does.
    std::vector<float> Entries(ParamID id) {
        std::vector<float> out;
        for (int i = 0; i < pb()->Count(id); ++i) out.push_back(pb()->GetFloat(id, 0, i));
        return out;
    }
};

// Returns a copy because the next build changes the same viewport mesh, and the earlier state is
// needed for comparison.
std::vector<Point3> Verts(const Mesh& m) {
    std::vector<Point3> out;
    for (int i = 0; i < m.getNumVerts(); ++i) out.push_back(m.verts[i]);
    return out;
}

TEST(RowDeletion, UndoAndRedoRestoreRowsTablesAndTheBuiltMesh) {
    BuiltScene s;
    ASSERT_TRUE(s.Build());
    const std::vector<Point3> before = Verts(s.obj->ViewportMesh);
    ASSERT_FALSE(before.empty());
    const std::vector<float> offsets = s.Entries(QN_ROW_TAB(pb_OffsetY));
    INode* middle = s.pb()->GetINode(pb_NodeList, 0, 1);

    const int steps = s.session.UndoSteps();
    s.obj->RemoveNodeFromList(middle);
    EXPECT_EQ(s.session.UndoSteps(), steps + 1);  // one step for the whole removal
    EXPECT_EQ(s.session.UndoName(), MSTR(GetString(17)));
    EXPECT_EQ(s.obj->RowTable.Count(), 2);
    // Removing the middle row takes its 30 out of the table: 0, 30, 60 becomes 0, 60.
    EXPECT_EQ(s.Entries(QN_ROW_TAB(pb_OffsetY)), (std::vector<float>{offsets[0], offsets[2]}));
    ASSERT_TRUE(s.Build());
    const std::vector<Point3> after = Verts(s.obj->ViewportMesh);
    EXPECT_LT(after.size(), before.size());

    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.pb()->GetINode(pb_NodeList, 0, 1), middle);
    // The parameter tables are compared straight after the undo, before any build; the row table
    // and the mesh are compared after one.
    EXPECT_EQ(s.Entries(QN_ROW_TAB(pb_OffsetY)), offsets);
    ASSERT_TRUE(s.Build());
    EXPECT_EQ(s.obj->RowTable.Count(), 3);
    EXPECT_EQ(Verts(s.obj->ViewportMesh), before);

    ASSERT_TRUE(s.session.Redo());
    EXPECT_EQ(s.Entries(QN_ROW_TAB(pb_OffsetY)), (std::vector<float>{offsets[0], offsets[2]}));
    ASSERT_TRUE(s.Build());
    EXPECT_EQ(Verts(s.obj->ViewportMesh), after);
}

TEST(RowDeletion, ViewportMeshIsMergedFromTheRemainingRowsAndSelectionFollows) {
    BuiltScene s;
    ASSERT_TRUE(s.Build());
    // Read before the deletions, since the rows move down: row 1 becomes row 0 once the first row
    // is gone.
    const int rowVerts1 = s.obj->RowTable[1].ResultMesh->getNumVerts();
    const int rowVerts2 = s.obj->RowTable[2].ResultMesh->getNumVerts();
    s.pb()->SetValue(pb_SelectedNodeIndex, 0, 2);
    // The arguments are a start index and a count, so this removes the first row. No build
    // follows: the merged mesh must already hold just the two remaining rows.
    s.pb()->Delete(pb_NodeList, 0, 1);
    EXPECT_EQ(s.obj->ViewportMesh.getNumVerts(), rowVerts1 + rowVerts2);
    // Index 2 would lie past the end of two rows, so it drops to 1.
    EXPECT_EQ(s.obj->SelectedRow, 1);  // the selected last row stays the last row
    s.pb()->Delete(pb_NodeList, 0, 1);
    EXPECT_EQ(s.obj->SelectedRow, 0);
    EXPECT_EQ(s.obj->ViewportMesh.getNumVerts(), rowVerts2);
    // A row before the selected one: the index stays and names the next row.
    MoldingScene t;
    t.AddRows(3);
    t.pb()->SetValue(pb_SelectedNodeIndex, 0, 1);
    t.pb()->Delete(pb_NodeList, 0, 1);
    EXPECT_EQ(t.obj->SelectedRow, 1);
}

// Row 3 is placed by row 2, and row 2 by row 1. Deleting row 3 dirties that chain upwards, while
// row 0, which is not in it, stays clean. The checked rows lie below the deleted one and keep
// their indices.
TEST(RowDeletion, RowsThatPlacedTheDeletedOneAreDirtied) {
    LinkScene s;
    s.Link(3, 2);
    s.Link(2, 1);
    CleanRows(s.obj);
    s.pb()->Delete(pb_NodeList, 3, 1);
    EXPECT_TRUE(s.obj->RowTable[2].Dirty);
    EXPECT_TRUE(s.obj->RowTable[1].Dirty);
    EXPECT_FALSE(s.obj->RowTable[0].Dirty);
}

TEST(RowSize, ResetUnlocksAndTakesTheMeasuredSize) {
    MoldingScene s;
    s.AddRow(MakeBoxNode(s.session, L"A", Point3(4, 5, 6)));
    IParamBlock2* pb = s.pb();
    // Lock and length exist both as a single value and as a per-row table. The lock is set through
    // the single value, and the reset has to clear it in both places.
    pb->SetValue(pb_LockSize, 0, 1);
    pb->SetValue(QN_ROW_TAB(pb_Length), 0, 40.0f, 0);
    pb->SetValue(QN_ROW_TAB(pb_Height), 0, 1.0f, 0);
    s.obj->ResetRowSize(0, 0);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_LockSize), 0, 0), 0);
    EXPECT_EQ(pb->GetInt(pb_LockSize), 0);
    const Point3 sizes(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 0), pb->GetFloat(QN_ROW_TAB(pb_Width), 0, 0),
                       pb->GetFloat(QN_ROW_TAB(pb_Height), 0, 0));
    EXPECT_EQ(sizes, Point3(4, 5, 6));
    // The measured size must agree in three places: the row's size tables, the locked sizes in the
    // parameter block and the copy in the row table.
    EXPECT_EQ(pb->GetPoint3(pb_LockedSizes, 0, 0), Point3(4, 5, 6));
    EXPECT_EQ(s.obj->RowTable[0].LockedSize, Point3(4, 5, 6));
    EXPECT_EQ(pb->GetFloat(pb_Length), 4.0f);
}

TEST(UpdateState, SuspendDropsAndResumeMarksEveryRow) {
    MoldingScene s;
    s.AddRows(2);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        s.obj->RowTable[0].Dirty = 1;
        s.obj->SetUpdateState(false, keep);
        EXPECT_TRUE(s.obj->Suspended);
        // While suspended, the edit, update, interface and rebuild flags are all down, whatever
        // the second argument is.
        EXPECT_FALSE(s.obj->AcceptsEdits || s.obj->RowsDirty || s.obj->UpdateRequested || s.obj->UIDirty ||
                     s.obj->FullRebuildRequested);
        EXPECT_EQ(s.obj->RowTable[0].Dirty != 0, keep);
        // Cleared by hand so that the check after resuming shows what resuming itself did to the
        // row.
        s.obj->RowTable[1].Dirty = 0;
        s.obj->SetUpdateState(true, keep);
        EXPECT_FALSE(s.obj->Suspended);
        EXPECT_TRUE(s.obj->AcceptsEdits && s.obj->RowsDirty && s.obj->UpdateRequested && s.obj->UIDirty &&
                    s.obj->FullRebuildRequested);
        // The second argument decides about the rows' flags. With false, suspending clears row 0
        // and resuming marks row 1; with true, both keep what they had.
        EXPECT_EQ(s.obj->RowTable[1].Dirty != 0, !keep);
        EXPECT_EQ(s.obj->RowTable[1].SourceChanged != 0, true);
    }
}

// An edit recorded inside the bracket: a row value changes.
void Edit(MoldingScene& s, float v) { s.pb()->SetValue(QN_ROW_TAB(pb_OffsetX), 0, v, 0); }

TEST(UndoBrackets, NestedSuperHoldsMakeOneStep) {
    MoldingScene s;
    s.AddRows(1);
    const int steps = s.session.UndoSteps();
    s.obj->HoldBegin(true);
    Edit(s, 1);
    s.obj->HoldBegin(true);
    Edit(s, 2);
    s.obj->HoldAccept(L"inner");
    // The inner accept only lowers the depth from 2 to 1. The step is recorded by the outer accept
    // and takes its name, so one undo goes back past both edits to 0.
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);
    s.obj->HoldAccept(L"outer");
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 0);
    EXPECT_EQ(theHold.GetBeginDepth(), 0);
    EXPECT_EQ(s.session.UndoSteps(), steps + 1);
    EXPECT_EQ(s.session.UndoName(), MSTR(L"outer"));
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 0), 0.0f);
}

TEST(UndoBrackets, PlainHoldInsideASuperHoldLeavesTheSuperHoldToTheLastAccept) {
    MoldingScene s;
    s.AddRows(1);
    const int steps = s.session.UndoSteps();
    s.obj->HoldBegin(true);
    Edit(s, 1);
    s.obj->HoldBegin(false);
    Edit(s, 2);
    s.obj->HoldAccept(L"inner");
    // The accept closes the plain hold, the innermost one, and must not count against the super
    // hold around it.
    EXPECT_EQ(s.obj->SuperHoldDepth, 1);
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);
    s.obj->HoldAccept(L"outer");
    EXPECT_EQ(theHold.GetSuperBeginDepth() + theHold.GetBeginDepth(), 0);
    EXPECT_EQ(s.session.UndoSteps(), steps + 1);
    EXPECT_EQ(s.session.UndoName(), MSTR(L"outer"));
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 0), 0.0f);
}

TEST(UndoBrackets, SuperHoldClosesAnOpenPlainHoldFirst) {
    MoldingScene s;
    s.AddRows(1);
    const int steps = s.session.UndoSteps();
    s.obj->HoldBegin(false);
    Edit(s, 1);
    s.obj->HoldBegin(true);
    Edit(s, 2);
    s.obj->HoldAccept(L"super");
    EXPECT_EQ(s.obj->HoldDepth, 0);
    EXPECT_EQ(s.obj->SuperHoldDepth, 0);
    // The plain hold became a step of its own when the super hold opened, which makes two steps
    // from a single accept. One undo therefore takes back only the second edit and leaves the
    // value at 1.
    EXPECT_EQ(s.session.UndoSteps(), steps + 2);
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 0), 1.0f);
}

TEST(UndoBrackets, CancelRestoresAndSuppressionOpensNothing) {
    MoldingScene s;
    s.AddRows(1);
    const int steps = s.session.UndoSteps();
    s.obj->HoldBegin(true);
    Edit(s, 3);
    s.obj->HoldCancel();
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 0);
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 0), 0.0f);
    s.obj->HoldSuppressed = 1;
    s.obj->HoldBegin(true);
    // A suppressed begin raises neither the object's count nor the host's, so no accept or cancel
    // has to follow it.
    EXPECT_EQ(s.obj->HoldDepth, 0);
    EXPECT_EQ(theHold.GetBeginDepth(), 0);
    s.obj->HoldSuppressed = 0;
    EXPECT_EQ(s.session.UndoSteps(), steps);
}

TEST(RebuildAll, FindsItsNodeAndBuilds) {
    BuiltScene s;
    // With both node pointers cleared, the rebuild has to find the node that holds the object by
    // itself.
    s.obj->OwnNode = nullptr;
    s.obj->LastNode = nullptr;
    s.obj->RebuildAll();
    EXPECT_EQ(s.obj->OwnNode, s.objNode);
    EXPECT_EQ(s.obj->LastNode, s.objNode);
    EXPECT_GT(s.obj->ViewportMesh.getNumVerts(), 0);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(s.obj->RowTable[r].Dirty) << r;
    // An object in no node only marks everything.
    auto* loose = new QuarnelMoldingObject();
    loose->SetUpdateState(true, false);
    loose->RebuildAll();
    EXPECT_TRUE(loose->FullRebuildRequested && loose->RowsDirty);
    EXPECT_EQ(loose->OwnNode, nullptr);
    // The object sits in no node, so the test has to delete it itself.
    loose->DeleteThis();
}

}  // namespace

namespace {

// A recorded change whose undo and redo open and accept the object's hold,
// as an accessor reacting to a restored value does.
struct BracketDuringRestore : RestoreObj {
    QuarnelMoldingObject* obj;
    // Points to a variable of the test, because the undo system owns this object once it is put
    // into the hold.
    int* depthSeen;
    BracketDuringRestore(QuarnelMoldingObject* o, int* d) : obj(o), depthSeen(d) {}
    void Restore(int) override { Bracket(); }
    void Redo() override { Bracket(); }
    // The depths are added up between begin and accept, so the sum is 0 only if neither the object
    // nor the host opened anything.
    void Bracket() {
        obj->HoldBegin(true);
        *depthSeen = obj->HoldDepth + obj->SuperHoldDepth + theHold.GetBeginDepth();
        obj->HoldAccept(L"inside");
    }
};

TEST(UndoBrackets, SkippedWhileTheHostRestoresOrRedoes) {
    MoldingScene s;
    // Starts at -1 so that a bracket that never ran cannot pass for one that saw depth 0.
    int depth = -1;
    // Recorded through the host's hold directly, which leaves the object's own counters out of the
    // setup.
    theHold.Begin();
    theHold.Put(new BracketDuringRestore(s.obj, &depth));
    theHold.Accept(L"step");
    const int steps = s.session.UndoSteps();
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(depth, 0);
    depth = -1;
    ASSERT_TRUE(s.session.Redo());
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(s.session.UndoSteps(), steps);
    EXPECT_EQ(s.obj->HoldDepth, 0);
}

}  // namespace
