// The accessors of the block "params". Every edit of a proxy, of "NodeList",
// of the path or of the material switches passes through here after the
// block has stored it; this is where the object's dirty flags are set for
// those edits. The accessors re-enter the block (their own writes call them
// again); the object's guard flags, not locks, keep the nested calls from
// repeating work:
//   Suspended         TabChanged ignores table changes,
//   ProxyWriteGuard   the proxy and node-list Set ignore the accessor's own writes,
//   UISyncGuard       the proxy Set ignores the rollups' loading of the proxies.
// Each flag an accessor sets is cleared again before it returns.
#include "object/param_accessors.h"

#include "maxapi.h"
#include "build/row_source_meshes.h"
#include "maxscript/maxscript.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "object/row_modes.h"
#include "win_user32.h"

namespace {

QuarnelMoldingObject* AsMoldingObject(ReferenceMaker* owner) { return dynamic_cast<QuarnelMoldingObject*>(owner); }

TimeValue CurrentTime() { return GetCOREInterface()->GetTime(); }

// Focus to the host's main window and a normal redraw, not recorded for undo.
void FocusAndRedraw() {
    theHold.Suspend();
    SetFocus(GetCOREInterface()->GetMAXHWnd());
    GetCOREInterface()->RedrawViews(CurrentTime(), REDRAW_NORMAL);
    theHold.Resume();
}

// The Params rollout shows the selected row's settings again.
void RefreshParamsRollout(QuarnelMoldingObject* obj, TimeValue t) {
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->UpdateRowControls(obj->ParamsWnd, t);
}

bool AutoUpdateOn(IParamBlock2* pb, TimeValue t) { return pb->GetInt(pb_AutoUpdate, t, 0) != 0; }

void MarkAllRowsDirty(QuarnelMoldingObject* obj) {
    obj->RowsDirty = 1;
    for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 1;
}

// Sizes a new row n from its measured source size m: "Distance" is the
// larger of the source length and a hundredth of the total path length.
void SizeNewRow(QuarnelMoldingObject* obj, IParamBlock2* pb, int n, TimeValue t) {
    const Point3 m = obj->RowTable[n].MeasuredSize;
    float d = m.x;
    if (obj->EvalPathShape(t) && obj->PathShapeObject) {
        float s = 0.0f;
        const int curves = obj->PathShapeObject->NumberOfCurves(t);
        for (int c = 0; c < curves; ++c) s += obj->PathShapeObject->LengthOfCurve(t, c);
        if (s / 100.0f > m.x) d = s / 100.0f;
    }
    if (n == obj->SelectedRow) pb->SetValue(pb_Distance, t, d, 0);
    pb->SetValue(QN_ROW_TAB(pb_Distance), t, d, n);
    pb->SetValue(QN_ROW_TAB(pb_Length), t, m.x, n);
    pb->SetValue(QN_ROW_TAB(pb_Width), t, m.y, n);
    pb->SetValue(QN_ROW_TAB(pb_Height), t, m.z, n);
    pb->SetValue(pb_MeasuredSizes, t, m, n);
    pb->SetValue(pb_Filling, t, 1, n);
    pb->SetValue(pb_LockedSizes, t, m, n);
    if (n == obj->SelectedRow) {
        RefreshParamsRollout(obj, t);
        pb->SetValue(pb_Length, t, m.x, 0);
        pb->SetValue(pb_Width, t, m.y, 0);
        pb->SetValue(pb_Height, t, m.z, 0);
    }
}

// Nodes appended to "NodeList": rows for every new entry, every per-row table
// resized to the list (new entries at their declared defaults); the last new
// row is selected. Every new row is collected and sized, also when a script
// appends several nodes in one change.
void AppendRows(QuarnelMoldingObject* obj, IParamBlock2* pb, int first) {
    obj->EndPickOnBuild = 0;
    const int count = pb->Count(pb_NodeList);
    const int n = count - 1;
    if (n < 0) return;
    obj->SyncRowCount(count);
    obj->SelectedRow = n;
    pb->SetValue(pb_SelectedNodeIndex, 0, n, 0);
    ForEachRowTable([&](ParamID tab) { pb->SetCount(tab, count); });
    const TimeValue t = CurrentTime();
    pb->SetValue(pb_LockSize, t, 0, 0);
    if (obj->RowTable.Count() <= n) return;
    if (first < 0 || first > n) first = n;
    for (int row = first; row <= n; ++row) obj->CollectSourceRow(row, t, false, false);
    obj->BuildMultiMaterial();
    for (int row = first; row <= n; ++row) {
        RemapRowMaterialIDs(&obj->RowTable, obj->CombinedMaterialOn != 0, row);
        if (inode_is_valid(obj->RowTable[row].Node)) SizeNewRow(obj, pb, row, t);
    }
}

// Deleting a scene node nulls its "NodeList" entry in place before the host
// reports it here. Only that nulled entry is removed with its row: an entry
// that still holds a node (the index no longer matches) is a live neighbour
// and stays.
void RemoveDeletedReference(QuarnelMoldingObject* obj, IParamBlock2* pb, int i) {
    if (i < 0 || i >= pb->Count(pb_NodeList)) return;
    if (pb->GetINode(pb_NodeList, 0, i) != nullptr) return;
    pb->Delete(pb_NodeList, i, 1);
    obj->DeleteRow(i);
}

}  // namespace

void NodeListPBAccessor::TabChanged(tab_changes changeCode, Tab<PB2Value>*, ReferenceMaker* owner, ParamID id,
                                    int tabIndex, int count) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || obj->Suspended || !obj->AcceptsEdits || id != pb_NodeList || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    const int before = obj->RowTable.Count();

    obj->Suspended = 1;
    pb->EnableNotifications(FALSE);
    switch (changeCode) {
        case tab_append:
            AppendRows(obj, pb, tabIndex);
            break;
        case tab_delete:
            // Several entries deleted in one change (a script) take as many
            // rows, so that the rows and tables stay in step with the list.
            for (int k = 0; k < (count > 0 ? count : 0); ++k) obj->DeleteRow(tabIndex);
            break;
        case tab_ref_deleted:
            RemoveDeletedReference(obj, pb, tabIndex);
            break;
        case tab_setcount:
            obj->SyncRowCount(count);
            break;
        default:
            break;
    }

    const int last = pb->Count(pb_NodeList) - 1;
    const TimeValue t = CurrentTime();
    if (obj->SelectedRow < 0 || obj->SelectedRow > last) {
        obj->SelectedRow = last;
        pb->SetValue(pb_SelectedNodeIndex, t, last, 0);
    }
    // The node list view follows: item k stays row k.
    QN_RollupDlgProc* baseParams = GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS);
    if (changeCode == tab_append) baseParams->AppendNodeListItems(obj);
    else if (changeCode == tab_delete || changeCode == tab_ref_deleted) baseParams->RemoveNodeListItems(obj, tabIndex);
    pb->EnableNotifications(TRUE);
    obj->UpdateUIFromSelectedNode(t, false);
    obj->Suspended = 0;

    if (obj->SelectedRow >= 0 && obj->SelectedRow < obj->RowTable.Count()) {
        obj->RowsDirty = 1;
        // Every appended row places the rows linked to its node, as if the
        // nodes had been appended one by one.
        if (changeCode == tab_append) obj->MarkLinkedRowsDirtyFrom(before, obj->RowTable.Count() - 1);
        else obj->MarkLinkedRowsDirty(obj->SelectedRow, 0);
    }
}

void NodeListPBAccessor::Set(PB2Value&, ReferenceMaker* owner, ParamID id, int i, TimeValue t) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || id != pb_NodeList || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    const int rows = obj->RowTable.Count();
    const int nodes = pb->Count(pb_NodeList);
    if (i < 0 || rows <= i || rows <= obj->SelectedRow || nodes <= obj->SelectedRow || nodes <= i) return;
    if (obj->ProxyWriteGuard) return;

    INode* node = pb->GetINode(pb_NodeList, t, i);
    if (!inode_is_valid(node)) return;
    if (obj->RowTable[i].Node != node) {
        obj->CollectSourceRow(i, t, false, false);
        obj->BuildMultiMaterial();
        RemapRowMaterialIDs(&obj->RowTable, obj->CombinedMaterialOn != 0, i);
        GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->ReplaceNodeListItem(obj, i);
    }
    obj->UpdateRequested = AutoUpdateOn(pb, t) ? 1 : 0;
    obj->RowsDirty = 1;
    obj->MarkLinkedRowsDirty(i, 0);
}

void MeshPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID n, int, TimeValue t) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || !obj->AcceptsEdits || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;

    if (!obj->ProxyWriteGuard) {
        switch (n) {
            case pb_SelectedNodeIndex: {
                const int s = v.i;
                if (s > pb->Count(pb_NodeList) - 1 || s < 0) return;
                obj->ProxyWriteGuard = 1;
                if (s != obj->SelectedRow) {
                    obj->SelectedRow = s;
                    pb->EnableNotifications(FALSE);
                    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->SelectNodeListRow(s);
                    obj->UpdateUIFromSelectedNode(t, false);
                    obj->UIDirty = 1;
                    RefreshParamsRollout(obj, t);
                    pb->EnableNotifications(TRUE);
                    obj->RedrawObject(t);
                }
                FocusAndRedraw();
                obj->ProxyWriteGuard = 0;
                return;
            }
            case pb_PivotAlign:
            case pb_AlignType:
            case pb_Distance:
            case pb_Preview:
                theHold.Suspend();
                RefreshParamsRollout(obj, t);
                FocusAndRedraw();
                theHold.Resume();
                break;
            case pb_ProcessSplinesSeparately: {
                theHold.Suspend();
                obj->RowsDirty = 1;
                for (int r = 0; r < obj->RowTable.Count(); ++r) {
                    const int d = pb->GetInt(pb_Distribution, t, r);
                    if (!QN_Distribution::IsDeformKind(d)) obj->RowTable[r].Dirty = 1;
                }
                theHold.Resume();
                FocusAndRedraw();
                break;
            }
            default:
                break;
        }
    }

    const int r = obj->SelectedRow;
    if (obj->UISyncGuard || obj->ProxyWriteGuard || r < 0 || obj->RowTable.Count() <= r) return;
    if (n == pb_SelectedNodeIndex || n == pb_ProcessSplinesSeparately) {
        // No table behind these two: only the final dirty marking applies.
        obj->UpdateRequested = AutoUpdateOn(pb, t) ? 1 : 0;
        obj->RowsDirty = 1;
        obj->MarkLinkedRowsDirty(r, 0);
        return;
    }

    pb->EnableNotifications(FALSE);
    if (n == pb_Length || n == pb_Width || n == pb_Height) {
        // Locked sizes scale together from the sizes stored when the lock was
        // set; "LockedSizes" itself does not change.
        const bool lock = pb->GetInt(pb_LockSize, t, 0) != 0;
        obj->ProxyWriteGuard = lock ? 1 : 0;
        const Point3 L = pb->GetPoint3(pb_LockedSizes, t, r);
        const float value = v.f;
        const float k = L[n] != 0.0f ? value / L[n] : 1.0f;
        if (lock) {
            Point3 P(L.x * k, L.y * k, L.z * k);
            P[n] = value;
            obj->ProxyWriteGuard = 1;
            obj->Suspended = 1;
            pb->SetValue(pb_Length, t, P.x, 0);
            pb->SetValue(pb_Width, t, P.y, 0);
            pb->SetValue(pb_Height, t, P.z, 0);
            pb->SetValue(QN_ROW_TAB(pb_Length), t, P.x, r);
            pb->SetValue(QN_ROW_TAB(pb_Width), t, P.y, r);
            pb->SetValue(QN_ROW_TAB(pb_Height), t, P.z, r);
            pb->EnableNotifications(TRUE);
            obj->UpdateRequested = AutoUpdateOn(pb, t) ? 1 : 0;
            obj->ProxyWriteGuard = 0;
            obj->Suspended = 0;
        }
    }

    const int type = (int)pb->GetParameterType(n);
    if (type == TYPE_INT || type == TYPE_BOOL) pb->SetValue(QN_ROW_TAB(n), t, v.i, r);
    else if (type == TYPE_FLOAT || type == TYPE_WORLD) pb->SetValue(QN_ROW_TAB(n), t, v.f, r);
    pb->EnableNotifications(TRUE);
    if (n == pb_LockSize) return;

    obj->UpdateRequested = AutoUpdateOn(pb, t) ? 1 : 0;
    obj->RowsDirty = 1;
    obj->MarkLinkedRowsDirty(r, 0);
}

BOOL MeshPBAccessor::KeyFrameAtTime(ReferenceMaker* owner, ParamID n, int, TimeValue t) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || !obj->AcceptsEdits || !obj->ParamBlock) return FALSE;
    // Without a selected row there is no entry whose keys the proxy shows.
    const int r = obj->SelectedRow;
    if (r < 0 || r >= obj->ParamBlock->Count(QN_ROW_TAB(n))) return FALSE;
    return obj->ParamBlock->KeyFrameAtTime(QN_ROW_TAB(n), t, r);
}

void NodePathPBAccessor::Set(PB2Value&, ReferenceMaker* owner, ParamID n, int, TimeValue t) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || !obj->AcceptsEdits || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    pb->EnableNotifications(FALSE);
    if (n == pb_Surface) {
        obj->UpdatePathLabel();
        ExecuteMAXScriptScript(L"QuarnelMorlexOnSetSurfHandle(Anim_Handle)", MAXScript::ScriptSource::NonEmbedded,
                               FALSE, nullptr, TRUE);
    }
    pb->EnableNotifications(TRUE);
    obj->UpdateRequested = AutoUpdateOn(pb, t) ? 1 : 0;
    MarkAllRowsDirty(obj);
}

void AdvancedParamsPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID n, int, TimeValue) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || !obj->AcceptsEdits || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    pb->EnableNotifications(FALSE);
    const TimeValue now = CurrentTime();
    if (n == pb_MaterialType) {
        obj->CombinedMaterialOn = v.i == QN_MaterialType::Combined ? 1 : 0;
        MarkAllRowsDirty(obj);
        if (v.i == QN_MaterialType::Own) {
            // The user's own material goes back on the node (also when empty).
            obj->CombinedMtl = pb->GetMtl(pb_UserMaterial, now, 0);
            if (obj->OwnNode) obj->OwnNode->SetMtl(obj->CombinedMtl);
            FocusAndRedraw();
        }
    } else if (n == pb_ShadeSelected) {
        obj->ShadeSelected = pb->GetInt(pb_ShadeSelected, now, 0);
        obj->UIDirty = 1;
    }
    pb->EnableNotifications(TRUE);
}

MeshPBAccessor* GetMeshPBAccessor() {
    static MeshPBAccessor a;
    return &a;
}
NodeListPBAccessor* GetNodeListPBAccessor() {
    static NodeListPBAccessor a;
    return &a;
}
NodePathPBAccessor* GetNodePathPBAccessor() {
    static NodePathPBAccessor a;
    return &a;
}
AdvancedParamsPBAccessor* GetAdvancedParamsPBAccessor() {
    static AdvancedParamsPBAccessor a;
    return &a;
}
