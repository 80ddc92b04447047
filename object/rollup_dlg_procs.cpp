/*
 * Looks up each rollout's map ID and dialog procedure by index in parallel tables, and holds the
 * current editing interface without owning it.
 */
#include "object/rollup_dlg_procs.h"

#include "object/params_block.h"

namespace {

constexpr MapID kRolloutMaps[QN_NUM_ROLLOUTS] = {qn_map_base, qn_map_params, qn_map_update, qn_map_about,
                                                  qn_map_advanced};

QN_RollupDlgProc gDefaultProcs[QN_NUM_ROLLOUTS];
// Each slot starts at its default and never becomes null, so an in-range lookup can be called
// without a check.
QN_RollupDlgProc* gProcs[QN_NUM_ROLLOUTS] = {&gDefaultProcs[0], &gDefaultProcs[1], &gDefaultProcs[2],
                                             &gDefaultProcs[3], &gDefaultProcs[4]};
IObjParam* gEditInterface = nullptr;

bool InRange(int rollout) { return rollout >= 0 && rollout < QN_NUM_ROLLOUTS; }

}  // namespace

MapID QN_RolloutMapID(int rollout) { return InRange(rollout) ? kRolloutMaps[rollout] : (MapID)-1; }

QN_RollupDlgProc* GetRollupDlgProc(int rollout) { return InRange(rollout) ? gProcs[rollout] : nullptr; }

void RegisterRollupDlgProc(int rollout, QN_RollupDlgProc* proc) {
    // The replaced procedure is neither deleted nor are its fields, such as Object, copied to the
    // new one.
    if (InRange(rollout)) gProcs[rollout] = proc ? proc : &gDefaultProcs[rollout];
}

IObjParam* GetCurrentEditInterface() { return gEditInterface; }
void SetCurrentEditInterface(IObjParam* ip) { gEditInterface = ip; }
