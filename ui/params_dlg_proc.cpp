/*
 * Turns the Params rollout's messages into changes of the edited object, mostly writes to the
 * selected row of its parameter block. DlgProc sends a combo box's new choice to OnComboChange and
 * other commands to OnCommand. OnComboChange takes the item index as the new value, stores it
 * under the row's index and flags the rows that must rebuild; most settings finish in
 * FinishRowChange, while three return earlier with their own ending. The row comes from
 * SelectedRowOf, so a negative row means that nothing can be stored. OnInitDialog must fill the
 * combo boxes before it selects items in them.
 */
#include "ui/params_dlg_proc.h"

#include <string>

#include "custcont.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/dlg_controls.h"
#include "ui/row_combos.h"
#include "windows.h"

namespace {

// The integer settings whose combo box writes the chosen item as the value,
// once it differs from the stored one.
ParamID PlainIntParam(int comboId) {
    // OnComboChange sends ids without a case of their own through this table. An id added to
    // IsRowCombo therefore needs a case there or an entry here, or its value would be written
    // under parameter id -1.
    switch (comboId) {
        case IDC_1587: return pb_DistributionType;
        case IDC_1610: return pb_UseGeometryLinkPivot;
        case IDC_1621: return pb_CornerType;
        default: return (ParamID)-1;
    }
}

bool IsRowCombo(int id) {
    switch (id) {
        case IDC_1042: case IDC_1546: case IDC_1557: case IDC_1587: case IDC_1588:
        case IDC_1596: case IDC_1608: case IDC_1610: case IDC_1621:
            return true;
        default:
            return false;
    }
}

// The result is fallback when the entry cannot be read, so callers choose what a failed read
// means: -1 can be told from a stored value, while passing the new choice makes it look unchanged.
int RowInt(IParamBlock2* pb, ParamID id, TimeValue t, int row, int fallback) {
    int v = fallback;
    Interval valid = FOREVER;
    return pb->GetValue(id, t, v, valid, row) ? v : fallback;
}

// Whether the scene's selection is exactly the display node.
bool OnlyNodeSelected(Interface* ip, INode* node) {
    // The count is tested before the node, so a selection of several nodes that includes this one
    // fails. The node itself is not tested for null; the caller does that.
    return ip && ip->GetSelNodeCount() == 1 && node->Selected();
}

}  // namespace

INT_PTR QuarnelMoldingObjectParamsDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                                   LPARAM) {
    // Kept local: a command may end the editing session, which clears Object.
    QuarnelMoldingObject* obj = Object;
    // Without an object even WM_INITDIALOG is passed over, so the handlers below can use obj
    // without a test.
    if (!obj) return 0;
    switch (msg) {
        case WM_INITDIALOG:
            OnInitDialog(obj, t, map, hWnd);
            break;
        case WM_COMMAND:
            // Other notifications of a row combo box, such as opening its list, go to OnCommand,
            // where their ids match no case and have no effect.
            if (HIWORD(wParam) == CBN_SELCHANGE && IsRowCombo(LOWORD(wParam)))
                OnComboChange(obj, t, hWnd, LOWORD(wParam));
            else
                OnCommand(obj, t, hWnd, LOWORD(wParam));
            break;
        case CC_SPINNER_CHANGE:
            if (LOWORD(wParam) == IDC_1530) UpdateRowControls(hWnd, t);
            break;
        default:
            break;
    }
    return 0;
}

void QuarnelMoldingObjectParamsDlgProc::FillSelectionSetCombo() {
    if (QuarnelMoldingObject* obj = Object) obj->FillSelectionSetCombo();
}

void QuarnelMoldingObjectParamsDlgProc::OnInitDialog(QuarnelMoldingObject* obj, TimeValue t, IParamMap2* map,
                                                     HWND hWnd) {
    if (ICustButton* b = GetICustButton(GetDlgItem(hWnd, IDC_1577))) {
        b->SetTooltip(true, L"select path");
        ReleaseICustButton(b);
    }
    obj->UpdateRolloutVisibility(map, hWnd);
    // SetPickMode and the pick object's ExitMode find the path button through this window, so it
    // has to be stored before a pick can start.
    obj->ParamsWnd = hWnd;
    obj->UpdateNodeButtons(hWnd);
    obj->UpdatePathLabel();
    obj->PickEntered = 0;
    // With no mode recorded as running, the next SetPickMode call starts its mode directly and
    // does not first try to end an earlier one.
    obj->PickMode = QN_PickMode::None;
    FillParamsCombos(hWnd);
    // FillParamsCombos leaves out these two combo boxes. Both get the same two items, and since
    // the item index is what gets stored, the order of the strings fixes the meaning of 0 and 1.
    for (int id : {IDC_1557, IDC_1608}) {
        HWND combo = GetDlgItem(hWnd, id);
        for (int text : {IDS_1553, IDS_1554}) {
            const MCHAR* s = GetString(text);
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(s ? s : L""));
        }
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    obj->FillSelectionSetCombo();
    const int row = SelectedRowOf(obj);
    if (row >= 0) {
        const int distribution = RowInt(obj->ParamBlock, pb_Distribution, t, row, -1);
        // A value of 0 or more moves the "Distribution" combo alone. A failed read gives -1, which
        // SyncRowCombos would take as a request to bring all the row combos in step, so it is held
        // back here.
        if (distribution >= 0) SyncRowCombos(hWnd, obj, t, distribution);
    }
    UpdateRowControls(hWnd, t);
}

void QuarnelMoldingObjectParamsDlgProc::OnCommand(QuarnelMoldingObject* obj, TimeValue, HWND, int id) {
    switch (id) {
        case IDC_1577: {
            INode* path = obj->PathNode;
            INode* shown = obj->LastNode;
            Interface* ip = GetCOREInterface();
            if (!path || !shown || !OnlyNodeSelected(ip, shown)) break;
            // Both selection changes share one hold, so a single undo brings back the earlier
            // selection.
            obj->HoldBegin(!obj->SuperHoldOpen);
            ip->DeSelectNode(shown);
            ip->SelectNode(path, 1);
            obj->HoldAccept(GetString(IDS_1583));
            break;
        }
        case IDC_1029:
            // A second press while the path pick runs passes End. SetPickMode then ends the
            // running mode and starts no new one, which makes the button a toggle.
            obj->SetPickMode(obj->PickMode == QN_PickMode::Path ? QN_PickMode::End : QN_PickMode::Path);
            break;
        case IDC_1033:
            RunScriptCommand(L"QuarnelMorlexCopySettings()");
            break;
        case IDC_1034:
            RunScriptCommand(L"QuarnelMorlexPasteSettings()");
            break;
        default:
            break;
    }
}

void QuarnelMoldingObjectParamsDlgProc::ReturnToViews() {
    if (Interface* ip = GetCOREInterface()) {
        // The combo box would otherwise keep the keyboard focus, and further key presses could
        // change its item.
        SetFocus(ip->GetMAXHWnd());
        ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL);
    }
}

void QuarnelMoldingObjectParamsDlgProc::FinishRowChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int row) {
    // Callers have already stored the new value and checked that row is not negative. The controls
    // are refreshed last, so they read the value just written.
    obj->UpdateRequested = 1;
    obj->RowsDirty = 1;
    obj->MarkLinkedRowsDirty(row, 0);
    ReturnToViews();
    UpdateRowControls(hWnd, t);
}

void QuarnelMoldingObjectParamsDlgProc::OnComboChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd, int id) {
    HWND combo = GetDlgItem(hWnd, id);
    // CB_GETCURSEL answers -1 when no item is selected, which is why the branches below test value
    // before they store it.
    const int value = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const int row = SelectedRowOf(obj);
    IParamBlock2* pb = obj->ParamBlock;

    // Without a row or an item nothing is stored, but the update is still requested and the row
    // controls are still refreshed.
    if (id == IDC_1546) {  // "Filling": written whatever it held
        if (row >= 0 && value >= 0) {
            pb->SetValue(pb_Filling, t, value, row);
            obj->MarkLinkedRowsDirty(row, 0);
            ReturnToViews();
        }
        obj->UpdateRequested = 1;
        obj->RowsDirty = 1;
        UpdateRowControls(hWnd, t);
        return;
    }
    if (id == IDC_1557 || id == IDC_1608) {  // "CutType", "CutTypeCorner": the row controls stay as they are
        // The value is written without a comparison with the stored one, so choosing the same item
        // again also marks the row's linked rows.
        if (row >= 0 && value >= 0) {
            pb->SetValue(id == IDC_1557 ? pb_CutType : pb_CutTypeCorner, t, value, row);
            obj->RowsDirty = 1;
            obj->MarkLinkedRowsDirty(row, 0);
            ReturnToViews();
        }
        obj->UpdateRequested = 1;
        return;
    }
    // The cases below index the block and RowTable with row. The branches above do their own row
    // test because they request an update even without one.
    if (row < 0) return;

    switch (id) {
        case IDC_1042: {  // "Distribution"
            // The new choice doubles as the fallback. With 1 stored, choosing 3 compares 3 with 1
            // and goes on; if the read fails, 3 is compared with 3 and nothing is written.
            if (value < 0 || value == RowInt(pb, pb_Distribution, t, row, value)) return;
            // This runs while the block still holds the old distribution. FinishRowChange marks
            // the linked rows later, when the new one is in place.
            obj->MarkLinkTargetsDirty(row, 0);
            pb->SetValue(pb_Distribution, t, value, row);
            // A row without a knot choice gets the one its new placement needs.
            if (RowInt(pb, pb_DistributionType, t, row, 0) == QN_DistributionType::None) {
                if (value == QN_Distribution::AtKnots) {
                    pb->SetValue(pb_DistributionType, t, (int)QN_DistributionType::AllKnots, row);
                    // The cast picks the node overload of SetValue; a bare nullptr would not say
                    // which pointer type is meant. Writing null clears the row's geometry link.
                    pb->SetValue(pb_DistributionGeometry, t, (INode*)nullptr, row);
                } else if (value == QN_Distribution::PerSegment || value == QN_Distribution::TilesOrEnds) {
                    pb->SetValue(pb_DistributionType, t, (int)QN_DistributionType::CornerKnots, row);
                }
            }
            break;
        }
        case IDC_1588: {  // "DistributionGeometry": the row the geometry is taken from
            const Tab<INode*>* candidates = obj->RowTable[row].LinkCandidates;
            // The combo item is used as an index into the row's candidate list. A missing list or
            // an index outside it gives null, and storing null removes an existing link.
            INode* node = candidates && value >= 0 && value < candidates->Count() ? (*candidates)[value] : nullptr;
            if (node == pb->GetINode(pb_DistributionGeometry, 0, row)) return;
            // The old linked row has to be looked up before the write, because afterwards the
            // block no longer holds the node it was found by. It is marked so that it rebuilds
            // without this row's link.
            const int linked = obj->FindLinkedRow(row);
            if (linked >= 0 && linked < obj->RowTable.Count()) obj->RowTable[linked].Dirty = 1;
            pb->SetValue(pb_DistributionGeometry, t, node, row);
            break;
        }
        case IDC_1596: {  // "DistributionSelSet": the chosen set's name
            if (value < 0) return;
            const std::wstring text = ComboItemText(combo, value);
            const MCHAR* stored = pb->GetStr(pb_DistributionSelSet, 0, row);
            // An unchanged name ends here without a rebuild. A null stored string counts as
            // different, so the first choice is written.
            if (stored && text == stored) return;
            pb->SetValue(pb_DistributionSelSet, t, text.c_str(), row);
            break;
        }
        default: {
            const ParamID param = PlainIntParam(id);
            if (value < 0 || value == RowInt(pb, param, t, row, value)) return;
            pb->SetValue(param, t, value, row);
            break;
        }
    }
    FinishRowChange(obj, t, hWnd, row);
}
