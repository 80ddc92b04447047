// Node admission of the molding object's pick buttons and scripts. The cheap
// tests that need no evaluation come first, so that a node depending on the
// object (its own node above all) is refused before anything evaluates it:
// evaluating the object's own node from inside one of its edits would build
// the object again. An empty candidate is refused: there is nothing to add.
#include "object/molding_object_validator.h"

#include "animtbl.h"
#include "inode.h"
#include "object/invalid_ptr.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "splshape.h"

namespace {

bool IsListed(IParamBlock2* pb, INode* node, int keepEntry) {
    if (!pb) return false;
    const int n = pb->Count(pb_NodeList);
    for (int i = 0; i < n; ++i)
        if (i != keepEntry && pb->GetINode(pb_NodeList, 0, i) == node) return true;
    return false;
}

// The host's dependency test: every dependent the object's notification
// reaches gets the flag.
bool DependsOnObject(QuarnelMoldingObject* obj, INode* node) {
    node->ClearAFlag(A_DEPENDENCY_TEST);
    obj->NotifyDependents(FOREVER, 0, REFMSG_TEST_DEPENDENCY, NOTIFY_ALL, TRUE);
    return node->TestAFlag(A_DEPENDENCY_TEST) != 0;
}

// A spline shape, or an object that converts to one: what the path can be.
bool IsShapeLike(Object* o) { return o->IsSubClassOf(splineShapeClassID) || o->CanConvertToType(splineShapeClassID); }

// The kind is judged on the node's world state at time 0, hidden nodes
// included, as the pick buttons judge it: the path is shape-like; a source
// is a geometric object that is not shape-like and reports its polygon count.
bool HasKind(INode* node, QN_NodeRole role) {
    if (role == QN_NodeRole::Any) return true;
    try {
        Object* o = node->EvalWorldState(0, TRUE).obj;
        if (IsInvalidPtr(o)) return false;
        if (role == QN_NodeRole::Path) return IsShapeLike(o);
        int faces = 0, verts = 0;
        return o->SuperClassID() == GEOMOBJECT_CLASS_ID && !IsShapeLike(o) && o->PolygonCount(0, faces, verts);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool QuarnelMoldingObjectValidatorClass::Admits(INode* node, QN_NodeRole role, int keepEntry) {
    if (!Object || IsInvalidPtr(node)) return false;
    return !IsListed(Object->ParamBlock, node, keepEntry) && AdmitsUnlisted(node, role);
}

bool QuarnelMoldingObjectValidatorClass::Admits(INode* node, QN_NodeRole role,
                                                const std::unordered_set<INode*>& listed) {
    if (!Object || IsInvalidPtr(node)) return false;
    return !listed.contains(node) && AdmitsUnlisted(node, role);
}

bool QuarnelMoldingObjectValidatorClass::AdmitsUnlisted(INode* node, QN_NodeRole role) {
    return !DependsOnObject(Object, node) && HasKind(node, role);
}

BOOL QuarnelMoldingObjectValidatorClass::Validate(PB2Value& v) {
    return Admits(dynamic_cast<INode*>(v.r), QN_NodeRole::Any) ? TRUE : FALSE;
}
