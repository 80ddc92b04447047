// The object's bounding boxes: the viewport mesh, else the full-quality mesh,
// else the path node, else the icon.
#include "maxapi.h"
#include "object/node_validity.h"
#include "object/object_icon.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

namespace {
float IconSize(const QuarnelMoldingObject& o) { return o.ShowIcon ? o.DummySize : 0.0f; }

// The world box of a node's evaluated object at t.
Box3 NodeWorldBox(TimeValue t, INode* node, ViewExp* vpt) {
    Box3 box;
    if (!inode_is_valid(node)) return box;
    Object* obj = node->EvalWorldState(t).obj;
    if (obj) obj->GetWorldBoundBox(t, node, vpt, box);
    return box;
}
}  // namespace

void QuarnelMoldingObject::ComputeLocalBox(TimeValue t, ViewExp* vpt, Box3& box) {
    if (ViewportMesh.getNumVerts() > 0) {
        box = ViewportMesh.getBoundingBox();
        return;
    }
    if (FullQualityMesh.getNumVerts() > 0) {
        box = FullQualityMesh.getBoundingBox();
        return;
    }
    if (!PathNode && ParamBlock) PathNode = ParamBlock->GetINode(pb_Surface, t);
    Box3 path = NodeWorldBox(t, PathNode, vpt);
    if (!path.IsEmpty()) {
        // The path node's box is a world box: brought into the object's
        // space, so that the world box (local box x object transform) is the
        // path's box wherever the node stands.
        box = OwnNode ? path * Inverse(OwnNode->GetObjectTM(t)) : path;
        return;
    }
    box = GetIconBox(IconSize(*this));
}

void QuarnelMoldingObject::GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    OwnNode = inode;
    ComputeLocalBox(t, vpt, box);
}

void QuarnelMoldingObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    OwnNode = inode;
    if (!vpt || !vpt->IsAlive() || !inode) {
        box.Init();
        return;
    }
    Box3 local;
    ComputeLocalBox(t, vpt, local);
    box = local * inode->GetObjectTM(t);
}

void QuarnelMoldingObject::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
    if (ViewportMesh.getNumVerts() > 0) box = ViewportMesh.getBoundingBox(tm);
    else if (FullQualityMesh.getNumVerts() > 0) box = FullQualityMesh.getBoundingBox(tm);
    else box.Init();
    if (box.IsEmpty()) {
        box = GetIconBox(IconSize(*this));
        if (tm) box = box * *tm;
    }
}
