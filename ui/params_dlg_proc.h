// The Params rollout's dialog procedure: the path pick button and label,
// the selected row's table-only settings in combo boxes, selecting the path
// node, and copying and pasting a row's settings through the script engine.
#pragma once
#include "object/rollup_dlg_procs.h"

class QuarnelMoldingObjectParamsDlgProc : public QN_RollupDlgProc {
public:
    // Answers 0 for every message.
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void UpdateRowControls(HWND hWnd, TimeValue t) override;
    // Refills the selection-set combo box of the object being edited.
    void FillSelectionSetCombo() override;

private:
    void OnInitDialog(QuarnelMoldingObject* obj, TimeValue t, IParamMap2* map, HWND hWnd);
    void OnCommand(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id);
    // A new choice in one of the row combo boxes.
    void OnComboChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id);
    // The focus goes back to the host's main window and the views redraw.
    void ReturnToViews();
    // What every changed row setting ends with: the row and the rows placed
    // by it rebuild, and the row controls follow the new value.
    void FinishRowChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int row);
};
