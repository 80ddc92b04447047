// The dialog procedures of the object's five rollouts, as the object binds
// them while it is edited: module-wide singletons, each pointing at the
// object being edited (null when none). The UI registers its own procedures
// at start-up; until it does, each rollout has one that handles nothing
// (answers 0, so the host's parameter map keeps its own processing).
#pragma once
#include "iparamm2.h"
#include "maxtypes.h"
#include "win_types.h"

class IObjParam;
class QuarnelMoldingObject;

class QN_RollupDlgProc : public ParamMap2UserDlgProc {
public:
    QuarnelMoldingObject* Object = nullptr;  // the object being edited; not owned

    INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return 0; }
    void DeleteThis() override {}  // singletons live as long as the module
    // Shows the selected row's "PivotAlign" on the nine buttons (Base Params).
    virtual void UpdatePivotAlignButtons(TimeValue) {}
    // Refreshes the rollout's row controls from the selected row.
    virtual void UpdateRowControls(HWND, TimeValue) {}
    // Selects a row in the node list view (Base Params).
    virtual void SelectNodeListRow(int) {}
    // The single selected item of the node list of the Base Params window
    // dlg: -1 when none is selected (or there is no list), -2 when several are.
    virtual int GetSelectedListRow(HWND) { return -1; }
    // Refills the selection-set combo box (Params).
    virtual void FillSelectionSetCombo() {}
    // Keep the node list view in step with obj's "NodeList" (Base Params);
    // each does nothing unless obj is the edited object and its list exists.
    // Items for the entries past the list's end, the last one selected.
    virtual void AppendNodeListItems(QuarnelMoldingObject*) {}
    // Item row shows the node its entry now holds.
    virtual void ReplaceNodeListItem(QuarnelMoldingObject*, int) {}
    // Takes out items from row on while the list has more items than
    // entries (the entries removed there).
    virtual void RemoveNodeListItems(QuarnelMoldingObject*, int) {}
    // Every item shows its entry again (the list restored by undo or redo).
    virtual void ReloadNodeList(QuarnelMoldingObject*) {}
};

// The rollouts in the order the object binds them.
enum QN_Rollout {
    QN_ROLLOUT_BASE_PARAMS,
    QN_ROLLOUT_PARAMS,
    QN_ROLLOUT_UPDATE,
    QN_ROLLOUT_ABOUT,
    QN_ROLLOUT_ADVANCED,
    QN_NUM_ROLLOUTS
};

// The parameter map each rollout's procedure is bound to: 1, 3, 4, 5, 7.
MapID QN_RolloutMapID(int rollout);
// The singleton of a rollout (null outside 0 .. QN_NUM_ROLLOUTS - 1).
QN_RollupDlgProc* GetRollupDlgProc(int rollout);
// The UI's procedure for a rollout; null puts the one that handles nothing back.
void RegisterRollupDlgProc(int rollout, QN_RollupDlgProc* proc);

// The editing interface of the last BeginEditParams, read by the rollups.
IObjParam* GetCurrentEditInterface();
void SetCurrentEditInterface(IObjParam* ip);
