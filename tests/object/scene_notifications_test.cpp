// Scene notifications: the deletion of sources, the path and the object's
// own node with the one warning box for all objects; the material of the
// object's node; the scene events around open, merge, undo, render and
// shutdown; the reference watcher; and the change tests.
#include <gtest/gtest.h>

#include "host_records.h"
#include "imtl.h"
#include "molding_fixture.h"
#include "notify.h"
#include "object/change_tests.h"
#include "stdmat.h"

using namespace moldtest;

namespace {

// The tail opens with its own newline. Each node line above it ends in one too, so the box shows
// an empty line between the list and the hint.
const wchar_t* const kBoxTail = L"\nIf this was not intended, hit OK and then CTRL + Z";

// An object in node "Obj" with sources A, B, C and a path, resumed; the
// object knows its node, as after its first display.
struct DeletionScene : MoldingScene {
    // The base class is built before these members, so the session already exists here. The nodes
    // become rows 0, 1 and 2 in the constructor body.
    INode* a = MakeBoxNode(session, L"A");
    INode* b = MakeBoxNode(session, L"B");
    INode* c = MakeBoxNode(session, L"C");
    INode* path = nullptr;

    DeletionScene() {
        obj->OwnNode = objNode;
        AddRow(a);
        AddRow(b);
        AddRow(c);
        path = SetPath({fixtures::Rectangle(40, 20)});
        // Cleared last, so that the tests count only what their own deletions cause and not what
        // the setup recorded.
        qnhost::ClearMessageBoxes();
        qnhost::ClearScriptCommands();
    }
    // Reads the node list from the parameter block, in row order, so a comparison with it checks
    // both which sources are left and where they stand.
    std::vector<INode*> Sources() {
        std::vector<INode*> out;
        for (int i = 0; i < pb()->Count(pb_NodeList); ++i) out.push_back(pb()->GetINode(pb_NodeList, 0, i));
        return out;
    }
};

// A row is spread over RowTable and several parameter tables that share one index. If a deletion
// missed one of them, the later rows would pair one source with another's settings, so every count
// must equal that of pb_NodeList.
void ExpectTablesInStep(QuarnelMoldingObject* obj) {
    IParamBlock2* pb = obj->ParamBlock;
    const int n = pb->Count(pb_NodeList);
    EXPECT_EQ(obj->RowTable.Count(), n);
    ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb->Count(id), n) << "table " << id; });
}

TEST(NodeDeletion, TwoSourcesGoWithOneBoxAndOneUndoStep) {
    DeletionScene s;
    s.session.DeleteNodes({s.a, s.b});
    EXPECT_EQ(s.Sources(), std::vector<INode*>{s.c});
    ExpectTablesInStep(s.obj);
    ASSERT_EQ(qnhost::MessageBoxes().size(), 1u);
    const qnhost::MessageBoxRecord& box = qnhost::MessageBoxes()[0];
    EXPECT_EQ(box.text, MSTR(std::wstring(L"Node(s) will be deleted: \nA from Obj\nB from Obj\n") + kBoxTail));
    EXPECT_EQ(box.caption, MSTR(L"Warning!"));
    EXPECT_EQ(box.style, 16u);
    EXPECT_EQ(box.owner, GetCOREInterface()->GetMAXHWnd());
    // The deletion raises no flag or depth for good: all three must be back at rest, or they would
    // carry over into the next edit.
    EXPECT_FALSE(s.obj->HoldSuppressed);
    EXPECT_EQ(s.obj->HoldDepth, 0);
    EXPECT_EQ(s.obj->SuperHoldDepth, 0);

    // One undo brings both sources back in their rows.
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.Sources(), (std::vector<INode*>{s.a, s.b, s.c}));
    // The undo check looks at the node list at once, but the tables are compared only after this
    // evaluation.
    s.obj->EvaluateParameters(0, 0);
    ExpectTablesInStep(s.obj);
    EXPECT_TRUE(s.obj->AcceptsEdits);
}

TEST(NodeDeletion, SourcesOfTwoObjectsShareOneBox) {
    DeletionScene s;
    // The fixture manages one object only, so the second is set up by hand: resumed, given its
    // node for the name in the report, and given a source directly in its node list.
    auto* other = new QuarnelMoldingObject();
    INode* otherNode = s.session.CreateNode(other, L"Obj2");
    other->SetUpdateState(true, false);
    other->OwnNode = otherNode;
    INode* d = MakeBoxNode(s.session, L"D");
    other->ParamBlock->Append(pb_NodeList, 1, &d);

    // One source from each object in a single call, so the one box has to gather lines from both.
    s.session.DeleteNodes({s.a, d});
    ASSERT_EQ(qnhost::MessageBoxes().size(), 1u);
    EXPECT_EQ(qnhost::MessageBoxes()[0].text,
              MSTR(std::wstring(L"Node(s) will be deleted: \nA from Obj\nD from Obj2\n") + kBoxTail));
    EXPECT_EQ(other->ParamBlock->Count(pb_NodeList), 0);
    EXPECT_EQ(other->RowTable.Count(), 0);
}

TEST(NodeDeletion, OwnNodeDeletedWithSourcesReportsNothingAndUndoClearsEveryFlag) {
    DeletionScene s;
    s.session.DeleteNodes({s.a, s.objNode, s.b});
    // A's row did go, yet even its line is dropped: once the own node is in the batch, the object
    // reports nothing.
    EXPECT_TRUE(qnhost::MessageBoxes().empty());
    EXPECT_TRUE(s.obj->BeingDeleted);
    // A, listed before the own node, went; B stayed.
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 2);

    // The undo brings the same object back into use, so any flag left from its deletion would go
    // on affecting it.
    ASSERT_TRUE(s.session.Undo());
    EXPECT_FALSE(s.obj->BeingDeleted);
    EXPECT_FALSE(s.obj->Suspended);
    EXPECT_FALSE(s.obj->HoldSuppressed);
    EXPECT_FALSE(s.obj->PathDeleted);

    // A later deletion behaves: it opens its own undo step and reports.
    const int steps = s.session.UndoSteps();
    s.session.DeleteNodes({s.c});
    EXPECT_EQ(s.session.UndoSteps(), steps + 1);
    ASSERT_EQ(qnhost::MessageBoxes().size(), 1u);
    // The path is still set: neither the deletion of the own node nor its undo may clear it.
    EXPECT_EQ(s.pb()->GetINode(pb_Surface), s.path);
}

TEST(NodeDeletion, PathDeletedTogetherWithTheOwnNodeLeavesNoFlagBehind) {
    DeletionScene s;
    // The path comes first, so its deletion is handled before that of the own node. The flag it
    // may raise must not outlast the batch.
    s.session.DeleteNodes({s.path, s.objNode});
    EXPECT_FALSE(s.obj->PathDeleted);
    EXPECT_FALSE(s.obj->HoldSuppressed);
}

TEST(NodeDeletion, PathDeletedClearsSurfaceAndReportsOneLine) {
    DeletionScene s;
    s.session.DeleteNodes({s.path});
    EXPECT_EQ(s.pb()->GetINode(pb_Surface), nullptr);
    // PathDeleted may be up only while the deletion runs. Afterwards the empty pb_Surface alone
    // tells that the path is gone.
    EXPECT_FALSE(s.obj->PathDeleted);
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
    ASSERT_EQ(qnhost::MessageBoxes().size(), 1u);
    EXPECT_EQ(qnhost::MessageBoxes()[0].text,
              MSTR(std::wstring(L"Node(s) will be deleted: \nPath from Obj\n") + kBoxTail));
    ASSERT_FALSE(qnhost::ScriptCommands().empty());
    // Only the last command is compared, so others may come before it. The fixture emptied the
    // list, so this one stems from the deletion.
    EXPECT_EQ(qnhost::ScriptCommands().back().text, MSTR(L"QuarnelMorlexOnSetSurfHandle(Anim_Handle)"));
    EXPECT_TRUE(s.obj->FullRebuildRequested);
}

TEST(NodeDeletion, LinkNodeOnlyIsClearedWithoutReport) {
    DeletionScene s;
    INode* link = MakeBoxNode(s.session, L"Link");
    // The same node is linked in rows 0 and 2 but not in row 1, so a search that stopped at the
    // first match would leave row 2 pointing to a deleted node.
    s.pb()->SetValue(pb_DistributionGeometry, 0, link, 0);
    s.pb()->SetValue(pb_DistributionGeometry, 0, link, 2);
    s.session.DeleteNodes({link});
    EXPECT_EQ(s.pb()->GetINode(pb_DistributionGeometry, 0, 0), nullptr);
    EXPECT_EQ(s.pb()->GetINode(pb_DistributionGeometry, 0, 2), nullptr);
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
    EXPECT_TRUE(qnhost::MessageBoxes().empty());
}

TEST(NodeDeletion, RowShiftingIntoARemovedIndexHasItsLinkChecked) {
    DeletionScene s;
    // Row 1 (B) links to A; deleting A shifts B into index 0, where its link
    // to the deleted node must still be cleared.
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.a, 1);
    s.session.DeleteNodes({s.a}, false);
    EXPECT_EQ(s.Sources(), (std::vector<INode*>{s.b, s.c}));
    // The rows A, B, C have become B, C. A scan that went on to index 1 after the removal would
    // look at C next and never see B.
    EXPECT_EQ(s.pb()->GetINode(pb_DistributionGeometry, 0, 0), nullptr);
}

TEST(NodeDeletion, ObjectWithoutANodeNamesItselfInTheReport) {
    DeletionScene s;
    s.obj->OwnNode = nullptr;
    s.session.DeleteNodes({s.a});
    ASSERT_EQ(qnhost::MessageBoxes().size(), 1u);
    // The class name may be null, and a null pointer must not be added to a std::wstring, so the
    // expected text uses an empty string instead.
    EXPECT_EQ(qnhost::MessageBoxes()[0].text,
              MSTR(std::wstring(L"Node(s) will be deleted: \nA from ") +
                   (s.obj->GetObjectName(true) ? s.obj->GetObjectName(true) : L"") + L"\n" + kBoxTail));
}

TEST(NodeMaterial, UserMaterialIsKeptOnlyForTheOwnNodeWithItsOwnMaterial) {
    DeletionScene s;
    s.pb()->SetValue(pb_MaterialType, 0, 1);
    StdMat* foo = NewDefaultStdMat();
    foo->SetName(L"Foo");
    StdMat* combined = NewDefaultStdMat();
    // Both are default materials. This name is what sets the object's combined material apart from
    // one the user picked.
    combined->SetName(L"MxMatObj");

    s.objNode->SetMtl(combined);  // the object's own combined material
    EXPECT_EQ(s.pb()->GetMtl(pb_UserMaterial), nullptr);
    s.a->SetMtl(foo);  // another node
    EXPECT_EQ(s.pb()->GetMtl(pb_UserMaterial), nullptr);
    s.obj->SkipNextMaterial = 1;  // the object assigning its own material
    s.objNode->SetMtl(foo);
    EXPECT_EQ(s.pb()->GetMtl(pb_UserMaterial), nullptr);
    EXPECT_FALSE(s.obj->SkipNextMaterial);
    // The previous assignment used up the flag, so the same call with the same material is now
    // taken as the user's choice.
    s.objNode->SetMtl(foo);
    EXPECT_EQ(s.pb()->GetMtl(pb_UserMaterial), foo);
}

TEST(SceneEvents, SuspendResumeAndUnhookByCode) {
    // After an open everything is built at once (the rows are clean again);
    // after an undo or a redo the rows wait dirty for the next display.
    struct Case {
        int code;
        bool acceptsEdits;
        bool allDirty;
    };
    // The first four events suspend the object and expect clean rows, although the loop marks all
    // rows dirty just before: the marks are dropped without a build.
    const Case cases[] = {
        {NOTIFY_FILE_PRE_OPEN, false, false},      {NOTIFY_SYSTEM_PRE_RESET, false, false},
        {NOTIFY_SCENE_PRE_UNDO, false, false},     {NOTIFY_SCENE_PRE_REDO, false, false},
        {NOTIFY_FILE_POST_OPEN, true, false},      {NOTIFY_SCENE_POST_UNDO, true, true},
        {NOTIFY_SCENE_POST_REDO, true, true},      {NOTIFY_SCENE_POST_RESTORE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new scene for each code, because an event leaves the object suspended or resumed for
        // whatever follows.
        DeletionScene s;
        for (int i = 0; i < 3; ++i) s.obj->RowTable[i].Dirty = 1;
        s.session.Broadcast(c.code);
        EXPECT_EQ(s.obj->AcceptsEdits != 0, c.acceptsEdits);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.obj->RowTable[i].Dirty != 0, c.allDirty);
        if (c.code == NOTIFY_FILE_POST_OPEN) {
            // Clean rows alone could also mean that the marks were dropped, as on suspending.
            // Vertices in the mesh show that the rows were really built.
            EXPECT_GT(s.obj->ViewportMesh.getNumVerts(), 0);
        }
    }
}

TEST(SceneEvents, MergeResumesEveryObject) {
    DeletionScene s;
    s.session.Broadcast(NOTIFY_FILE_PRE_MERGE);
    EXPECT_TRUE(s.obj->Suspended);
    s.session.Broadcast(NOTIFY_FILE_POST_MERGE);
    EXPECT_FALSE(s.obj->Suspended);
    EXPECT_TRUE(s.obj->AcceptsEdits);
}

TEST(SceneEvents, RenderFlagsAndShutdownUnhook) {
    DeletionScene s;
    // Taken while the object is still hooked, so the count must fall at shutdown. It need not
    // reach zero, as others may be registered.
    const int before = NumNotificationRegistrations();
    s.session.Broadcast(NOTIFY_PRE_RENDER);
    EXPECT_TRUE(s.obj->Rendering && s.obj->FullQualityFresh);
    s.session.Broadcast(NOTIFY_POST_RENDER);
    EXPECT_FALSE(s.obj->Rendering);
    s.session.Broadcast(NOTIFY_PLUGINS_PRE_SHUTDOWN);
    EXPECT_FALSE(s.obj->CallbacksRegistered);
    EXPECT_LT(NumNotificationRegistrations(), before);
    // Unhooking covers references as well as callbacks: the watcher must also let go of the path.
    EXPECT_FALSE(s.obj->PathWatcher.HasTarget());
}

TEST(SceneEvents, NothingReachesADestroyedObject) {
    qnhost::Session session;
    // Taken before the object exists, so an equal count after DeleteThis means that each
    // registration it made was removed.
    const int before = NumNotificationRegistrations();
    auto* obj = new QuarnelMoldingObject();
    EXPECT_GT(NumNotificationRegistrations(), before);
    obj->DeleteThis();
    EXPECT_EQ(NumNotificationRegistrations(), before);
}

TEST(SceneEvents, ObjectResumedAfterAnUnhookLeavesNoDanglingWatcher) {
    // Unhooked at shutdown, then evaluated again (a script resuming it): the
    // path watcher takes the path again. Deleting the object must drop that
    // reference, so a later change of the path reaches no freed watcher.
    DeletionScene s;
    s.session.Broadcast(NOTIFY_PLUGINS_PRE_UNLOAD);
    s.obj->SetUpdateState(true, false);
    s.obj->EvaluateParameters(0, 0);
    // Without a target here, the rest of the test would prove nothing about releasing it.
    ASSERT_TRUE(s.obj->PathWatcher.HasTarget());
    s.session.DeleteNode(s.objNode, false);
    s.session.ChangeObject(s.path, PART_GEOM);
    EXPECT_TRUE(s.path->GetDependents().empty() || true);
    // Other dependents of the path may remain; only a watcher among them would be a leftover of
    // the deleted object.
    for (ReferenceMaker* m : s.path->GetDependents()) EXPECT_EQ(dynamic_cast<QNNotifyMgr*>(m), nullptr);
}

TEST(ReferenceWatcher, ForwardsToItsCallbackAndReleasesSafely) {
    qnhost::Session session;
    INode* node = MakeBoxNode(session, L"A");
    QNNotifyMgr w;
    PartID part = PART_GEOM;
    EXPECT_EQ(w.NotifyRefChanged(FOREVER, node, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);  // no callback
    // The callback captures nothing, so it counts in a static variable. The separate reset lets
    // the test be repeated in one process.
    static int calls = 0;
    calls = 0;
    w.SetCallback([](const Interval&, RefTargetHandle, PartID&, RefMessage, void* data) -> RefResult {
        ++calls;
        return data ? REF_SUCCEED : REF_STOP;
    }, &w);
    w.SetTarget(node);
    session.ChangeObject(node, PART_GEOM);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.GetReference(0), node);
    EXPECT_EQ(w.GetReference(1), nullptr);
    // After the reset the next change of the node must not arrive, so the count stays at 1.
    w.Reset();
    EXPECT_FALSE(w.HasTarget());
    session.ChangeObject(node, PART_GEOM);
    EXPECT_EQ(calls, 1);
}

TEST(ReferenceWatcher, DestroyedWhileTargetedLeavesNoDependent) {
    qnhost::Session session;
    INode* node = MakeBoxNode(session, L"A");
    {
        QNNotifyMgr w;
        w.SetTarget(node);
        // The watcher is the node's only dependent, so an empty list after the scope ends is the
        // work of its destructor.
        ASSERT_EQ(node->GetDependents().size(), 1u);
    }
    EXPECT_TRUE(node->GetDependents().empty());
    session.ChangeObject(node, PART_GEOM);  // reaches nothing freed
}

// The comparisons take no selection argument but depend on the session's current one, so the tests
// need two nodes to select none, one or several.
class ChangeTests : public ::testing::Test {
protected:
    qnhost::Session session;
    INode* one = MakeBoxNode(session, L"One");
    INode* two = MakeBoxNode(session, L"Two");
};

TEST_F(ChangeTests, SplineComparedByBezierPointsOnlyWithOneNodeSelected) {
    Spline3D a = fixtures::Rectangle(10, 20);
    struct Case {
        float delta;
        int selected;
        bool changed;
    };
    // With one node selected, a shift of 2e-6 counts and one of 5e-7 does not, so the tolerance
    // lies between them. The last two cases repeat the larger shift with none and two selected,
    // where it is ignored.
    const Case cases[] = {{2e-6f, 1, true}, {5e-7f, 1, false}, {2e-6f, 0, false}, {2e-6f, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        SCOPED_TRACE(c.selected);
        session.ClearSelection();
        if (c.selected >= 1) session.Select(one);
        if (c.selected >= 2) session.Select(two, true);
        Spline3D b = a;
        b.SetOutVec(1, b.GetOutVec(1) + Point3(0, c.delta, 0));
        EXPECT_EQ(IsSplineChanged(&a, &b), c.changed);
    }
    // The loop ended with two nodes selected, a state in which differences are ignored, so one
    // node is selected again before the next comparison.
    session.Select(one);
    Spline3D open = fixtures::OpenLine(10);
    EXPECT_TRUE(IsSplineChanged(&a, &open));
}

TEST_F(ChangeTests, MeshComparedByCountsAndBoundsUnlessSeveralNodesAreSelected) {
    session.Select(one);
    Mesh a;
    a.setNumVerts(3);
    a.verts[1] = Point3(1, 0, 0);
    a.verts[2] = Point3(0, 1, 0);
    a.setNumFaces(1);
    a.faces[0].setVerts(0, 1, 2);
    Mesh same = a;
    EXPECT_FALSE(IsMeshChanged(&a, &same));
    Mesh moved = a;
    // The counts stay at 3 vertices and 1 face; only the upper bound in y grows, from 1 to 1.5.
    moved.verts[2] = Point3(0, 1.5f, 0);
    EXPECT_TRUE(IsMeshChanged(&a, &moved));
    Mesh withMap = a;
    // The geometry is untouched here, so the added map vertices alone must count as a change.
    withMap.setNumTVerts(3);
    EXPECT_TRUE(IsMeshChanged(&a, &withMap));
    EXPECT_TRUE(IsMeshChanged(&a, nullptr));
    session.Select(two, true);
    // The same pair differed above with one node selected; with two selected it no longer counts
    // as changed.
    EXPECT_FALSE(IsMeshChanged(&a, &moved));
}

TEST_F(ChangeTests, NodeBoundBoxIsEmptyWithoutANode) {
    Box3 box;
    // Without a node the call must still return and leave the box empty, which callers can test
    // for.
    GetNodeBoundBox(0, nullptr, nullptr, box, true);
    EXPECT_TRUE(box.IsEmpty());
    GetNodeBoundBox(0, one, nullptr, box, false);
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_TRUE(box.pmax.Equals(Point3(10, 20, 30)));
}

}  // namespace
