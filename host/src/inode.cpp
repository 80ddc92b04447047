// INode: a scene node.
#include "inode.h"
#include <algorithm>
#include <atomic>
#include "host_core.h"
#include "imtl.h"
#include "notify.h"

namespace {
// Implements a scene node that links to a parent and children, refers to one object and one
// material, and caches the evaluated state of the object. Setters for name, transforms and wire
// colour store the value and then notify the node's dependents. Messages from the object come back
// through NotifyRefChanged, which drops the cached state so that the next EvalWorldState builds it
// again. Tree links are plain pointers without ownership, while HostCore decides whether the node
// is in the scene.
std::atomic<ULONG> g_nextNodeHandle{1};
}

// The atomic increment gives each node its own handle even when threads create nodes at once.
INode::INode() : handle_(g_nextNodeHandle++) {}

INode::~INode() {
    // A node freed while in the scene (DeleteMe called on it directly) leaves it.
    if (inScene_) HostCore::Get().RemoveNodeFromScene(this);
    // Both directions are unlinked, so no relative keeps a pointer to this node. The children are
    // not freed; they are left without a parent.
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    for (INode* ch : children_) ch->parent_ = nullptr;
}

const MCHAR* INode::GetName() { return name_.data(); }

void INode::SetName(const MCHAR* s) {
    name_ = s;
    NotifyDependents(FOREVER, 0, REFMSG_NODE_NAMECHANGE);
}

void INode::GetClassName(MSTR& s, bool) const { s = L"Node"; }

INode* INode::GetChildNode(int i) {
    return i >= 0 && i < (int)children_.size() ? children_[(size_t)i] : nullptr;
}

void INode::AttachChild(INode* node, int) {
    if (!node || node == this) return;
    // A node cannot become a child of its own descendant.
    for (INode* p = this; p; p = p->parent_)
        if (p == node) return;
    // Leaves the old parent first, so a node is in one child list at a time. Attaching it again to
    // the same parent moves it to the end.
    if (node->parent_) {
        auto& c = node->parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), node), c.end());
    }
    node->parent_ = this;
    children_.push_back(node);
}

// Leaves the node without a parent, not under the root, and does not take it out of the scene.
void INode::Detach(TimeValue, int) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
}

void INode::SetObjectRef(Object* o) { ReplaceReference(OBJ_REF, o); }

const ObjectState& INode::EvalWorldState(TimeValue time, BOOL) {
    if (!obj_) {
        os_ = ObjectState();
        osCached_ = false;
        return os_;
    }
    // With a state valid from 0 to 100, a call at 80 returns the cache and one at 120 evaluates
    // again. The returned reference is to os_, which the next evaluation overwrites.
    if (osCached_ && osValid_.InInterval(time)) return os_;
    // Read before the flag is set, so the first evaluation of an object is not announced as a
    // rebuild.
    const bool wasEvaluated = osEverEvaluated_;
    os_ = obj_->Eval(time);
    osValid_ = os_.obValid(time);
    osCached_ = true;
    osEverEvaluated_ = true;
    // Watchers of the node re-read its geometry when the state is rebuilt.
    if (wasEvaluated && HasDependents()) NotifyDependents(FOREVER, PART_GEOM | PART_TOPO, REFMSG_NODE_WSCACHE_UPDATED);
    return os_;
}

void INode::InvalidateWS() { osCached_ = false; }

Matrix3 INode::GetNodeTM(TimeValue, Interval* valid) {
    // The transform does not vary with time, so the caller's interval is left as it was.
    if (valid) *valid &= FOREVER;
    return nodeTM_;
}

void INode::SetNodeTM(TimeValue, Matrix3& tm) {
    nodeTM_ = tm;
    NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

// The offset applies first, in object space, and then the node's transform.
Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid) { return objOffset_ * GetNodeTM(t, valid); }

Matrix3 INode::GetObjTMBeforeWSM(TimeValue t, Interval* valid) { return GetObjectTM(t, valid); }

Matrix3 INode::GetObjTMAfterWSM(TimeValue t, Interval* valid) { return GetObjectTM(t, valid); }

void INode::SetObjOffsetPos(Point3 p) {
    objOffset_.SetTrans(p);
    NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::SetObjOffsetTM(const Matrix3& m) {
    objOffset_ = m;
    NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::SetWireColor(DWORD newcol) {
    wireColor_ = newcol;
    NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE);
}

void INode::Freeze(BOOL onOff) { frozen_ = onOff != 0; }

int INode::IsHidden(DWORD, BOOL) const { return hidden_ ? 1 : 0; }

void INode::Hide(BOOL onOff) { hidden_ = onOff != 0; }

void INode::SetMtl(Mtl* matl) {
    // Setting the same material again leaves the reference alone but still broadcasts.
    if (matl != mtl_) ReplaceReference(MTL_REF, matl);
    BroadcastNotification(NOTIFY_NODE_POST_MTL, this);
}

RefTargetHandle INode::GetReference(int i) {
    if (i == OBJ_REF) return obj_;
    if (i == MTL_REF) return mtl_;
    return nullptr;
}

// The object slot keeps only an object, the material slot only a material.
void INode::SetReference(int i, RefTargetHandle rtarg) {
    if (i == OBJ_REF) {
        Object* obj = dynamic_cast<Object*>(rtarg);
        // An object of the wrong type leaves the slot as it was; null empties it.
        if (rtarg && !obj) return;
        obj_ = obj;
        InvalidateWS();
        osEverEvaluated_ = false;
    } else if (i == MTL_REF) {
        Mtl* mtl = dynamic_cast<Mtl*>(rtarg);
        if (rtarg && !mtl) return;
        mtl_ = mtl;
    }
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message, BOOL) {
    switch (message) {
    case REFMSG_GET_NODE_HANDLE:
        // For this message partID carries the address of a ULONG that receives the handle, and
        // REF_STOP ends the search at this node.
        if (partID) *reinterpret_cast<ULONG*>(partID) = handle_;
        return REF_STOP;
    case REFMSG_CHANGE:
    case REFMSG_TARGET_DELETED:
        // Only the object affects the cached state, so a change of the material keeps it.
        if (hTarget == obj_) InvalidateWS();
        return REF_SUCCEED;
    default:
        return REF_SUCCEED;
    }
}

Animatable* INode::SubAnim(int i) {
    if (i == 0) return obj_;
    if (i == 1) return mtl_;
    return nullptr;
}

MSTR INode::SubAnimName(int i, bool) {
    if (i == 0) return MSTR(L"Object");
    if (i == 1) return MSTR(L"Material");
    return MSTR();
}
