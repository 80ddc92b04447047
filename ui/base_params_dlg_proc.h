// The Base Params rollout's dialog procedure: the source-node list, the
// node buttons, the pick buttons of the sources, the pivot buttons and the
// commands on the selected row (remove, select its source, lock and reset
// its size, preview mode for every row).
#pragma once
#include "object/rollup_dlg_procs.h"

class QuarnelMoldingObjectBaseParamsDlgProc : public QN_RollupDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SelectNodeListRow(int row) override;
    void UpdateRowControls(HWND hWnd, TimeValue t) override;
    int GetSelectedListRow(HWND dlg) override;
    // Shows the selected row's "PivotAlign" on the nine pivot buttons.
    void UpdatePivotAlignButtons(TimeValue t) override;
    void AppendNodeListItems(QuarnelMoldingObject* obj) override;
    void ReplaceNodeListItem(QuarnelMoldingObject* obj, int row) override;
    void RemoveNodeListItems(QuarnelMoldingObject* obj, int row) override;
    void ReloadNodeList(QuarnelMoldingObject* obj) override;

private:
    // The node list of obj's Base Params rollout, null unless obj is the
    // edited object.
    HWND ListOf(QuarnelMoldingObject* obj) const;
    INT_PTR OnInitDialog(QuarnelMoldingObject* obj, TimeValue t, IParamMap2* map, HWND hWnd);
    // The node list's paint, mouse and notification messages.
    INT_PTR OnListMessage(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR OnCommand(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id);
    // A spinner of the rollout changed (the host's spinner notification).
    void OnSpinnerChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id);
};
