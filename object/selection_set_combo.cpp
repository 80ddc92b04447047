// The selection-set combo box of the Params rollout: the path's named
// vertex selection sets, in the path's order, with the selected row's set
// chosen.
#include <cwchar>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"
#include "windows.h"

void QuarnelMoldingObject::FillSelectionSetCombo() {
    CollectSelectionSetNames();
    HWND combo = ParamsWnd ? GetDlgItem(ParamsWnd, IDC_1596) : nullptr;
    if (!combo) return;
    for (int i = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i)
        SendMessageW(combo, CB_DELETESTRING, (WPARAM)i, 0);

    // The stored name; none without a selected row (then no item is chosen).
    const MCHAR* stored = nullptr;
    if (ParamBlock && SelectedRow >= 0) {
        Interval valid = FOREVER;
        if (!ParamBlock->GetValue(pb_DistributionSelSet, 0, stored, valid, SelectedRow)) stored = nullptr;
    }
    int chosen = -1;
    for (int i = 0; i < SelectionSetNames.Count(); ++i) {
        const wchar_t* name = SelectionSetNames[i] ? SelectionSetNames[i] : L"";
        const int item = (int)SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)name);
        if (chosen < 0 && item >= 0 && stored && std::wcscmp(name, stored) == 0) chosen = item;
    }
    SendMessageW(combo, CB_SETCURSEL, (WPARAM)chosen, 0);
}
