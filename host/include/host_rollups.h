// The host side of the command panel: the rollup window that holds the
// rollouts of the object being edited and the parameter maps behind them.
// ClassDesc2::BeginEditParams adds one panel per rollout of the edited
// object's automatic-UI blocks (a dialog from the module's template, its
// map, WM_INITDIALOG to the map's dialog procedure); EndEditParams destroys
// them.
#pragma once
#include "iparamm2.h"

namespace qnhost {

// What a user sees of the rollup window besides its panels' dialogs.
struct RollupState {
    bool hidden = false;  // the whole window
    int hideCalls = 0;    // Hide() of the whole window
};

QN_HOST_EXPORT IRollupWindow* GetCommandPanelRollup();
QN_HOST_EXPORT RollupState GetCommandPanelRollupState();
QN_HOST_EXPORT bool IsRollupPanelHidden(int index);
// The live parameter map with this map ID, or null.
QN_HOST_EXPORT IParamMap2* FindParamMap(MapID id);
// The live dialog made from this template, or null.
QN_HOST_EXPORT HWND FindRolloutDialog(int templateId);

}  // namespace qnhost
