/*
 * Compares path shapes and meshes by cheap tests, stopping at the first difference: counts first,
 * then positions within a small tolerance. IsShapeChanged hands each pair of splines to
 * IsSplineChanged, so the selection rule there also limits what it can report.
 */
#include "object/change_tests.h"

#include "inode.h"
#include "maxapi.h"
#include "mesh.h"
#include "object.h"
#include "object/invalid_ptr.h"
#include "splshape.h"

namespace {

constexpr float kPointTolerance = 1e-6f;

bool OneNodeSelected() { return GetCOREInterface()->GetSelNodeCount() == 1; }

BezierShape* BezierOf(ShapeObject* s) {
    // Null for a null shape and for one that is not a SplineShape.
    auto* spline = dynamic_cast<SplineShape*>(s);
    return spline ? &spline->shape : nullptr;
}

}  // namespace

bool IsSplineChanged(Spline3D* a, Spline3D* b) {
    if (!OneNodeSelected()) return false;
    if (!a || !b) return a != b;
    if (a->Verts() != b->Verts() || a->Segments() != b->Segments()) return true;
    for (int i = 0; i < a->Verts(); ++i)
        if (!a->GetVert(i).Equals(b->GetVert(i), kPointTolerance)) return true;
    return false;
}

bool IsShapeChanged(ShapeObject* oldShape, ShapeObject* newShape, TimeValue t, TimeValue recorded) {
    // Tested first, so an unusable old shape answers unchanged even when the new one is unusable
    // too.
    if (IsInvalidPtr(oldShape)) return false;
    if (IsInvalidPtr(newShape)) return true;
    if (oldShape->NumberOfCurves(t) != newShape->NumberOfCurves(recorded)) return true;
    BezierShape* a = BezierOf(oldShape);
    BezierShape* b = BezierOf(newShape);
    // Two shapes without a Bezier form count as unchanged; just one without it is a change.
    if (!a || !b) return a != b;
    if (a->splineCount != b->splineCount) return true;
    // Unless exactly one node is selected, this loop finds nothing and only the counts above can
    // report a change.
    for (int i = 0; i < b->splineCount; ++i)
        if (IsSplineChanged(b->GetSpline(i), a->GetSpline(i))) return true;
    return false;
}

bool IsMeshChanged(Mesh* a, Mesh* b) {
    if (GetCOREInterface()->GetSelNodeCount() >= 2) return false;
    // Two null meshes count as changed, unlike two null splines.
    if (!a || !b) return true;
    if (a->getNumFaces() != b->getNumFaces() || a->getNumVerts() != b->getNumVerts() ||
        a->getNumTVerts() != b->getNumTVerts())
        return true;
    const Box3 ba = a->getBoundingBox();
    const Box3 bb = b->getBoundingBox();
    return !ba.pmin.Equals(bb.pmin, kPointTolerance) || !ba.pmax.Equals(bb.pmax, kPointTolerance);
}

void GetNodeBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box, bool world) {
    // Emptied first, so an invalid node or a missing object leaves an empty box.
    box.Init();
    if (IsInvalidPtr(node)) return;
    try {
        Object* obj = node->EvalWorldState(0, TRUE).obj;
        if (!obj) return;
        if (world) obj->GetWorldBoundBox(t, node, view, box);
        else obj->GetLocalBoundBox(t, node, view, box);
    } catch (...) {
    }
}
