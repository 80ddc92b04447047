// Scene nodes: the deletion sequence, undo of creation and deletion,
// selection, world-state evaluation, transforms, materials on nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inode.h"
#include "session.h"
#include "stdmat.h"
#include "triobj.h"

namespace {

// A maker with one slot that logs what it hears, as a watcher of a node would.
class NodeWatcher : public ReferenceTarget {
public:
    // The log is borrowed and must outlive the watcher. Passing the scene log's lines puts both
    // kinds of entries into one ordered list.
    explicit NodeWatcher(std::vector<std::string>* log) : log_(log) {}
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref_ : nullptr; }
    // Logs only the step from a held target to null, so the first assignment and a repeated null
    // leave no line. Indexes other than 0 are ignored.
    void SetReference(int i, RefTargetHandle t) override {
        if (i != 0) return;
        if (!t && ref_) log_->push_back("dropped");
        ref_ = t;
    }
    // Deletion is logged as text because its place in the order matters; the other two messages
    // are only counted. The reference is still held when target-deleted arrives and is cleared
    // afterwards through SetReference.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg, BOOL) override {
        if (msg == REFMSG_TARGET_DELETED) log_->push_back("target-deleted");
        if (msg == REFMSG_CHANGE) ++changes;
        if (msg == REFMSG_NODE_WSCACHE_UPDATED) ++wsUpdates;
        return REF_SUCCEED;
    }
    RefTargetHandle ref_ = nullptr;
    std::vector<std::string>* log_;
    int changes = 0, wsUpdates = 0;
};

struct SceneLog {
    std::vector<std::string> lines;
};

// The type behind callParam depends on the code: a table of nodes for the list notice, a single
// node for the others read here. Handles are written out while the nodes still exist, so the lines
// can be compared after the nodes are freed.
void OnScene(void* param, NotifyInfo* info) {
    auto* log = static_cast<SceneLog*>(param);
    switch (info->intcode) {
    case NOTIFY_SEL_NODES_PRE_DELETE: {
        auto* nodes = static_cast<INodeTab*>(info->callParam);
        std::string s = "pre-delete-list";
        for (INode* n : *nodes) {
            s += ' ';
            s += std::to_string(n->GetHandle());
        }
        log->lines.push_back(s);
        break;
    }
    case NOTIFY_SCENE_PRE_DELETED_NODE:
        log->lines.push_back("pre-delete " + std::to_string(static_cast<INode*>(info->callParam)->GetHandle()));
        break;
    case NOTIFY_SEL_NODES_POST_DELETE: log->lines.push_back("post-delete"); break;
    case NOTIFY_SCENE_ADDED_NODE:
        log->lines.push_back("added " + std::to_string(static_cast<INode*>(info->callParam)->GetHandle()));
        break;
    case NOTIFY_NODE_POST_MTL: log->lines.push_back("mtl"); break;
    default: break;
    }
}

class SceneNodes : public ::testing::Test {
protected:
    // Each code is registered with the address of this fixture's log as its parameter. TearDown
    // must pass the same function and address to take the registrations off again.
    void SetUp() override {
        for (int code : {NOTIFY_SEL_NODES_PRE_DELETE, NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_SEL_NODES_POST_DELETE,
                         NOTIFY_SCENE_ADDED_NODE, NOTIFY_NODE_POST_MTL})
            RegisterNotification(OnScene, &log, code);
    }
    // Runs before the members are destroyed. The log is declared after the session and so goes
    // first; without this call, a notice sent while the session shuts down would write to a dead
    // log.
    void TearDown() override { UnRegisterNotification(OnScene, &log); }
    qnhost::Session session;
    SceneLog log;
};

// Deletes two of three nodes and checks the full order: one notice with the list, one notice per
// node, then the references dropped, then the closing notice. Both per-node notices come before
// anything is freed.
TEST_F(SceneNodes, DeletionSendsTheSequenceAndDropsReferencesBetween) {
    INode* a = session.CreateNode(CreateNewTriObject(), L"a");
    INode* b = session.CreateNode(CreateNewTriObject(), L"b");
    INode* keep = session.CreateNode(CreateNewTriObject(), L"keep");
    // The watcher's log joins the scene log so that the order shows.
    NodeWatcher* w = new NodeWatcher(&log.lines);
    // ReplaceReference, unlike a direct SetReference, also registers the watcher as a dependent of
    // b, and that is what makes the deletion messages reach it.
    w->ReplaceReference(0, b);
    // Selecting a lets the end of the test show that a deleted node also leaves the selection.
    session.Select(a);
    log.lines.clear();

    // The handles are read now because both pointers are dead after DeleteNodes.
    const std::string ha = std::to_string(a->GetHandle()), hb = std::to_string(b->GetHandle());
    session.DeleteNodes({a, b}, /*undoable=*/false);  // frees both
    EXPECT_EQ(log.lines, (std::vector<std::string>{"pre-delete-list " + ha + " " + hb, "pre-delete " + ha,
                                                   "pre-delete " + hb, "target-deleted", "dropped",
                                                   "post-delete"}));
    EXPECT_EQ(w->GetReference(0), nullptr);
    EXPECT_EQ(session.Nodes(), std::vector<INode*>{keep});
    EXPECT_EQ(session.Core().GetSelNodeCount(), 0);
    // The watcher is not part of the scene, so nothing else frees it.
    w->DeleteMe();
}

// Frees a node directly when it hears that another node is about to go.
struct Saboteur {
    INode* trigger = nullptr;
    INode* victim = nullptr;
};

// The victim is cleared before it is freed, so a further notice, even one sent from inside
// DeleteMe, cannot free it twice.
void OnPreDeleteFree(void* param, NotifyInfo* info) {
    auto* s = static_cast<Saboteur*>(param);
    if (info->callParam == s->trigger && s->victim) {
        INode* v = s->victim;
        s->victim = nullptr;
        v->DeleteMe();
    }
}

// While a is announced, the callback frees b, which is still waiting in the list. DeleteNodes then
// has to skip b without using its pointer: the log holds one per-node notice and still ends with
// post-delete.
TEST_F(SceneNodes, ANodeFreedDuringTheSequenceIsLeftAlone) {
    INode* a = session.CreateNode(CreateNewTriObject(), L"a");
    INode* b = session.CreateNode(CreateNewTriObject(), L"b");
    INode* c = session.CreateNode(CreateNewTriObject(), L"c");
    // After the callback b points to freed memory, so the test asks for it by handle.
    const ULONG hb = b->GetHandle();
    Saboteur s{a, b};
    RegisterNotification(OnPreDeleteFree, &s, NOTIFY_SCENE_PRE_DELETED_NODE);
    log.lines.clear();
    session.DeleteNodes({a, b}, /*undoable=*/false);
    // The registration holds the address of a local variable, so it must be gone before the test
    // returns.
    UnRegisterNotification(OnPreDeleteFree, &s);
    // b left the scene when it was freed, and got no notice of its own.
    EXPECT_EQ(session.Core().GetINodeByHandle(hb), nullptr);
    EXPECT_EQ(session.Nodes(), std::vector<INode*>{c});
    int preDeletes = 0;
    // rfind with position 0 matches only at the start of the line, and the trailing space keeps
    // the pre-delete-list line out of the count.
    for (const std::string& l : log.lines) preDeletes += l.rfind("pre-delete ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(preDeletes, 1);
    EXPECT_EQ(log.lines.back(), "post-delete");
}

TEST_F(SceneNodes, UndoBringsADeletedNodeBackAndRedoTakesItAgain) {
    TriObject* obj = CreateNewTriObject();
    INode* n = session.CreateNode(obj, L"n");
    const ULONG handle = n->GetHandle();
    log.lines.clear();
    // Without the second argument the deletion can be undone: the node leaves the scene but is
    // kept alive by the undo step.
    session.DeleteNode(n);
    EXPECT_EQ(session.Core().GetINodeByHandle(handle), nullptr);
    ASSERT_EQ(session.UndoName(), MSTR(L"Delete"));

    ASSERT_TRUE(session.Undo());
    // The same pointer and the same handle return, so code that remembered either one finds the
    // node again after an undo.
    ASSERT_EQ(session.Core().GetINodeByHandle(handle), n);
    EXPECT_EQ(n->GetObjectRef(), obj);  // the node kept its object meanwhile
    EXPECT_EQ(log.lines.back(), "added " + std::to_string(handle));
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(session.Core().GetINodeByHandle(handle), nullptr);
    // Session teardown frees the deleted node that the redo step holds.
}

// Undoing a creation takes the node out without freeing it, as redo puts the very same node back.
TEST_F(SceneNodes, UndoOfCreationTakesTheNodeOut) {
    INode* n = session.CreateNode(CreateNewTriObject(), L"made", /*undoable=*/true);
    EXPECT_EQ(session.UndoName(), MSTR(L"Create"));
    session.Undo();
    EXPECT_TRUE(session.Nodes().empty());
    session.Redo();
    EXPECT_EQ(session.Nodes(), std::vector<INode*>{n});
}

TEST_F(SceneNodes, HandlesAndNamesFindNodes) {
    INode* a = session.CreateNode(CreateNewTriObject(), L"first");
    INode* b = session.CreateNode(CreateNewTriObject());
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    EXPECT_EQ(session.Core().GetINodeByHandle(b->GetHandle()), b);
    // Handle 0 belongs to no node, so a lookup with it gives null.
    EXPECT_EQ(session.Core().GetINodeByHandle(0), nullptr);
    EXPECT_EQ(session.FindNode(L"first"), a);
    EXPECT_EQ(MSTR(b->GetName()), MSTR(L"Mesh"));  // named after its object
}

TEST_F(SceneNodes, SelectionFollowsTheCalls) {
    INode* a = session.CreateNode(CreateNewTriObject());
    INode* b = session.CreateNode(CreateNewTriObject());
    session.Select(a);
    session.Select(b, /*add=*/true);
    EXPECT_EQ(session.Core().GetSelNodeCount(), 2);
    EXPECT_TRUE(a->Selected());
    // Without add the call replaces the selection, so a is dropped and the count goes from 2 to 1.
    session.Select(b);
    EXPECT_EQ(session.Core().GetSelNodeCount(), 1);
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(session.Core().GetSelNode(0), b);
    // An index past the selection gives null and is no error.
    EXPECT_EQ(session.Core().GetSelNode(5), nullptr);
    session.Deselect(b);
    EXPECT_EQ(session.Core().GetSelNodeCount(), 0);
}

// The cache update message is sent by an evaluation that has to replace an old result, not by the
// change itself. So the count stays 0 over two evaluations, and still is until the one after the
// change makes it 1.
TEST_F(SceneNodes, WorldStateIsCachedUntilTheObjectChanges) {
    TriObject* obj = CreateNewTriObject();
    INode* n = session.CreateNode(obj);
    NodeWatcher* w = new NodeWatcher(&log.lines);
    w->ReplaceReference(0, n);
    EXPECT_EQ(n->EvalWorldState(0).obj, obj);
    EXPECT_EQ(w->wsUpdates, 0);  // the first evaluation is no update
    n->EvalWorldState(10);
    EXPECT_EQ(w->wsUpdates, 0);  // still valid
    obj->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    EXPECT_EQ(w->changes, 1);  // the node passes the change on
    n->EvalWorldState(10);
    EXPECT_EQ(w->wsUpdates, 1);
    w->DeleteMe();
}

// Logs the messages that reach it through a node.
class MessageLog : public ReferenceTarget {
public:
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref_ : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) ref_ = t;
    }
    // Both lists grow together, so from[i] is the sender of seen[i]. The part arrives by reference
    // and is copied as it was at that moment.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID& part, RefMessage msg, BOOL) override {
        seen.push_back({msg, part});
        from.push_back(h);
        return REF_SUCCEED;
    }
    RefTargetHandle ref_ = nullptr;
    std::vector<std::pair<RefMessage, PartID>> seen;
    std::vector<RefTargetHandle> from;
};

// The part given to ChangeObject must arrive unaltered, while beginning and ending a shape edit
// report PART_ALL. The watcher is attached after creation, so the exact comparison contains no
// messages from building the node.
TEST_F(SceneNodes, ObjectEditsReachTheNodesWatchersWithTheirParts) {
    INode* n = session.CreateNode(CreateNewTriObject());
    MessageLog* w = new MessageLog;
    w->ReplaceReference(0, n);
    session.ChangeObject(n, PART_SELECT);
    session.BeginShapeEdit(n);
    session.EndShapeEdit(n);
    EXPECT_EQ(w->seen, (std::vector<std::pair<RefMessage, PartID>>{
                           {REFMSG_CHANGE, PART_SELECT}, {REFMSG_SHAPE_START_CHANGE, PART_ALL},
                           {REFMSG_SHAPE_END_CHANGE, PART_ALL}}));
    EXPECT_EQ(w->from.front(), n);  // the watcher hears it from the node it references
    w->DeleteMe();
}

// A quarter turn about Z takes the offset (1, 0, 0) to (0, 1, 0), and the translation by (10, 0,
// 0) gives (10, 1, 0). With the two transforms in the other order the result would be (11, 0, 0).
TEST_F(SceneNodes, ObjectTransformIsTheOffsetThenTheNodeTransform) {
    INode* n = session.CreateNode(CreateNewTriObject());
    Matrix3 tm = RotateZMatrix(1.5707964f);
    tm.SetTrans(Point3(10, 0, 0));
    n->SetNodeTM(0, tm);
    n->SetObjOffsetPos(Point3(1, 0, 0));
    // The offset moves the object along the node's own X axis (now world Y).
    const Point3 p = Point3(0, 0, 0) * n->GetObjectTM(0);
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    // The offset belongs to the object alone, so the node's own transform, which children build
    // on, is unchanged.
    EXPECT_EQ(n->GetNodeTM(0), tm);
}

TEST_F(SceneNodes, SetMtlNotifiesOncePerCallAndMaterialsOutliveNodes) {
    INode* n = session.CreateNode(CreateNewTriObject());
    StdMat2* m = NewDefaultStdMat();
    log.lines.clear();
    n->SetMtl(m);
    n->SetMtl(m);  // the same material again still notifies
    n->SetMtl(nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mtl", "mtl", "mtl"}));
    EXPECT_EQ(n->GetMtl(), nullptr);
    // Dropping the last reference does not free a material: it is the scene's.
    const AnimHandle hm = Animatable::GetHandleByAnim(m);
    // Looking the material up by its handle shows whether it is alive without dereferencing a
    // pointer that might be dead.
    EXPECT_EQ(Animatable::GetAnimByHandle(hm), m);
    n->SetMtl(m);
    // Passing false frees the node at once. An undoable deletion would keep the node, and with it
    // a reference to the material, so the check below would prove nothing.
    session.DeleteNode(n, false);
    EXPECT_EQ(Animatable::GetAnimByHandle(hm), m);
}

TEST_F(SceneNodes, WireColourFrozenAndHidden) {
    INode* n = session.CreateNode(CreateNewTriObject());
    // RGB puts red in the lowest byte, so the stored value is 0x001E140A.
    n->SetWireColor(RGB(10, 20, 30));
    EXPECT_EQ(n->GetWireColor(), (DWORD)RGB(10, 20, 30));
    n->Freeze(TRUE);
    n->Hide(TRUE);
    EXPECT_TRUE(n->IsFrozen());
    EXPECT_TRUE(n->IsHidden());
    // Frozen and hidden can be set together, and frozen is taken back on its own.
    n->Freeze(FALSE);
    EXPECT_FALSE(n->IsFrozen());
}

}  // namespace
