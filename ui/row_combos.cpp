/*
 * Fills the combo boxes of the Params rollout and moves their selection to match the selected row.
 * Filling comes first, since an item can be selected only once it exists. SyncRowCombos walks a
 * table of combo and parameter pairs and leaves each one to SyncComboFromParam, which reads the
 * row's entry and selects the item of that index. Both depend on SelectedRowOf to keep a stale row
 * index away from the block.
 */
#include "ui/row_combos.h"

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"

#include <initializer_list>

namespace {

// A combo box and the string IDs of its items, in item order.
struct ComboItems {
    int ComboId;
    // An item's position is the value stored for a row, so reordering or inserting strings would
    // change what existing values mean.
    std::initializer_list<int> Strings;
};

// In the order the rollout fills them.
const ComboItems kParamsCombos[] = {
    {IDC_1546, {IDS_1549, IDS_1551, IDS_1550}},                      // "Filling"
    {IDC_1042, {IDS_1609, IDS_1542, IDS_1543, IDS_1545, IDS_1586}},  // "Distribution"
    {IDC_1587, {IDS_1589, IDS_1590, IDS_1591, IDS_1592, IDS_1593}},  // "DistributionType"
    {IDC_1610, {IDS_1611, IDS_1612, IDS_1613}},                      // "UseGeometryLinkPivot"
    {IDC_1621, {IDS_1616, IDS_1617, IDS_1618, IDS_1619, IDS_1620}},  // "CornerType"
};

// The combo boxes that show a row's integer settings, with their parameters.
struct RowCombo {
    int ComboId;
    ParamID Param;
};
const RowCombo kRowCombos[] = {
    {IDC_1042, pb_Distribution}, {IDC_1546, pb_Filling},           {IDC_1557, pb_CutType},
    {IDC_1608, pb_CutTypeCorner}, {IDC_1587, pb_DistributionType}, {IDC_1610, pb_UseGeometryLinkPivot},
    {IDC_1621, pb_CornerType},
};

bool HasSelectedRow(const QuarnelMoldingObject* obj) { return SelectedRowOf(obj) >= 0; }

}  // namespace

int SelectedRowOf(const QuarnelMoldingObject* obj) {
    // The upper bound matters when rows have gone: with three rows, a SelectedRow of 3 gives -1.
    if (!obj || !obj->ParamBlock || obj->SelectedRow < 0 || obj->SelectedRow >= obj->RowTable.Count()) return -1;
    return obj->SelectedRow;
}

void FillParamsCombos(HWND hWnd) {
    // Items are added to whatever the box already holds, so a second call on the same window would
    // list them twice.
    for (const ComboItems& c : kParamsCombos) {
        HWND combo = GetDlgItem(hWnd, c.ComboId);
        for (int id : c.Strings) {
            const MCHAR* text = GetString(id);
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(text ? text : L""));
        }
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
}

void SyncComboFromParam(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t, int comboId, ParamID param, int value) {
    // Only -1 asks for the stored value. What is read replaces value and passes the same negative
    // test below as a value handed in.
    if (value == -1) {
        if (!HasSelectedRow(obj)) return;
        Interval valid = FOREVER;
        if (!obj->ParamBlock->GetValue(param, t, value, valid, obj->SelectedRow)) return;
    }
    if (value < 0) return;
    HWND combo = GetDlgItem(hWnd, comboId);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back as a user's choice and write
    // to the block. An index past the last item clears the selection.
    if ((int)SendMessageW(combo, CB_GETCURSEL, 0, 0) != value) SendMessageW(combo, CB_SETCURSEL, (WPARAM)value, 0);
}

void SyncRowCombos(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t, int value) {
    if (!HasSelectedRow(obj)) return;
    if (value >= 0) {
        SyncComboFromParam(hWnd, obj, t, IDC_1042, pb_Distribution, value);
        return;
    }
    for (const RowCombo& c : kRowCombos) SyncComboFromParam(hWnd, obj, t, c.ComboId, c.Param, -1);
}

std::wstring ComboItemText(HWND combo, int item) {
    if (item < 0) return {};
    const int len = (int)SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)item, 0);
    if (len <= 0) return {};
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
    // character. A four-letter item gets a buffer of 5 and is cut back to 4 below.
    std::wstring text((size_t)len + 1, L'\0');
    const int got = (int)SendMessageW(combo, CB_GETLBTEXT, (WPARAM)item, (LPARAM)text.data());
    // An error or an unexpected length gives an empty string, so no padding nulls reach the
    // caller's comparison.
    text.resize((size_t)(got > 0 && got <= len ? got : 0));
    return text;
}
