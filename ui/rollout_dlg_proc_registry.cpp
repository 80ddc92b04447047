/*
 * Keeps one static instance of each rollout's dialog procedure and registers its address under the
 * rollout's id. The registration holds plain pointers, so the instances are module-wide and
 * outlive every dialog that is opened. A new rollout needs both an instance and a registration
 * call.
 */
#include "ui/rollout_dlg_proc_registry.h"

#include "ui/base_params_dlg_proc.h"
#include "ui/params_dlg_proc.h"
#include "ui/small_rollout_dlg_procs.h"

namespace {

QuarnelMoldingObjectBaseParamsDlgProc theBaseParamsDlgProc;
QuarnelMoldingObjectParamsDlgProc theParamsDlgProc;
QuarnelMoldingObjectUpdateDlgProc theUpdateDlgProc;
QuarnelMoldingObjectParamsAboutDlgProc theAboutDlgProc;
QuarnelMoldingObjectParamsAdvancedDlgProc theAdvancedDlgProc;

}  // namespace

void RegisterRolloutDlgProcs() {
    RegisterRollupDlgProc(QN_ROLLOUT_BASE_PARAMS, &theBaseParamsDlgProc);
    RegisterRollupDlgProc(QN_ROLLOUT_PARAMS, &theParamsDlgProc);
    RegisterRollupDlgProc(QN_ROLLOUT_UPDATE, &theUpdateDlgProc);
    RegisterRollupDlgProc(QN_ROLLOUT_ABOUT, &theAboutDlgProc);
    RegisterRollupDlgProc(QN_ROLLOUT_ADVANCED, &theAdvancedDlgProc);
}
