// The Base Params rollout's buttons: select the selected row's source in
// the scene, the node list, select by name, remove, the pick buttons, the
// pivot buttons, lock and reset the target size, "UseObjectSize", the
// settings dialog and the preview mode for every row.
#include "custcont.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/base_params_dlg_proc.h"
#include "ui/dlg_controls.h"
#include "ui/node_list_view.h"
#include "ui/select_by_name.h"
#include "windows.h"

namespace {

bool HasSelectedRow(QuarnelMoldingObject* obj) {
    return obj->SelectedRow >= 0 && obj->SelectedRow < obj->RowTable.Count();
}

bool AutoUpdateOn(QuarnelMoldingObject* obj, TimeValue t) {
    return obj->ParamBlock->GetInt(pb_AutoUpdate, t, 0) != 0;
}

// The row changed: it and the rows placed by it are rebuilt.
void MarkRowChanged(QuarnelMoldingObject* obj, int row) {
    obj->MarkLinkedRowsDirty(row, 0);
    obj->RowsDirty = 1;
    obj->RebuildPending = 1;
}

// Selects the selected row's source node in the scene in place of the
// object's node, as one undo step, when the object's node is the only
// selected node.
void SelectRowSource(QuarnelMoldingObject* obj) {
    if (!HasSelectedRow(obj)) return;
    INode* source = obj->RowTable[obj->SelectedRow].Node;
    INode* shown = obj->LastNode;
    Interface* ip = GetCOREInterface();
    if (!source || !shown || !ip) return;
    if (ip->GetSelNodeCount() != 1 || !shown->Selected()) return;
    obj->HoldBegin(!obj->SuperHoldOpen);
    ip->DeSelectNode(shown);
    ip->SelectNode(source, 0);
    obj->HoldAccept(GetString(1582));
}

// The list was clicked: its single selected item becomes the selected row.
void OnListCommand(QuarnelMoldingObject* obj, HWND hWnd) {
    IParamBlock2* pb = obj->ParamBlock;
    obj->UpdateNodeButtons(hWnd);
    const BOOL wasOn = pb->NotificationsEnabled();
    pb->EnableNotifications(FALSE);
    const int row = GetSelectedListRow(GetDlgItem(hWnd, IDC_1002));
    if (row >= 0 && row != obj->SelectedRow) {
        obj->SetSelection(row);
        GetRollupDlgProc(QN_ROLLOUT_PARAMS)->FillSelectionSetCombo();
    }
    pb->EnableNotifications(wasOn);
}

// The parameter map has stored the pressed button's "PivotAlign".
void OnPivotButton(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd) {
    const int value = obj->ParamBlock->GetInt(pb_PivotAlign, t, 0);
    for (int id = IDC_1007; id <= IDC_1015; ++id) SetCheckButton(hWnd, id, id == IDC_1007 + value);
    if (obj->SelectedRow >= 0) MarkRowChanged(obj, obj->SelectedRow);
}

// "Lock Size" pressed (either way): the sizes the lock keeps in proportion
// are the row's current target sizes.
void OnLockSize(QuarnelMoldingObject* obj, TimeValue t) {
    obj->SyncRowsWithNodeList();
    if (!HasSelectedRow(obj)) return;
    IParamBlock2* pb = obj->ParamBlock;
    const Point3 size(pb->GetFloat(pb_Length, t, 0), pb->GetFloat(pb_Width, t, 0), pb->GetFloat(pb_Height, t, 0));
    obj->RowTable[obj->SelectedRow].LockedSize = size;
    pb->SetValue(pb_LockedSizes, t, size, obj->SelectedRow);
}

// The first edit after a clean state starts the adaptive update's clock.
void StampFirstEdit(QuarnelMoldingObject* obj, bool wasClean) {
    if (wasClean) obj->FirstEditTick = GetTickCount();
}

void OnResetSize(QuarnelMoldingObject* obj, TimeValue t) {
    if (obj->SelectedRow < 0) return;
    // Whether the object was clean is read before the reset: the reset's
    // own writes of the target sizes mark the object dirty.
    const bool wasClean = obj->RowsDirty == 0;
    obj->SyncRowsWithNodeList();
    const int row = obj->SelectedRow;
    obj->ResetRowSize(row, t);
    StampFirstEdit(obj, wasClean);
    MarkRowChanged(obj, row);
    obj->UpdateRequested = AutoUpdateOn(obj, t) ? 1 : 0;
}

// Every row takes the selected row's "Preview"; only the rows that change
// are rebuilt.
void OnPreviewForAllRows(QuarnelMoldingObject* obj, TimeValue t) {
    if (obj->SelectedRow < 0) return;
    IParamBlock2* pb = obj->ParamBlock;
    StampFirstEdit(obj, obj->RowsDirty == 0);
    const int preview = pb->GetInt(pb_Preview, 0, 0);
    const ParamID table = QN_ROW_TAB(pb_Preview);
    const int n = pb->Count(table);
    for (int i = 0; i < n; ++i) {
        if (pb->GetInt(table, 0, i) == preview) continue;
        pb->SetValue(table, 0, preview, i);
        if (i < obj->RowTable.Count()) {
            obj->RowTable[i].Dirty = 1;
            MarkRowChanged(obj, i);
        }
    }
    obj->UpdateRequested = AutoUpdateOn(obj, t) ? 1 : 0;
}

}  // namespace

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::OnCommand(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id) {
    if (!obj->ParamBlock) return 0;
    switch (id) {
        case IDC_1575:
            SelectRowSource(obj);
            break;
        case IDC_1002:
            OnListCommand(obj, hWnd);
            break;
        case IDC_1003:
            RunSelectByName(obj);
            break;
        case IDC_1004:
            obj->RemoveSelectedRow();
            break;
        case IDC_1005:
            if (obj->PickEntered) obj->SetPickMode(QN_PickMode::End);
            obj->SetPickMode(QN_PickMode::Replace);
            break;
        case IDC_1007:
        case IDC_1008:
        case IDC_1009:
        case IDC_1010:
        case IDC_1011:
        case IDC_1012:
        case IDC_1013:
        case IDC_1014:
        case IDC_1015:
            OnPivotButton(obj, t, hWnd);
            break;
        case IDC_1020:
            obj->SetPickMode(obj->PickMode == QN_PickMode::Add ? QN_PickMode::End : QN_PickMode::Add);
            break;
        case IDC_1025:
            OnLockSize(obj, t);
            break;
        case IDC_1035:
            RunScriptCommand(L"OpenQuarnelMorlexDialog()");
            break;
        case IDC_1038:
            OnResetSize(obj, t);
            break;
        case IDC_1626:
            // The parameter map has toggled "UseObjectSize".
            obj->UpdateRequested = 1;
            obj->RowsDirty = 1;
            GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->UpdateRowControls(hWnd, t);
            break;
        case IDC_1635:
            OnPreviewForAllRows(obj, t);
            break;
        default:
            break;
    }
    return 0;
}
