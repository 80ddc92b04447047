// The render mesh the renderer asks for, and conversion to an editable mesh
// or poly object.
#include "maxapi.h"
#include "object/quarnel_molding_object.h"
#include "polyobj.h"
#include "triobj.h"

namespace {
bool ConvertsItself(const Class_ID& id) {
    return id == defObjectClassID || id == triObjectClassID || id == mapObjectClassID || id == polyObjectClassID;
}
}  // namespace

Mesh* QuarnelMoldingObject::GetRenderMesh(TimeValue t, INode* inode, View& view, BOOL& needDelete) {
    // The mesh is the object's own whatever happens: callers never free it.
    needDelete = FALSE;
    if (Suspended) return &RenderMesh;
    const bool fullQuality = view.projType >= 0;
    Validity = Interval(t, t);
    UpdateRequested = 1;
    OwnNode = inode;

    CheckTimeChanges(t, &RenderCheckTime, fullQuality, FullQualityFresh != 0);
    EvaluateParameters(t, 0);
    BuildMesh(t, -1, fullQuality);
    Validity = Interval(t, t);

    // A full-quality request copies when a row was rebuilt, and also when
    // the render mesh holds viewport geometry from a request of another
    // object (negative projection type): the renderer must never get it.
    if (FullQualityFresh || !fullQuality || !RenderMeshFullQuality) {
        RenderMesh = fullQuality ? FullQualityMesh : ViewportMesh;
        RenderMeshFullQuality = fullQuality ? 1 : 0;
        if (RenderMesh.getNumVerts() == 0 && !Suspended) {
            // One complete rebuild from scratch; there is no third attempt.
            CheckTimeChanges(t, &RenderCheckTime, true, true);
            EvaluateParameters(t, 0);
            BuildMesh(t, -1, fullQuality);
            RenderMesh = fullQuality ? FullQualityMesh : ViewportMesh;
        }
    }
    if (fullQuality) FullQualityFresh = 0;
    return &RenderMesh;
}

Object* QuarnelMoldingObject::ConvertToType(TimeValue t, Class_ID obtype) {
    if (!ConvertsItself(obtype)) return Object::ConvertToType(t, obtype);
    if (!OwnNode) {
        ULONG handle = 0;
        NotifyDependents(FOREVER, (PartID)&handle, REFMSG_GET_NODE_HANDLE, NOTIFY_ALL, TRUE);
        INode* node = GetCOREInterface()->GetINodeByHandle(handle);
        OwnNode = node;
        LastNode = node;
    }
    // While the combined material is being built the current result is
    // converted as it is.
    if (!MaterialGuard) {
        EvaluateParameters(t, 0);
        CheckTimeChanges(t, &RenderCheckTime, true, !LastBuildFullQuality);
        if (!LastBuildFullQuality) {
            UpdateRequested = 1;
            RowsDirty = 1;
        }
        BuildMesh(t, -1, true);
        if (ViewportMesh.getNumVerts() == 0 && FullQualityMesh.getNumVerts() > 0) ViewportMesh = FullQualityMesh;
        UpdateRequested = 0;
        RowsDirty = 0;
        FullRebuildRequested = 0;
    }
    if (obtype == polyObjectClassID) {
        PolyObject* poly = new PolyObject;
        poly->mm.SetFromTri(FullQualityMesh);
        poly->mm.FillInMesh();
        return poly;
    }
    TriObject* tri = CreateNewTriObject();
    tri->mesh = FullQualityMesh;
    return tri;
}

int QuarnelMoldingObject::CanConvertToType(Class_ID obtype) {
    return ConvertsItself(obtype) && AcceptsEdits ? TRUE : FALSE;
}

void QuarnelMoldingObject::GetCollapseTypes(Tab<Class_ID>& clist, Tab<MSTR*>& nlist) {
    Object::GetCollapseTypes(clist, nlist);
}
