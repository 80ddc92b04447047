// Stand-ins for the source collection, the combined material and the build
// pipeline, defined weak so that the real definitions replace them as they
// come. A collected row takes its "NodeList" node, watches it and keeps a
// copy of its mesh as the active mesh; a fetched mesh is a copy of the
// node's mesh; nothing is built or remapped.
#include "inode.h"
#include "mesh.h"
#include "object/node_validity.h"
#include "object/notify_mgr.h"
#include "object.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "triobj.h"

namespace {

Point3 BoxSize(Mesh& m) {
    const Box3 b = m.getBoundingBox();
    return b.pmax - b.pmin;
}

}  // namespace

__attribute__((weak)) void QuarnelMoldingObject::CollectSourceRow(int row, TimeValue t, bool, bool fullQuality) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count()) return;
    QN_ObjROW& r = RowTable[row];
    r.Node = ParamBlock->GetINode(pb_NodeList, t, row);
    if (!inode_is_valid(r.Node)) {
        r.Node = nullptr;
        return;
    }
    theHold.Suspend();
    r.Watcher->SetCallback(WatchedRefNotifyProc, this);
    r.Watcher->ReleaseTarget();
    r.Watcher->SetTarget(r.Node);
    theHold.Resume();
    int needDelete = 0;
    Mesh* mesh = GetNodeMesh(r.Node, t, needDelete, Settings, fullQuality, nullptr, nullptr);
    r.ActiveMesh = nullptr;
    delete r.FullMesh;
    r.FullMesh = nullptr;
    if (!mesh) {
        r.MeasuredSize = Point3(50, 50, 50);
        r.SourceChanged = 1;
        return;
    }
    r.FullMesh = new Mesh(*mesh);
    if (needDelete) delete mesh;
    r.MeasuredSize = BoxSize(*r.FullMesh);
    r.ActiveMesh = r.FullMesh;
    r.SourceChanged = 0;
}

__attribute__((weak)) void QuarnelMoldingObject::BuildMultiMaterial() {}

__attribute__((weak)) void RemapRowMaterialIDs(Tab<QN_ObjROW>&, bool, int) {}

__attribute__((weak)) bool QuarnelMoldingObject::BuildMesh(TimeValue, int, bool) { return false; }

__attribute__((weak)) int QuarnelMoldingObject::FindLinkedRow(int row) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count() || !IsLinkedRow(row)) return -1;
    INode* link = ParamBlock->GetINode(pb_DistributionGeometry, 0, row);
    if (!link) return -1;
    for (int r = RowTable.Count() - 1; r >= 0; --r)
        if (r != row && RowTable[r].Node == link && ParamBlock->GetInt(pb_Distribution, 0, r) != 0) return r;
    return -1;
}

__attribute__((weak)) void QuarnelMoldingObject::UpdateObjectSize(int row, TimeValue t, bool) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count()) return;
    int needDelete = 0;
    Mesh* mesh = GetNodeMesh(RowTable[row].Node, t, needDelete, Settings, false, nullptr, nullptr);
    if (!mesh) return;
    RowTable[row].MeasuredSize = BoxSize(*mesh);
    ParamBlock->SetValue(pb_MeasuredSizes, t, RowTable[row].MeasuredSize, row);
    if (needDelete) delete mesh;
}

__attribute__((weak)) float QuarnelMoldingObject::MeasureRowGeometry(int, bool) { return -1.0f; }

__attribute__((weak)) Mesh* GetNodeMesh(INode* node, TimeValue t, int& needDelete, QN_RowSettings, bool, Point3*,
                                        Mesh* given) {
    needDelete = 0;
    if (given) return given;
    if (!node) return nullptr;
    Object* obj = node->EvalWorldState(t, TRUE).obj;
    if (!obj || !obj->CanConvertToType(triObjectClassID)) return nullptr;
    TriObject* tri = static_cast<TriObject*>(obj->ConvertToType(t, triObjectClassID));
    if (!tri) return nullptr;
    Mesh* copy = new Mesh(tri->GetMesh());
    if (tri != obj) tri->DeleteThis();
    needDelete = 1;
    return copy;
}

__attribute__((weak)) void SelectRowActiveMesh(Tab<QN_ObjROW>& rows, int row, QN_RowSettings, bool) {
    if (row >= 0 && row < rows.Count()) rows[row].ActiveMesh = rows[row].FullMesh;
}
