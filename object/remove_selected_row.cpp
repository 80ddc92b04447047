// Removing the row selected in the node list of the Base Params rollout:
// one undo record; the selection moves to the new last row when the removed
// row was the last one.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"

namespace {

// Makes row the selected row and stores it in "SelectedNodeIndex".
void SelectRow(QuarnelMoldingObject* obj, int row) {
    obj->SelectedRow = row;
    obj->ParamBlock->SetValue(pb_SelectedNodeIndex, 0, row);
}

}  // namespace

void QuarnelMoldingObject::RemoveSelectedRow() {
    if (!ParamBlock) return;
    QN_RollupDlgProc* baseParams = GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS);
    const int row = baseParams->GetSelectedListRow(BaseParamsWnd);
    if (row < 0 || row >= ParamBlock->Count(pb_NodeList)) return;

    // The node-list accessor removes the row and its entry of every per-row
    // table inside this hold, so the whole removal is one undo step.
    HoldBegin(true);
    ParamBlock->Delete(pb_NodeList, row, 1);
    int count = ParamBlock->Count(pb_NodeList);
    if (row >= count) {
        SelectRow(this, count - 1);
        baseParams->SelectNodeListRow(SelectedRow);
    }
    HoldAccept(GetString(17));

    if (baseParams->GetSelectedListRow(BaseParamsWnd) < 0) {
        count = ParamBlock->Count(pb_NodeList);
        if (SelectedRow >= count) SelectRow(this, count - 1);
        baseParams->SelectNodeListRow(SelectedRow);
    }
}
