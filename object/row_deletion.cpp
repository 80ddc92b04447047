// Row upkeep: deleting one row with its entry of every per-row table, and
// resetting a row's size to its source.
#include "build/mesh_helpers.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

void QuarnelMoldingObject::DeleteRow(int row) {
    // Inside a hold the object already has open (the removal of a source
    // from the list), the row goes into that hold: a super hold would close
    // it first and split one edit into two undo steps, the first of which
    // leaves the tables one entry longer than the list.
    const int depthBefore = HoldDepth;
    HoldBegin(HoldDepth == 0);
    theHold.Suspend();
    IParamBlock2* pb = ParamBlock;
    const int nodes = pb ? pb->Count(pb_NodeList) : 0;
    if (row >= 0 && row < RowTable.Count()) {
        // The rows this one is placed by lose what it placed on them.
        int target = FindLinkedRow(row);
        for (int step = 0; target >= 0 && target < RowTable.Count() && step < nodes; ++step) {
            RowsDirty = 1;
            RowTable[target].Dirty = 1;
            target = FindLinkedRow(target);
        }
        RowTable[row].Node = nullptr;
        RowTable[row].Release();
        RowTable.Delete(row, 1);
    }
    if (SelectedRow >= nodes) --SelectedRow;
    theHold.Resume();

    if (pb && row >= 0) {
        ForEachRowTable([&](ParamID tab) {
            if (pb->Count(tab) > row) pb->Delete(tab, row, 1);
        });
    }

    // The viewport mesh from the remaining rows' results; no row is rebuilt.
    ClearMesh(&ViewportMesh);
    Matrix3 identity(TRUE);
    bool first = true;
    for (int i = 0; i < RowTable.Count(); ++i) {
        Mesh* result = RowTable[i].ResultMesh;
        if (!result) continue;
        if (first) ViewportMesh = *result;
        else AttachMeshWithTM(&ViewportMesh, result, &identity);
        first = false;
    }

    ReselectDisplayNode();

    ViewportMesh.InvalidateGeomCache();
    // The hold opened above is always closed, also when recording was
    // suspended by the caller, so no hold stays open behind the object.
    if (HoldDepth > depthBefore && !HoldSuppressed) HoldAccept(GetString(17));

    NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime(), REDRAW_NORMAL);
}

void QuarnelMoldingObject::ReselectDisplayNode() {
    theHold.Suspend();
    if (LastNode && LastNode->Selected()) {
        Interface* ip = GetCOREInterface();
        ip->DeSelectNode(LastNode);
        ip->SelectNode(LastNode, 0);
    }
    theHold.Resume();
}

void QuarnelMoldingObject::ResetRowSize(int row, TimeValue t) {
    IParamBlock2* pb = ParamBlock;
    if (!pb || row < 0 || row >= RowTable.Count()) return;
    pb->SetValue(QN_ROW_TAB(pb_LockSize), t, 0, row);
    if (row == SelectedRow) pb->SetValue(pb_LockSize, t, 0, 0);

    UpdateObjectSize(row, t);
    const Point3 m = RowTable[row].MeasuredSize;
    RowTable[row].LockedSize = m;
    pb->SetValue(pb_LockedSizes, t, m, row);

    const ParamID sizes[3] = {QN_ROW_TAB(pb_Length), QN_ROW_TAB(pb_Width), QN_ROW_TAB(pb_Height)};
    for (ParamID id : sizes) pb->Reset(id, row);
    for (int a = 0; a < 3; ++a) pb->SetValue(sizes[a], t, m[a], row);
    if (row == SelectedRow) {
        pb->SetValue(pb_Length, t, m.x, 0);
        pb->SetValue(pb_Width, t, m.y, 0);
        pb->SetValue(pb_Height, t, m.z, 0);
    }
}
