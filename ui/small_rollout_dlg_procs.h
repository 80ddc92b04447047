// The dialog procedures of the small rollouts: Update, About and Advanced.
#pragma once
#include "object/rollup_dlg_procs.h"

// Update: the rebuild button (the "AutoUpdate" check box is the map's).
class QuarnelMoldingObjectUpdateDlgProc : public QN_RollupDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// About: the product text, the manual and product pages, the update check.
class QuarnelMoldingObjectParamsAboutDlgProc : public QN_RollupDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Advanced: only its visibility; its controls are the map's.
class QuarnelMoldingObjectParamsAdvancedDlgProc : public QN_RollupDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void UpdateRowControls(HWND hWnd, TimeValue t) override;
};
