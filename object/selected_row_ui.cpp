// Loading the selected row into the proxies: every proxied parameter is
// reset and then given the selected row's entry of its table, under the
// guards that keep the proxy accessor from copying these writes back, with
// the block's notifications off.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"

namespace {

bool IsFloatValued(int type) {
    switch (type) {
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_WORLD:
        case TYPE_INDEX:
            return true;
        default:
            return false;
    }
}

bool IsIntValued(int type) { return type == TYPE_INT || type == TYPE_BOOL; }

template <class T>
void CopyRowEntry(IParamBlock2* pb, ParamID n, TimeValue t, int row) {
    const ParamID table = QN_ROW_TAB(n);
    // A row the table has no entry for keeps the proxy's default; so does
    // no selected row at all.
    if (row < 0 || row >= pb->Count(table)) return;
    T v{};
    Interval iv = FOREVER;
    if (pb->GetValue(table, t, v, iv, row)) pb->SetValue(n, t, v);
}

}  // namespace

void QuarnelMoldingObject::UpdateUIFromSelectedNode(TimeValue t, bool refreshRollups) {
    IParamBlock2* pb = ParamBlock;
    ParamBlockDesc2* desc = GetQuarnelMoldingParamsDesc();
    // The write of "SelectedNodeIndex" below comes back here through its
    // accessor; the load in progress covers it.
    if (!pb || !desc || UISyncGuard) return;
    UISyncGuard = 1;
    ProxyWriteGuard = 1;
    pb->EnableNotifications(FALSE);
    const int row = SelectedRow;
    for (const QN_ParamRange& r : ProxiedParamRanges)
        for (ParamID n = r.First; n <= r.Last; ++n) {
            pb->Reset(n, -1, TRUE, FALSE);
            const int type = (int)(desc->GetParamDef(n).type & ~TYPE_TAB);
            if (IsFloatValued(type))
                CopyRowEntry<float>(pb, n, t, row);
            else if (IsIntValued(type))
                CopyRowEntry<int>(pb, n, t, row);
        }
    pb->SetValue(pb_SelectedNodeIndex, t, row);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->UpdatePivotAlignButtons(t);
    ProxyWriteGuard = 0;
    pb->EnableNotifications(TRUE);
    UISyncGuard = 0;

    if (refreshRollups) RefreshRowRollouts(t);
}

void QuarnelMoldingObject::RefreshRowRollouts(TimeValue t) {
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->UpdateRowControls(ParamsWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_ADVANCED)->UpdateRowControls(AdvancedWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->UpdateRowControls(BaseParamsWnd, t);
}
