// The reference graph: slots of makers, dependents of targets, messages.
#include "ref.h"
#include <algorithm>
#include <unordered_set>
#include "hold.h"

namespace {

// Keeps an orphaned target alive while the change that orphaned it can be
// undone; frees it when the step is discarded and it is still unreferenced.
class DeferredDeleteRestore : public RestoreObj {
public:
    explicit DeferredDeleteRestore(ReferenceTarget* t) : target_(t), handle_(Animatable::GetHandleByAnim(t)) {}
    ~DeferredDeleteRestore() override {
        // The target may have been freed by someone else meanwhile: look it up by handle.
        if (Animatable::GetAnimByHandle(handle_) != target_) return;
        if (!target_->HasDependents() && !target_->TestAFlag(A_IS_DELETED)) target_->DeleteMe();
    }
    void Restore(int) override {}
    void Redo() override {}
    MSTR Description() override { return MSTR(L"Deferred delete"); }

private:
    ReferenceTarget* target_;
    AnimHandle handle_;
};

void eraseOne(std::vector<ReferenceTarget*>& v, ReferenceTarget* t) {
    auto it = std::find(v.begin(), v.end(), t);
    if (it != v.end()) v.erase(it);
}

}  // namespace

// ---------------------------------------------------------------- maker

ReferenceMaker::ReferenceMaker() = default;

ReferenceMaker::~ReferenceMaker() {
    // Unregister from every target still referenced (a maker freed without
    // DeleteMe); the targets are not deleted here.
    std::vector<ReferenceTarget*> ts;
    ts.swap(targets_);
    for (ReferenceTarget* t : ts) t->removeDependent(this);
}

RefResult ReferenceMaker::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
    return REF_SUCCEED;
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld) {
    if (which < 0 || which >= NumRefs()) return REF_FAIL;
    RefTargetHandle old = GetReference(which);
    if (old == newtarg) return REF_SUCCEED;
    if (newtarg) {
        if (static_cast<ReferenceMaker*>(newtarg) == this) return REF_FAIL;
        // The new reference must not close a loop: newtarg may not depend on this maker.
        if (IsRefTarget() && static_cast<ReferenceTarget*>(this)->DependsOn(newtarg)) return REF_FAIL;
        newtarg->addDependent(this);
        targets_.push_back(newtarg);
    }
    SetReference(which, newtarg);
    if (GetReference(which) != newtarg) {
        // The maker refused the target (a target of a kind the slot does not
        // hold): the slot keeps its old target and nothing changes.
        if (newtarg) {
            newtarg->removeDependent(this);
            eraseOne(targets_, newtarg);
        }
        if (GetReference(which) != old) SetReference(which, old);
        return REF_FAIL;
    }
    if (newtarg) newtarg->RefAdded(this);
    if (old) {
        old->removeDependent(this);
        eraseOne(targets_, old);
        if (delOld) old->AutoDelete();
    }
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteReference(int which) {
    if (which < 0 || which >= NumRefs()) return REF_FAIL;
    if (!GetReference(which)) return REF_SUCCEED;
    return ReplaceReference(which, nullptr, TRUE);
}

RefResult ReferenceMaker::DeleteAllRefsFromMe() {
    for (int i = 0, n = NumRefs(); i < n; ++i)
        if (GetReference(i)) DeleteReference(i);
    // Registrations without a slot (a slot overwritten behind the graph's back).
    std::vector<ReferenceTarget*> rest;
    rest.swap(targets_);
    for (ReferenceTarget* t : rest) t->removeDependent(this);
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteAllRefs() { return DeleteAllRefsFromMe(); }

void ReferenceMaker::DeleteMe() {
    if (TestAFlag(A_IS_DELETED)) return;
    SetAFlag(A_IS_DELETED);
    DeleteAllRefs();
    RefDeleted();
    DeleteThis();
}

int ReferenceMaker::FindRef(RefTargetHandle rtarg) {
    for (int i = 0, n = NumRefs(); i < n; ++i)
        if (GetReference(i) == rtarg) return i;
    return -1;
}

IOResult ReferenceMaker::Save(ISave*) { return IO_OK; }
IOResult ReferenceMaker::Load(ILoad*) { return IO_OK; }

// ---------------------------------------------------------------- target

ReferenceTarget::ReferenceTarget() = default;

ReferenceTarget::~ReferenceTarget() {
    std::vector<ReferenceMaker*> ds;
    ds.swap(dependents_);
    for (ReferenceMaker* m : ds) eraseOne(m->targets_, this);
}

void ReferenceTarget::removeDependent(ReferenceMaker* m) {
    auto it = std::find(dependents_.begin(), dependents_.end(), m);
    if (it != dependents_.end()) dependents_.erase(it);
}

std::vector<ReferenceMaker*> ReferenceTarget::GetDependents() const {
    std::vector<ReferenceMaker*> out;
    for (ReferenceMaker* m : dependents_)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

namespace {
RefResult notifyWalk(ReferenceTarget* from, const Interval& changeInt, PartID partID, RefMessage message,
                     SClass_ID sclass, BOOL propagate, RefTargetHandle hTarg,
                     std::unordered_set<ReferenceMaker*>& visited) {
    for (ReferenceMaker* m : from->GetDependents()) {
        // A dependent dropped by an earlier one during this walk gets nothing.
        std::vector<ReferenceMaker*> now = from->GetDependents();
        if (std::find(now.begin(), now.end(), m) == now.end()) continue;
        if (!visited.insert(m).second) continue;
        if (sclass != NOTIFY_ALL && m->SuperClassID() != sclass) continue;
        if (message == REFMSG_TEST_DEPENDENCY) m->SetAFlag(A_DEPENDENCY_TEST);
        PartID p = partID;
        const AnimHandle hm = Animatable::GetHandleByAnim(m);
        RefResult r = m->NotifyRefChanged(changeInt, hTarg ? hTarg : from, p, message, propagate);
        // A maker may delete itself on a message: nothing more goes to it.
        if (Animatable::GetAnimByHandle(hm) != m) continue;
        if (propagate && r != REF_STOP && m->IsRefTarget())
            notifyWalk(static_cast<ReferenceTarget*>(m), changeInt, p, message, sclass, propagate, nullptr, visited);
    }
    return REF_SUCCEED;
}
}  // namespace

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                            SClass_ID sclass, BOOL propagate, RefTargetHandle hTarg) {
    std::unordered_set<ReferenceMaker*> visited;
    return notifyWalk(this, changeInt, partID, message, sclass, propagate, hTarg, visited);
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* dep) {
    if (!dep) return 0;
    for (ReferenceMaker* m : GetDependents()) {
        int r = dep->proc(m);
        if (r == DEP_ENUM_HALT) return 1;
    }
    return 0;
}

BOOL ReferenceTarget::DependsOn(RefMakerHandle maker) {
    if (!maker) return FALSE;
    std::unordered_set<ReferenceTarget*> seen;
    std::vector<ReferenceTarget*> stack{this};
    while (!stack.empty()) {
        ReferenceTarget* t = stack.back();
        stack.pop_back();
        if (!seen.insert(t).second) continue;
        for (ReferenceMaker* m : t->dependents_) {
            if (m == maker) return TRUE;
            if (m->IsRefTarget()) stack.push_back(static_cast<ReferenceTarget*>(m));
        }
    }
    return FALSE;
}

RefResult ReferenceTarget::DeleteAllRefsToMe() {
    for (ReferenceMaker* m : GetDependents()) {
        std::vector<ReferenceMaker*> now = GetDependents();
        if (std::find(now.begin(), now.end(), m) == now.end()) continue;
        PartID p = PART_ALL;
        const AnimHandle hm = Animatable::GetHandleByAnim(m);
        m->NotifyRefChanged(FOREVER, this, p, REFMSG_TARGET_DELETED, TRUE);
        // A maker that deleted itself on the message has unregistered already.
        if (Animatable::GetAnimByHandle(hm) != m) continue;
        for (int i = 0, n = m->NumRefs(); i < n; ++i) {
            if (m->GetReference(i) != this) continue;
            m->SetReference(i, nullptr);
            removeDependent(m);
            eraseOne(m->targets_, this);
        }
        // Registrations without a slot.
        while (std::find(dependents_.begin(), dependents_.end(), m) != dependents_.end()) {
            removeDependent(m);
            eraseOne(m->targets_, this);
        }
    }
    return REF_SUCCEED;
}

RefResult ReferenceTarget::DeleteAllRefs() {
    DeleteAllRefsToMe();
    return DeleteAllRefsFromMe();
}

RefTargetHandle ReferenceTarget::Clone(RemapDir&) { return nullptr; }

void ReferenceTarget::BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}

RefResult ReferenceTarget::AutoDelete() {
    if (HasDependents() || !CanAutoDelete() || TestAFlag(A_IS_DELETED | A_BEING_AUTO_DELETED)) return REF_FAIL;
    if (theHold.Holding()) {
        // The change can be undone: the undo step keeps the target.
        theHold.Put(new DeferredDeleteRestore(this));
        return REF_SUCCEED;
    }
    SetAFlag(A_BEING_AUTO_DELETED);
    DeleteMe();
    return REF_SUCCEED;
}
