// The combo boxes of the Params rollout that show the selected row's
// table-only settings: filling them with their items and selecting the item
// that matches a row's stored value. The item index is the stored value.
#pragma once
#include <string>

#include "iparamb2.h"
#include "maxtypes.h"
#include "windows.h"

class QuarnelMoldingObject;

// Adds the items of the "Filling", "Distribution", "DistributionType",
// "UseGeometryLinkPivot" and "CornerType" combo boxes of hWnd, in that
// order, and selects item 0 in each.
void FillParamsCombos(HWND hWnd);

// Selects item `value` of combo comboId when it is not selected already.
// A value of -1 is read first from the selected row's entry of param at t
// (nothing happens when there is no selected row, or no such entry). Other
// negative values select nothing.
void SyncComboFromParam(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t, int comboId, ParamID param, int value);

// Only with a selected row: a negative value brings all seven row combo
// boxes in step with the row's entries at t; a value of 0 or more selects
// that item in the "Distribution" combo only.
void SyncRowCombos(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t, int value);

// The selected row when it is a row of the row table and the object has its
// parameter block; -1 otherwise.
int SelectedRowOf(const QuarnelMoldingObject* obj);

// The text of item `item` of a combo box, read with its length; empty for a
// missing item.
std::wstring ComboItemText(HWND combo, int item);
