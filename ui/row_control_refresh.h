// The refresh of the selected row's controls: the Params rollout's combo
// boxes, spinners and labels in the window passed in, and always the pivot
// buttons and size controls of the Base Params rollout and the link combo
// box of the Params rollout. Every edit that can change how the row is laid
// along the path, a change of the selected row and the parameter accessors
// run it. A control the window lacks is skipped.
#pragma once
#include "maxtypes.h"
#include "win_types.h"

class QuarnelMoldingObject;

// Refreshes from the selected row at t; nothing without a selected row
// within "NodeList". A row with "Distribution" 4 gets "CutType" and
// "CutTypeCorner" 1 when they are 0, and is then marked for a rebuild.
void UpdateRowControls(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t);

// Refills the "DistributionGeometry" combo box (1588) of the Params rollout
// and the selected row's LinkCandidates with the rows the selected row may
// be linked to: item 0 "none", then every other row that places copies
// (geometry-linked rows only for a row that links geometry itself) and has a
// valid, named node. The row's current link is selected, or "none".
void FillDistributionGeometryCombo(QuarnelMoldingObject* obj);
