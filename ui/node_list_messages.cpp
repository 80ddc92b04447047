// The Base Params rollout's messages of the node list: painting the
// swatches, keeping the list's selection and the object's selected row in
// step, and the hover tooltip.
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"
#include "ui/base_params_dlg_proc.h"
#include "ui/node_list_view.h"

namespace {

// Draws the swatches of the selected row and of the row it is linked to straight onto the list.
// The message handlers call this repeatedly because the list's own drawing can cover them.
void PaintSelected(HWND dlg, QuarnelMoldingObject* obj) {
    if (obj->SelectedRow < 0) return;
    PaintNodeListSwatches(dlg, obj->SelectedRow, obj->FindLinkedRow(obj->SelectedRow), obj->ParamBlock, true);
}

// Answers null for a row outside the parameter block's list, so callers can pass an item index
// from a notification and then test the node alone.
INode* NodeAt(IParamBlock2* pb, int row) {
    INode* node = nullptr;
    Interval iv = FOREVER;
    if (row >= 0 && row < pb->Count(pb_NodeList)) pb->GetValue(pb_NodeList, 0, node, iv, row);
    return node;
}

// On a paint: the list shows the object's selected row (the object wins).
void ReconcileSelection(HWND dlg, QuarnelMoldingObject* obj, TimeValue t) {
    IParamBlock2* pb = obj->ParamBlock;
    HWND list = GetDlgItem(dlg, IDC_1002);
    const int shown = GetSelectedListRow(list);
    // A negative answer means the list has no single selected row: none (-1) or several (-2).
    if (shown < 0) {
        const int count = pb->Count(pb_NodeList);
        // The row may have outlived its entry: with 3 entries and SelectedRow 5 it becomes 2, and
        // with no entries it becomes -1, which skips the selection below.
        if (obj->SelectedRow >= count) obj->SelectedRow = count - 1;
        if (obj->SelectedRow >= 0) SelectNodeListRow(list, obj->SelectedRow, pb);
        return;
    }
    // Stopping here when both agree keeps ordinary paints cheap; the refresh of the object and
    // three rollouts below runs only on a mismatch.
    if (shown == obj->SelectedRow) return;
    SelectNodeListRow(list, obj->SelectedRow, pb);
    obj->UpdateUIFromSelectedNode(t, false);
    obj->RedrawObject(t);
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->UpdateRowControls(obj->ParamsWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_ADVANCED)->UpdateRowControls(obj->AdvancedWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->UpdateRowControls(obj->BaseParamsWnd, t);
}

void OnHotTrack(HWND dlg, QuarnelMoldingObject* obj, const NMLISTVIEW& nm) {
    HWND list = nm.hdr.hwndFrom;
    const int items = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // The item is checked against both the list and the block, since the two counts can differ
    // while rows are being added or removed.
    if (nm.iItem < 0 || nm.iItem >= items || nm.iItem >= obj->ParamBlock->Count(pb_NodeList)) return;
    // A row may hold no usable node (a script can store one): no name then.
    INode* node = NodeAt(obj->ParamBlock, nm.iItem);
    if (inode_is_valid(node)) {
        const WStr name(node->GetName());
        ToolTipExtender& tips = GetNodeListToolTip();
        // The tooltip is replaced only when the name differs, so moving the mouse within one row
        // does not rebuild it each time.
        if (!(tips.GetToolTip(list) == name)) {
            tips.RemoveToolTips();
            tips.SetToolTip(list, name);
        }
    }
    PaintSelected(dlg, obj);
}

void OnItemChanged(HWND dlg, QuarnelMoldingObject* obj, const NMLISTVIEW& nm) {
    const int items = (int)SendMessageW(nm.hdr.hwndFrom, LVM_GETITEMCOUNT, 0, 0);
    // Only a new selection of one item is the user's choice; a deselection
    // (and the list-wide clear of item -1) is the list following the object.
    const bool selected = (nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED);
    if (!(nm.uChanged & LVIF_STATE) || !selected || nm.iItem < 0 || nm.iItem >= items) return;
    // SelectNodeListRow also triggers this notification, but for the row that is already
    // SelectedRow. This test ends that round trip, so only a different row reaches SetSelection.
    if (nm.iItem != obj->SelectedRow) {
        IParamBlock2* pb = obj->ParamBlock;
        obj->UpdateNodeButtons(dlg);
        // The earlier state is saved and put back rather than simply switched on, so a caller that
        // had already turned notifications off finds them still off.
        const BOOL wasOn = pb->NotificationsEnabled();
        pb->EnableNotifications(FALSE);
        obj->SetSelection(nm.iItem);
        GetRollupDlgProc(QN_ROLLOUT_PARAMS)->FillSelectionSetCombo();
        pb->EnableNotifications(wasOn);
    }
    PaintSelected(dlg, obj);
}

}  // namespace

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::OnListMessage(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd,
                                                             UINT msg, WPARAM wParam, LPARAM lParam) {
    // The helpers above use ParamBlock without testing it and rely on this check.
    if (!obj->ParamBlock) return 0;
    switch (msg) {
        case WM_PAINT:
        case WM_NCPAINT:
            if (LOWORD(wParam) == 0 && obj->SelectedRow >= 0) ReconcileSelection(hWnd, obj, t);
            PaintSelected(hWnd, obj);
            return 0;
        case WM_ERASEBKGND:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_PRINTCLIENT:
            PaintSelected(hWnd, obj);
            return 0;
        case WM_NOTIFY:
            break;
        default:
            return 0;
    }
    const auto* hdr = (const NMHDR*)lParam;
    // Other controls of the rollout send WM_NOTIFY too, so the sender's ID is tested before the
    // data is read as a list notification.
    if (!hdr || hdr->idFrom != IDC_1002) return 0;
    // Only LVN_HOTTRACK and LVN_ITEMCHANGED read nm beyond its header. Other codes may carry a
    // different structure, so a new case must check which one it receives.
    const auto& nm = *(const NMLISTVIEW*)lParam;
    switch (hdr->code) {
        case LVN_HOTTRACK:
            OnHotTrack(hWnd, obj, nm);
            return 0;
        case LVN_ITEMCHANGED:
            OnItemChanged(hWnd, obj, nm);
            return 0;
        case NM_CLICK:
        case NM_RCLICK:
        case NM_LDOWN:
            // A click on empty space can clear the list's selection; this puts the object's row
            // back before the swatches are drawn.
            RefreshNodeListSelection(hWnd, obj);
            PaintSelected(hWnd, obj);
            return 0;
        case NM_DBLCLK:
        case NM_RDBLCLK:
            RefreshNodeListSelection(hWnd, obj);
            return TRUE;
        case LVN_GETDISPINFO:
        case LVN_ITEMCHANGING:
        case NM_CUSTOMDRAW:
            PaintSelected(hWnd, obj);
            // For LVN_ITEMCHANGING, an answer of 0 lets the change go ahead.
            return 0;
        default:
            return 0;
    }
}

void QuarnelMoldingObjectBaseParamsDlgProc::SelectNodeListRow(int row) {
    QuarnelMoldingObject* obj = Object;
    // Every object asks for the row it has just made its selected row; the
    // list shows only the edited object's, so another object's request
    // (a script selecting its row, its display) leaves the list alone.
    if (!obj || row != obj->SelectedRow) return;
    ::SelectNodeListRow(GetDlgItem(obj->BaseParamsWnd, IDC_1002), row, obj->ParamBlock);
}

HWND QuarnelMoldingObjectBaseParamsDlgProc::ListOf(QuarnelMoldingObject* obj) const {
    // A list returned from here also guarantees a non-null ParamBlock, which the four methods
    // below depend on.
    if (!obj || obj != Object || !obj->ParamBlock) return nullptr;
    HWND list = GetDlgItem(obj->BaseParamsWnd, IDC_1002);
    return IsWindow(list) ? list : nullptr;
}

void QuarnelMoldingObjectBaseParamsDlgProc::AppendNodeListItems(QuarnelMoldingObject* obj) {
    HWND list = ListOf(obj);
    if (!list) return;
    IParamBlock2* pb = obj->ParamBlock;
    const int entries = pb->Count(pb_NodeList);
    int k = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    if (k >= entries) return;
    // The present item count is the first missing row: with 3 items and 5 entries, rows 3 and 4
    // are appended and row 4 is then selected.
    for (; k < entries; ++k) ::AppendNodeListItem(list, NodeAt(pb, k));
    ::SelectNodeListRow(list, entries - 1, pb);
}

void QuarnelMoldingObjectBaseParamsDlgProc::ReplaceNodeListItem(QuarnelMoldingObject* obj, int row) {
    HWND list = ListOf(obj);
    // Only an existing item can be replaced; a row that the list does not hold yet has to come
    // through AppendNodeListItems.
    if (!list || row < 0 || row >= (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) return;
    ShowNodeListItem(list, obj, row);
    ::SelectNodeListRow(list, row, obj->ParamBlock);
}

void QuarnelMoldingObjectBaseParamsDlgProc::RemoveNodeListItems(QuarnelMoldingObject* obj, int row) {
    HWND list = ListOf(obj);
    if (!list || row < 0) return;
    const int entries = obj->ParamBlock->Count(pb_NodeList);
    int items = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // The block must already have lost its entries, because the surplus of items over entries
    // tells how many to delete.
    if (items <= entries) return;
    // The index stays at row because later items slide into its place. With 5 items, 3 entries and
    // row 1, the former items 1 and 2 go.
    for (; items > entries && row < items; --items) ::RemoveNodeListItem(list, row);
    ::SelectNodeListRow(list, obj->SelectedRow, obj->ParamBlock);
}

void QuarnelMoldingObjectBaseParamsDlgProc::ReloadNodeList(QuarnelMoldingObject* obj) {
    if (HWND list = ListOf(obj)) ::ReloadNodeList(list, obj);
}
