// The stand-in host's core: scene, selection, time, views, pick modes.
#include "host_core.h"
#include <algorithm>
#include "imtl.h"
#include "notify.h"

namespace {

// Records the arrival or departure of a node in the scene so that undo and
// redo can reverse it. The record owns a node that is out of the scene: when
// the record goes (its step is discarded) such a node is freed.
class NodeSceneRestore : public RestoreObj {
public:
    // The handle is taken while the node is alive; the destructor needs it to tell whether node_
    // still points to that node.
    NodeSceneRestore(INode* n, bool created) : node_(n), handle_(Animatable::GetHandleByAnim(n)), created_(created) {}
    ~NodeSceneRestore() override {
        // The node may have been freed by now, so the handle is looked up before the pointer is
        // followed.
        if (Animatable::GetAnimByHandle(handle_) != node_) return;
        if (!node_->HostInScene() && !node_->TestAFlag(A_IS_DELETED)) node_->DeleteMe();
    }
    // For a created node undo takes it out and redo brings it back; for a deleted one it is the
    // other way round. Adding or removing a node that is already in the wanted state does nothing.
    void Restore(int) override { apply(!created_); }
    void Redo() override { apply(created_); }
    MSTR Description() override { return MSTR(created_ ? L"Create node" : L"Delete node"); }

private:
    void apply(bool inScene) {
        HostCore& core = HostCore::Get();
        if (inScene) core.AddNodeToScene(node_, TRUE);
        else core.RemoveNodeFromScene(node_);
    }
    INode* node_;
    AnimHandle handle_;
    bool created_;
};

// Records a change of the node selection: undo selects the nodes selected
// before it, redo those selected when it was undone.
class SelectionRestore : public RestoreObj {
public:
    explicit SelectionRestore(std::vector<AnimHandle> before) : before_(std::move(before)) {}
    void Restore(int) override {
        // The current selection is read before it is replaced, or redo would have nothing to
        // return to. Handles are kept instead of pointers because a node can be freed while the
        // step waits.
        after_ = HostCore::Get().SelectionHandles();
        HostCore::Get().RestoreSelection(before_);
    }
    void Redo() override { HostCore::Get().RestoreSelection(after_); }
    MSTR Description() override { return MSTR(L"Select"); }

private:
    std::vector<AnimHandle> before_, after_;
};

// Only its address is used, as the non-null window handle that GetMAXHWnd returns.
HWND__ g_mainWindow{};

}  // namespace

HostCore& HostCore::Get() {
    // Never destroyed: objects freed during static destruction may still ask for it.
    static HostCore* core = new HostCore;
    return *core;
}

// The root is not put in nodes_, so GetINodeByHandle tests it separately and GetINodeByName does
// not find it. Nothing run from here may call Get, whose static is still being initialised.
HostCore::HostCore() {
    root_ = new INode;
    root_->HostSetRoot(true);
    root_->SetName(L"Scene Root");
}

HostCore::~HostCore() = default;

void HostCore::SetTime(TimeValue t, BOOL redraw) {
    time_ = t;
    if (redraw) RedrawViews(t, REDRAW_NORMAL);
}

INode* HostCore::GetSelNode(int i) {
    return i >= 0 && i < (int)selection_.size() ? selection_[(size_t)i] : nullptr;
}

// Must be called before the selection changes, since the record stores the selection as it is now.
void HostCore::HoldSelection() {
    if (theHold.Holding()) theHold.Put(new SelectionRestore(SelectionHandles()));
}

// Neither records nor broadcasts; the result tells the caller whether there was a change to
// announce.
bool HostCore::Unselect(INode* node) {
    auto it = std::find(selection_.begin(), selection_.end(), node);
    if (it == selection_.end()) return false;
    selection_.erase(it);
    node->HostSetSelected(false);
    return true;
}

std::vector<AnimHandle> HostCore::SelectionHandles() const {
    std::vector<AnimHandle> out;
    for (INode* n : selection_) out.push_back(Animatable::GetHandleByAnim(n));
    return out;
}

void HostCore::RestoreSelection(const std::vector<AnimHandle>& handles) {
    for (INode* n : selection_) n->HostSetSelected(false);
    selection_.clear();
    for (AnimHandle h : handles) {
        auto* n = dynamic_cast<INode*>(Animatable::GetAnimByHandle(h));
        // Nodes that were freed or have left the scene are skipped, and so are repeats: for
        // handles 5, 7, 7 with node 5 gone, only node 7 is selected.
        if (!n || !n->HostInScene() || std::find(selection_.begin(), selection_.end(), n) != selection_.end()) continue;
        selection_.push_back(n);
        n->HostSetSelected(true);
    }
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

// With clearSel set the node replaces the selection, so a null node then just empties it. The
// record and the broadcast are made even if the selection ends up the same.
void HostCore::SelectNode(INode* node, int clearSel) {
    HoldSelection();
    if (clearSel) {
        for (INode* n : selection_) n->HostSetSelected(false);
        selection_.clear();
    }
    if (node && node->HostInScene() && std::find(selection_.begin(), selection_.end(), node) == selection_.end()) {
        selection_.push_back(node);
        node->HostSetSelected(true);
    }
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void HostCore::DeSelectNode(INode* node) {
    // Tested before HoldSelection, so that a node that is not selected leaves no record in the
    // hold.
    if (std::find(selection_.begin(), selection_.end(), node) == selection_.end()) return;
    HoldSelection();
    Unselect(node);
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

// The whole table makes one record and one broadcast, however many nodes it has. Selecting adds to
// the present selection and does not clear it.
void HostCore::SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL) {
    HoldSelection();
    for (INode* n : nodes) {
        if (!n) continue;
        auto it = std::find(selection_.begin(), selection_.end(), n);
        if (sel && it == selection_.end() && n->HostInScene()) {
            selection_.push_back(n);
            n->HostSetSelected(true);
        } else if (!sel && it != selection_.end()) {
            selection_.erase(it);
            n->HostSetSelected(false);
        }
    }
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void HostCore::ClearNodeSelection(BOOL) {
    HoldSelection();
    for (INode* n : selection_) n->HostSetSelected(false);
    selection_.clear();
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

INode* HostCore::GetINodeByHandle(ULONG handle) {
    // Node handles are numbered from 1, so 0 stands for no node.
    if (handle == 0) return nullptr;
    if (root_ && root_->GetHandle() == handle) return root_;
    for (INode* n : nodes_)
        if (n->GetHandle() == handle) return n;
    return nullptr;
}

INode* HostCore::GetINodeByName(const MCHAR* name) {
    if (!name) return nullptr;
    // Names need not be unique: the node that entered the scene first wins.
    for (INode* n : nodes_)
        if (MSTR(n->GetName()) == name) return n;
    return nullptr;
}

void HostCore::AddNodeToScene(INode* node, BOOL notify) {
    if (!node || node->HostInScene() || node == root_) return;
    // The flag is set before the broadcast, so a callback already sees the node as part of the
    // scene, and adding it again from there does nothing.
    node->HostSetInScene(true);
    nodes_.push_back(node);
    // A node that still has a parent keeps it, so one put back by undo returns to its old place in
    // the tree.
    if (!node->GetParentNode()) root_->AttachChild(node);
    if (notify) BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
}

// Takes the node out without freeing it or recording anything; the caller decides who owns it
// next. The node's destructor calls this too, so no pointer to the node may be left behind here.
void HostCore::RemoveNodeFromScene(INode* node) {
    if (!node || !node->HostInScene()) return;
    // A node leaving the scene leaves the selection unrecorded: undo puts
    // the node back through its own record.
    if (Unselect(node)) BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
    // The pick state holds plain pointers, which would outlive the node if they were not dropped
    // now.
    if (underMouse_ == node) underMouse_ = nullptr;
    if (view_.GetClosestHit() == node) view_.ClearHitList();
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());
    node->HostSetInScene(false);
}

INode* HostCore::CreateObjectNode(Object* obj, const MCHAR* name) {
    INode* node = new INode;
    if (obj) node->SetObjectRef(obj);
    MSTR nm;
    if (name) nm = name;
    else if (obj) obj->InitNodeName(nm);
    node->SetName(nm.data());
    // Recorded before the node is added, so records that callbacks of the broadcast put into the
    // same hold come later and are undone first.
    if (theHold.Holding()) theHold.Put(new NodeSceneRestore(node, true));
    AddNodeToScene(node, TRUE);
    return node;
}

void HostCore::DeleteNode(INode* node, BOOL redraw, BOOL) {
    INodeTab list;
    list.AppendCopy(node);
    DeleteNodes(list);
    if (redraw) RedrawViews(GetTime());
}

void HostCore::DeleteNodes(const INodeTab& nodesIn) {
    INodeTab nodes;
    for (INode* n : nodesIn) {
        // The filter drops nulls, the root, nodes outside the scene and repeats: a table of A,
        // null, A, root is handled as just A.
        if (!n || n == root_ || !n->HostInScene()) continue;
        bool dup = false;
        for (INode* m : nodes) dup = dup || m == n;
        if (!dup) nodes.AppendCopy(n);
    }
    if (nodes.Count() == 0) return;

    // A callback may delete nodes itself: each step goes only to the nodes
    // that are still alive and in the scene.
    std::vector<AnimHandle> handles;
    for (INode* n : nodes) handles.push_back(Animatable::GetHandleByAnim(n));
    auto live = [&](int i) {
        INode* n = nodes[i];
        // The handle comes first: if the node was freed, the test stops before n is followed.
        return Animatable::GetAnimByHandle(handles[(size_t)i]) == n && n->HostInScene();
    };

    BroadcastNotification(NOTIFY_SEL_NODES_PRE_DELETE, &nodes);
    for (int i = 0; i < nodes.Count(); ++i)
        if (live(i)) BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, nodes[i]);
    // Decides who frees the nodes. In a hold their records own them and they live on for undo;
    // otherwise they are freed at the end of this method.
    const bool undoable = theHold.Holding() != 0;
    std::vector<std::pair<INode*, AnimHandle>> gone;
    for (int i = 0; i < nodes.Count(); ++i) {
        if (!live(i)) continue;
        INode* n = nodes[i];
        gone.emplace_back(n, handles[(size_t)i]);
        // Recorded first, so that undo puts the node back after its
        // dependents restored their references to it.
        if (undoable) theHold.Put(new NodeSceneRestore(n, false));
        // Out of the scene first, then its children move to the root, then references to it are
        // dropped. Each AttachChild takes a child off this node, which is what ends the loop.
        RemoveNodeFromScene(n);
        while (n->NumberOfChildren() > 0) root_->AttachChild(n->GetChildNode(0));
        n->DeleteAllRefsToMe();
    }
    BroadcastNotification(NOTIFY_SEL_NODES_POST_DELETE, &nodes);
    // Freed only after the last broadcast, whose table still points to them. A callback may have
    // freed a node or put it back into the scene, so both are checked again.
    if (!undoable)
        for (auto& [n, h] : gone)
            if (Animatable::GetAnimByHandle(h) == n && !n->HostInScene()) n->DeleteMe();
}

BOOL HostCore::Undo() {
    // The same conditions as in Hold::Undo, tested here first so that a refused undo sends no
    // broadcasts.
    if (theHold.NumUndoSteps() == 0 || theHold.GetBeginDepth() + theHold.GetSuperBeginDepth() > 0) return FALSE;
    BroadcastNotification(NOTIFY_SCENE_PRE_UNDO);
    BOOL ok = theHold.Undo();
    BroadcastNotification(NOTIFY_SCENE_POST_UNDO);
    return ok;
}

BOOL HostCore::Redo() {
    if (theHold.NumRedoSteps() == 0 || theHold.GetBeginDepth() + theHold.GetSuperBeginDepth() > 0) return FALSE;
    BroadcastNotification(NOTIFY_SCENE_PRE_REDO);
    BOOL ok = theHold.Redo();
    BroadcastNotification(NOTIFY_SCENE_POST_REDO);
    return ok;
}

void HostCore::ResetScene() {
    // Done first, so that the mode's ExitMode still finds the scene in place.
    ClearPickMode();
    taskMode_ = TASK_MODE_MODIFY;
    // Discarding the steps frees the nodes that only records still own; those in the scene are
    // left to the loop below.
    theHold.Reset();
    // With the selection already empty, RemoveNodeFromScene does not broadcast a selection change
    // for each node.
    for (INode* n : selection_) n->HostSetSelected(false);
    selection_.clear();
    // Newest first, so that nodes made from others go before them.
    while (!nodes_.empty()) {
        INode* n = nodes_.back();
        RemoveNodeFromScene(n);
        n->DeleteMe();
    }
    // Drops anything that was put on hold while the nodes were being freed.
    theHold.Reset();
    while (!materials_.empty()) {
        MtlBase* m = materials_.back();
        // Taken off the list before it is deleted, so the loop advances whatever DeleteMe does to
        // the list.
        materials_.pop_back();
        if (!m->TestAFlag(A_IS_DELETED)) m->DeleteMe();
    }
    time_ = 0;
    animRange_ = Interval(0, 100 * 160);
    redraws_.clear();
    completeRedraws_ = 0;
    underMouse_ = nullptr;
    view_.ClearHitList();
    view_.HostSetAlive(true);
    hitByNameChoice_.ZeroCount();
    hitByNameTitles_.clear();
    pickEnters_ = pickExits_ = 0;
}

// Draws nothing: the time and flags of the request are added to a list.
void HostCore::RedrawViews(TimeValue t, DWORD vpFlags, ReferenceTarget*) {
    redraws_.push_back(RedrawRecord{t, vpFlags});
}

void HostCore::ForceCompleteRedraw(BOOL) { ++completeRedraws_; }

HWND HostCore::GetMAXHWnd() { return &g_mainWindow; }

void HostCore::SetPickMode(PickModeCallback* pc) {
    if (!pc) return;
    if (pc == pickMode_) {
        // The active mode handed again ends it.
        ClearPickMode();
        return;
    }
    // The old mode's ExitMode runs before the new mode's EnterMode, and pickMode_ is set in
    // between, so EnterMode already finds its own mode active.
    ClearPickMode();
    pickMode_ = pc;
    ++pickEnters_;
    pc->EnterMode(this);
}

void HostCore::ClearPickMode() {
    if (!pickMode_) return;
    PickModeCallback* pc = pickMode_;
    // Cleared before ExitMode is called, so a callback that calls ClearPickMode again returns at
    // once and the mode is left only once.
    pickMode_ = nullptr;
    ++pickExits_;
    pc->ExitMode(this);
}

// The window and the point are not used: the candidate is the node last given to ClickViewport. A
// refused node also clears the previous hit.
INode* HostCore::PickNode(HWND, IPoint2, PickNodeCallback* filt) {
    INode* n = underMouse_;
    if (n && n->HostInScene() && (!filt || filt->Filter(n))) {
        view_.HostSetClosestHit(n);
        return n;
    }
    view_.ClearHitList();
    return nullptr;
}

BOOL HostCore::ClickViewport(INode* n) {
    PickModeCallback* pc = pickMode_;
    if (!pc) return FALSE;
    underMouse_ = n;
    view_.ClearHitList();
    if (!pc->HitTest(this, GetMAXHWnd(), &view_, IPoint2(0, 0), 0)) return FALSE;
    // Pick may itself have ended the mode or started another, so the mode is closed only if it is
    // still the active one. The return value reports the hit, not what Pick answered.
    if (pc->Pick(this, &view_) && pickMode_ == pc) ClearPickMode();
    return TRUE;
}

BOOL HostCore::RightClickViewport() {
    PickModeCallback* pc = pickMode_;
    if (!pc) return FALSE;
    if (pc->RightClick(this, &view_) && pickMode_ == pc) ClearPickMode();
    return TRUE;
}

BOOL HostCore::DoHitByNameDialog(HitByNameDlgCallback* cb) {
    if (!cb) {
        // The host's own select-by-name: selects the chosen nodes.
        if (hitByNameChoice_.Count() == 0) return FALSE;
        SelectNodeTab(hitByNameChoice_, TRUE);
        hitByNameChoice_.ZeroCount();
        return TRUE;
    }
    hitByNameTitles_.push_back(MSTR(cb->dialogTitle()));
    INodeTab chosen;
    // Scene membership is tested first, then visibility, then the callback's own filter. With
    // hidden A, then B and C as the choice, a single-select callback that does not show hidden
    // nodes and has no filter gets only B.
    for (INode* n : hitByNameChoice_) {
        if (!n || !n->HostInScene()) continue;
        if (!cb->showHiddenAndFrozen() && (n->IsHidden() || n->IsFrozen())) continue;
        if (cb->useFilter() && !cb->filter(n)) continue;
        chosen.AppendCopy(n);
        if (cb->singleSelect()) break;
    }
    // The choice serves one dialog, even if nothing passed. It is emptied before proc runs, so a
    // choice made inside proc survives for the next dialog.
    hitByNameChoice_.ZeroCount();
    if (chosen.Count() == 0) return FALSE;
    if (cb->useProc()) cb->proc(chosen);
    else SelectNodeTab(chosen, TRUE);
    return TRUE;
}

// ResetScene deletes whatever is still on this list, so a material freed elsewhere has to be
// unregistered first.
void HostCore::RegisterMaterial(MtlBase* m) {
    if (m) materials_.push_back(m);
}

void HostCore::UnregisterMaterial(MtlBase* m) {
    materials_.erase(std::remove(materials_.begin(), materials_.end(), m), materials_.end());
}

// All these functions return the one HostCore object, each converted to the interface version
// asked for.
Interface* GetCOREInterface() { return &HostCore::Get(); }
Interface7* GetCOREInterface7() { return &HostCore::Get(); }
Interface8* GetCOREInterface8() { return &HostCore::Get(); }
Interface9* GetCOREInterface9() { return &HostCore::Get(); }
Interface10* GetCOREInterface10() { return &HostCore::Get(); }
Interface11* GetCOREInterface11() { return &HostCore::Get(); }
Interface12* GetCOREInterface12() { return &HostCore::Get(); }
Interface13* GetCOREInterface13() { return &HostCore::Get(); }
Interface14* GetCOREInterface14() { return &HostCore::Get(); }
Interface15* GetCOREInterface15() { return &HostCore::Get(); }
Interface16* GetCOREInterface16() { return &HostCore::Get(); }
Interface17* GetCOREInterface17() { return &HostCore::Get(); }
