// The Params rollout's dialog procedure: the path pick button and label.
#pragma once
#include "object/rollup_dlg_procs.h"

class QuarnelMoldingObjectParamsDlgProc : public QN_RollupDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void UpdateRowControls(HWND hWnd, TimeValue t) override;
};
