// The rollouts' row refresh hooks: the object asks a rollout's procedure to
// refresh the row controls in the rollout's window; the procedure refreshes
// the object it is bound to (nothing while none is).
#include "ui/base_params_dlg_proc.h"
#include "ui/params_dlg_proc.h"
#include "ui/row_control_refresh.h"
#include "ui/small_rollout_dlg_procs.h"

void QuarnelMoldingObjectParamsDlgProc::UpdateRowControls(HWND hWnd, TimeValue t) {
    ::UpdateRowControls(hWnd, Object, t);
}

void QuarnelMoldingObjectBaseParamsDlgProc::UpdateRowControls(HWND hWnd, TimeValue t) {
    ::UpdateRowControls(hWnd, Object, t);
}

void QuarnelMoldingObjectParamsAdvancedDlgProc::UpdateRowControls(HWND hWnd, TimeValue t) {
    ::UpdateRowControls(hWnd, Object, t);
}
