// Change tracking: what a time change dirties, what watched edits of sources
// and the path dirty or build, and the adaptive rule on the settable clock.
#include <gtest/gtest.h>

#include <climits>

#include "host_records.h"
#include "molding_fixture.h"
#include "object/change_tests.h"
#include "object/row_modes.h"

using namespace moldtest;

namespace {

// Four clone rows along a rectangle, built at time 0, with the object's node
// the one selected node (as while the user works on it).
struct TrackedScene : MoldingScene {
    INode* path = nullptr;
    TrackedScene() {
        obj->OwnNode = objNode;
        AddRows(4);
        path = SetPath({fixtures::Rectangle(400, 200)});
        for (int r = 0; r < 4; ++r) pb()->SetValue(QN_ROW_TAB(pb_OffsetY), 0, 25.0f * r, r);
        session.Select(objNode);
        // Builds here cost nothing unless a test gives the object a clock.
        obj->BuildCostClock = [] { return 0LL; };
        Display(0);
        // Matches the time just built, so that a later check at time 0 sees no time change and one
        // at another time does.
        obj->ViewportCheckTime = 0;
    }
    // What the viewport display does with a build: the request is met.
    void Display(TimeValue t) {
        // Only the object's overall flag is forced here; which rows are rebuilt still follows
        // their own Dirty marks, and the frame-by-frame test relies on that.
        obj->RowsDirty = 1;
        obj->BuildMesh(t, -1, false);
        obj->FullRebuildRequested = 0;
        obj->UpdateRequested = 0;
    }
    INode* Source(int r) { return pb()->GetINode(pb_NodeList, 0, r); }
    void Clean() {
        // Both levels are cleared, the object's flag and the marks of the rows, or a mark left by
        // the setup would pass for a result of the step under test.
        obj->RowsDirty = 0;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 0;
    }
    // Makes one row follow another by giving it the target row's source node as distribution
    // geometry. The link goes through the node and not through a row number, so the target needs a
    // source before the call.
    void Link(int row, int target) {
        pb()->SetValue(pb_Distribution, 0, QN_Distribution::AtKnots, row);
        pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, row);
        pb()->SetValue(pb_DistributionGeometry, 0, Source(target), row);
    }
    // Keys the entry at 0 and at `at` with the two values.
    void Animate(ParamID tab, int row, float v0, float v1, TimeValue at) {
        // While animation is on, SetValue writes keys. It is switched off again so that later
        // SetValue calls do not add keys of their own.
        AnimateOn();
        pb()->SetValue(tab, 0, v0, row);
        pb()->SetValue(tab, at, v1, row);
        AnimateOff();
    }
    // Counts the finished redraws, which the path tests use as the number of builds. The records
    // pile up until ClearRedraws, so the count carries over from one edit to the next.
    int EndRedraws() {
        int n = 0;
        for (const HostCore::RedrawRecord& r : session.Redraws()) n += r.flags == REDRAW_END ? 1 : 0;
        return n;
    }
};

TEST(TimeChanges, NothingAnimatedLeavesEveryRowCleanAndRecordsTheTime) {
    TrackedScene s;
    s.Clean();
    TimeValue recorded = 0;
    s.obj->CheckTimeChanges(480, &recorded, false, false);
    EXPECT_TRUE(DirtyRows(s.obj).empty());
    EXPECT_FALSE(s.obj->RowsDirty);
    EXPECT_EQ(recorded, 480);
}

TEST(TimeChanges, AnimatedEntryDirtiesItsRowAndTheRowsPlacedByIt) {
    TrackedScene s;
    s.Link(3, 2);
    s.Animate(QN_ROW_TAB(pb_OffsetX), 2, 0.0f, 40.0f, 1600);
    s.Clean();
    TimeValue recorded = 0;
    // Time 800 lies between the keys at 0 and 1600, so row 2 has a new offset. Nothing of row 3 is
    // animated; it is dirty only through its link to row 2.
    s.obj->CheckTimeChanges(800, &recorded, false, false);
    EXPECT_EQ(DirtyRows(s.obj), (std::vector<int>{2, 3}));
    EXPECT_TRUE(s.obj->RowsDirty);
}

TEST(TimeChanges, PathChangeDirtiesEveryRowAndNoPathRecordsNothing) {
    TrackedScene s;
    s.Clean();
    // The shape used by the last build differs from the path now.
    auto* shape = dynamic_cast<SplineShape*>(s.path->GetObjectRef());
    ASSERT_NE(shape, nullptr);
    Spline3D* sp = shape->shape.GetSpline(0);
    // Written straight into the spline with no notification sent, so only the comparison made by
    // the time check can discover it.
    sp->SetKnotPoint(1, sp->GetKnotPoint(1) + Point3(0, 5, 0));
    sp->ComputeBezPoints();
    TimeValue recorded = 0;
    s.obj->CheckTimeChanges(160, &recorded, false, false);
    EXPECT_EQ(DirtyRows(s.obj), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(recorded, 160);

    s.pb()->SetValue(pb_Surface, 0, (INode*)nullptr);
    // Reset so that the final 0 shows that time 320 was not recorded.
    recorded = 0;
    s.obj->CheckTimeChanges(320, &recorded, false, false);
    EXPECT_EQ(recorded, 0);
}

TEST(TimeChanges, AnimatedDistanceRebuildsOnlyItsRowFrameAfterFrame) {
    TrackedScene s;
    s.Animate(QN_ROW_TAB(pb_Distance), 1, 20.0f, 60.0f, 4800);
    // Builds once with the keys in place, so that the marks left by setting them do not count in
    // the first frame.
    s.Display(0);
    for (TimeValue t = 160; t <= 1600; t += 160) {
        SCOPED_TRACE(t);
        s.session.SetTime(t);
        // Cleared before each frame, so an outcome other than NotBuilt must come from this frame's
        // build.
        for (int r = 0; r < 4; ++r) s.obj->RowTable[r].BuildStatus = QN_RowBuildStatus();
        ASSERT_TRUE(s.obj->UseAdaptiveUpdate(t));
        EXPECT_EQ(DirtyRows(s.obj), std::vector<int>{1});
        s.Display(t);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(s.obj->RowTable[r].BuildStatus.Outcome != QN_RowBuildOutcome::NotBuilt, r == 1) << r;
    }
}

TEST(WatchedEdits, SourceEditDirtiesItsRowAndTheRowsPlacedByIt) {
    TrackedScene s;
    s.Link(2, 1);
    s.Clean();
    auto* tri = dynamic_cast<TriObject*>(s.Source(1)->GetObjectRef());
    ASSERT_NE(tri, nullptr);
    // The vertex is changed in place, which tells nobody; ChangeObject then sends the
    // notification. Row 2 has another source and becomes dirty through its link to row 1.
    tri->GetMesh().verts[7] = Point3(10, 20, 90);
    s.session.ChangeObject(s.Source(1), PART_GEOM);
    EXPECT_EQ(DirtyRows(s.obj), (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.obj->RowTable[1].SourceChanged);

    // With two nodes selected the edit goes unheard.
    s.Clean();
    s.session.Select(s.path, true);
    // The height differs from the 90 of the first edit, so the silence that follows cannot come
    // from an unchanged mesh.
    tri->GetMesh().verts[7] = Point3(10, 20, 120);
    s.session.ChangeObject(s.Source(1), PART_GEOM);
    EXPECT_TRUE(DirtyRows(s.obj).empty());
}

TEST(WatchedEdits, SourceFetchUsesTheRowsOwnPreview) {
    // The last evaluated row shows no geometry ("Preview" empty); the edited
    // row shows its full source, and its change must be seen.
    TrackedScene s;
    s.pb()->SetValue(QN_ROW_TAB(pb_Preview), 0, QN_Preview::Empty, 3);
    // Leaves Settings holding the values of row 3. A check of row 0 that used them without
    // evaluating row 0 first would compare an empty preview and miss the edit.
    s.obj->EvaluateParameters(0, 3);
    ASSERT_EQ(s.obj->Settings.Preview, QN_Preview::Empty);
    s.Clean();
    auto* tri = dynamic_cast<TriObject*>(s.Source(0)->GetObjectRef());
    tri->GetMesh().verts[7] = Point3(10, 20, 90);
    s.session.ChangeObject(s.Source(0), PART_GEOM);
    EXPECT_EQ(DirtyRows(s.obj), std::vector<int>{0});
}

TEST(WatchedEdits, PathDragBuildsOnceWhenTheEditEnds) {
    TrackedScene s;
    s.session.ClearRedraws();
    s.session.BeginShapeEdit(s.path);
    // The changes are held as pending while the edit is open; building on each one would already
    // give three end redraws here.
    for (int i = 0; i < 3; ++i) s.session.ChangeObject(s.path, PART_GEOM);
    EXPECT_EQ(s.EndRedraws(), 0);
    s.session.EndShapeEdit(s.path);
    EXPECT_EQ(s.EndRedraws(), 1);
    EXPECT_FALSE(s.obj->ShapeChangeActive || s.obj->ShapeChangePending);
    // An edit without a geometry change ends with nothing.
    s.session.BeginShapeEdit(s.path);
    s.session.EndShapeEdit(s.path);
    // Still 1 because the records were not cleared, so the second edit added none.
    EXPECT_EQ(s.EndRedraws(), 1);
}

TEST(WatchedEdits, PathSelectionDirtiesTheRowsPlacedBySelections) {
    TrackedScene s;
    struct Row {
        int distribution, type;
        bool dirty;
    };
    // A row counts only when its distribution works on knots or segments and its type is a
    // selection. Row 2 has a selection type but is spaced evenly, and row 3 uses all knots, so
    // neither depends on what is selected.
    const Row rows[4] = {{QN_Distribution::AtKnots, QN_DistributionType::VertexSelection, true},
                         {QN_Distribution::PerSegment, QN_DistributionType::NamedSelection, true},
                         {QN_Distribution::Even, QN_DistributionType::VertexSelection, false},
                         {QN_Distribution::AtKnots, QN_DistributionType::AllKnots, false}};
    for (int r = 0; r < 4; ++r) {
        s.pb()->SetValue(pb_Distribution, 0, rows[r].distribution, r);
        s.pb()->SetValue(pb_DistributionType, 0, rows[r].type, r);
    }
    s.Clean();
    s.obj->FirstEditTick = GetTickCount();  // a build is held back for this test
    // A cost of 1000 on a row with a watched change gives the longest wait, 40 ms from the edit
    // tick just set. The selection change then does not build at once, which would clear the marks
    // read below.
    s.obj->RowTable[0].BuildCost = 1000;
    s.obj->RowTable[0].WatchedChange = 1;
    s.session.ChangeObject(s.path, PART_SELECT);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(s.obj->RowTable[r].Dirty != 0, rows[r].dirty) << r;
    EXPECT_TRUE(s.obj->RowsDirty);
}

TEST(AdaptiveUpdate, HoldsABuildBackForAFifthOfTheCostAndAtMost40ms) {
    struct Case {
        int cost;
        DWORD elapsed;
        bool dirty;
        bool expected;
    };
    // The wait is a fifth of the cost, at most 40 ms, and has to be exceeded: cost 100 holds at 20
    // and builds at 21, while 1000 would give 200 and is cut to 40. A cost of zero still waits out
    // the millisecond of the edit, and without a dirty row nothing is built.
    const Case cases[] = {
        {1000, 40, true, false}, {1000, 41, true, true}, {100, 20, true, false}, {100, 21, true, true},
        {0, 0, true, false},     {0, 1, true, true},     {1000, 41, false, false}, {5000, 41, true, true},
    };
    TrackedScene s;
    for (DWORD start : {DWORD(1000), DWORD(0xFFFFFFF0u)}) {  // the second wraps
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cost);
            SCOPED_TRACE(c.elapsed);
            s.Clean();
            s.obj->FullRebuildRequested = 0;
            // The cost is split over two rows, so the expected wait comes out only if their costs
            // are added. Subtracting the half keeps the total exact for an odd cost too.
            s.obj->RowTable[0].BuildCost = c.cost / 2;
            s.obj->RowTable[3].BuildCost = c.cost - c.cost / 2;
            s.obj->RowTable[0].WatchedChange = s.obj->RowTable[3].WatchedChange = 1;
            s.obj->RowTable[1].BuildCost = 5000;  // not affected by the edit
            s.obj->RowsDirty = c.dirty ? 1 : 0;
            s.obj->FirstEditTick = start;
            // From 0xFFFFFFF0 a step of 41 wraps to 25; unsigned subtraction still gives 41,
            // whereas comparing the two ticks directly would not.
            qnhost::SetTickCount(start + c.elapsed);
            // Any value other than -1 serves here: the call must reset it whether or not it allows
            // a build.
            s.obj->RenderCheckTime = 7;
            EXPECT_EQ(s.obj->UseAdaptiveUpdate(0), c.expected);
            EXPECT_EQ(s.obj->RenderCheckTime, -1);
        }
    }
    // The fixed tick count lives outside the scene, so it is released here or later tests would
    // run on a stopped clock.
    qnhost::ReleaseTickCount();
}

TEST(AdaptiveUpdate, WaitsForAFifthOfTheMeasuredCostOfTheEditedRowsOnly) {
    struct Case {
        long long rowCostMs;
        DWORD lastHeldMs;  // the rule answers false up to here, true after
    } cases[] = {{100, 20}, {1000, 40}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowCostMs);
        TrackedScene s;
        // With this clock each row's build measures exactly rowCostMs, as asserted below. The wait
        // then comes from a measured cost and not from one written into the table.
        s.obj->BuildCostClock = SteppingCostClock(c.rowCostMs);
        // Every row is marked, so that each one is built and measured under the new clock.
        for (int r = 0; r < 4; ++r) s.obj->RowTable[r].Dirty = 1;
        s.Display(0);
        for (int r = 0; r < 4; ++r) ASSERT_EQ(s.obj->RowTable[r].BuildCost, c.rowCostMs) << r;
        // The user edits row 0's source; the other three rows' costs do not
        // count (all four would hold the rebuild back for 40 ms).
        qnhost::SetTickCount(5000);
        auto* tri = dynamic_cast<TriObject*>(s.Source(0)->GetObjectRef());
        ASSERT_NE(tri, nullptr);
        tri->GetMesh().verts[7] = Point3(10, 20, 90);
        s.session.ChangeObject(s.Source(0), PART_GEOM);
        ASSERT_EQ(s.obj->FirstEditTick, 5000u);
        ASSERT_TRUE(s.obj->RowsDirty);
        for (DWORD elapsed : {DWORD(0), c.lastHeldMs, c.lastHeldMs + 1}) {
            qnhost::SetTickCount(5000 + elapsed);
            // An answer of false leaves the edit pending, so the same edit can be asked about at
            // several moments.
            EXPECT_EQ(s.obj->UseAdaptiveUpdate(0), elapsed > c.lastHeldMs) << elapsed;
        }
    }
    qnhost::ReleaseTickCount();
}

// The sanitizer build reports a sum that overflows.
TEST(AdaptiveUpdate, CostsAsLargeAsAnIntAreCappedWhileSummed) {
    TrackedScene s;
    s.Clean();
    s.obj->RowsDirty = 1;
    for (int r = 0; r < 4; ++r) {
        // Two such rows already exceed an int when added, so the sum has to be limited at each
        // step. The wait is then the usual 40 ms: tick 140 is still held back and 141 is not.
        s.obj->RowTable[r].BuildCost = INT_MAX;
        s.obj->RowTable[r].WatchedChange = 1;
    }
    s.obj->FirstEditTick = 100;
    qnhost::SetTickCount(140);
    EXPECT_FALSE(s.obj->UseAdaptiveUpdate(0));
    qnhost::SetTickCount(141);
    EXPECT_TRUE(s.obj->UseAdaptiveUpdate(0));
    qnhost::ReleaseTickCount();
}

TEST(AdaptiveUpdate, FullRebuildSuspensionAndTimeChanges) {
    TrackedScene s;
    s.Clean();
    s.obj->FirstEditTick = 100;
    qnhost::SetTickCount(100);  // the millisecond of the edit
    s.obj->FullRebuildRequested = 1;
    EXPECT_TRUE(s.obj->UseAdaptiveUpdate(0));
    // Suspension outranks the full rebuild request, which is still set when the rule is asked
    // again.
    s.obj->SetUpdateState(false, true);
    EXPECT_FALSE(s.obj->UseAdaptiveUpdate(0));
    s.obj->SetUpdateState(true, true);
    s.Clean();
    s.obj->FullRebuildRequested = 0;
    // A time change that dirties a row builds at once, whatever the clock.
    s.Animate(QN_ROW_TAB(pb_OffsetZ), 0, 0.0f, 9.0f, 800);
    s.Clean();
    // The tick count still equals FirstEditTick, so a watched edit would be held back at this
    // point; the move from time 0 to 400 is what allows the build.
    EXPECT_TRUE(s.obj->UseAdaptiveUpdate(400));
    qnhost::ReleaseTickCount();
}

}  // namespace

namespace {

TEST(WatchedEdits, WorldStateUpdateOfASourceDirtiesItsRowWhenItsMeshChanged) {
    TrackedScene s;
    s.Clean();
    PartID part = PART_GEOM;
    // The first call comes with an unchanged mesh and must mark nothing: the message alone is no
    // proof of a change, so the mesh is compared.
    WatchedRefNotifyProc(FOREVER, s.Source(2), part, REFMSG_NODE_WSCACHE_UPDATED, s.obj);
    EXPECT_TRUE(DirtyRows(s.obj).empty());
    auto* tri = dynamic_cast<TriObject*>(s.Source(2)->GetObjectRef());
    ASSERT_NE(tri, nullptr);
    tri->GetMesh().verts[0] = Point3(-5, 0, 0);
    WatchedRefNotifyProc(FOREVER, s.Source(2), part, REFMSG_NODE_WSCACHE_UPDATED, s.obj);
    EXPECT_EQ(DirtyRows(s.obj), std::vector<int>{2});
    EXPECT_TRUE(s.obj->RowTable[2].SourceChanged);
    // Suspended, the watcher hears nothing.
    s.Clean();
    // Another real change of the mesh, so only the suspension can explain that no row becomes
    // dirty.
    tri->GetMesh().verts[0] = Point3(-9, 0, 0);
    s.obj->SetUpdateState(false, true);
    WatchedRefNotifyProc(FOREVER, s.Source(2), part, REFMSG_NODE_WSCACHE_UPDATED, s.obj);
    EXPECT_TRUE(DirtyRows(s.obj).empty());
}

TEST(ShapeChanges, UnusableShapesAndCurveCounts) {
    qnhost::Session session;
    session.Select(MakeBoxNode(session, L"One"));
    SplineShape* one = MakePathShape({fixtures::Rectangle(10, 20)});
    SplineShape* two = MakePathShape({fixtures::Rectangle(10, 20), fixtures::OpenLine(5)});
    SplineShape* same = MakePathShape({fixtures::Rectangle(10, 20)});
    EXPECT_FALSE(IsShapeChanged(nullptr, one, 0, 0));  // nothing to compare with
    EXPECT_TRUE(IsShapeChanged(one, nullptr, 0, 0));
    // Curve 0 is alike in both shapes, so the difference comes from the number of curves alone.
    EXPECT_TRUE(IsShapeChanged(one, two, 0, 0));
    // Two separate shapes with equal curves count as unchanged, so the comparison goes by content
    // and not by pointer.
    EXPECT_FALSE(IsShapeChanged(one, same, 0, 0));
    // These shapes were not put on a node here, so the test deletes them itself.
    for (SplineShape* s : {one, two, same}) s->DeleteThis();
}

}  // namespace
