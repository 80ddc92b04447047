// The "DistributionGeometry" combo box (1588) of the Params rollout: the rows
// the selected row may be linked to, item for item in the row's
// LinkCandidates. Names go into the combo box whole, however long.
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "resources/resource.h"
#include "ui/row_control_refresh.h"
#include "windows.h"

namespace {

// Whether row i may be offered to a row whose "Distribution" is own: it
// places copies, and it is a geometry link only when the row is one too.
bool IsLinkCandidate(IParamBlock2* pb, int i, int own) {
    const int d = pb->GetInt(pb_Distribution, 0, i);
    if (d == QN_Distribution::Strip) return false;
    const bool geometryLink =
        d == QN_Distribution::AtKnots && pb->GetInt(pb_DistributionType, 0, i) == QN_DistributionType::LinkedRow;
    return !geometryLink || own == QN_Distribution::AtKnots;
}

}  // namespace

void FillDistributionGeometryCombo(QuarnelMoldingObject* obj) {
    if (!obj || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    const int row = obj->SelectedRow;
    if (row < 0 || row >= obj->RowTable.Count()) return;
    QN_ObjROW& r = obj->RowTable[row];
    if (!r.LinkCandidates) r.LinkCandidates = new Tab<INode*>;

    // All items go at once (one message, where deleting them one by one
    // would cost one per row); a list that keeps items is left alone.
    HWND combo = GetDlgItem(obj->ParamsWnd, IDC_1588);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) return;

    Tab<INode*>& candidates = *r.LinkCandidates;
    candidates.ZeroCount();
    INode* none = nullptr;
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"none");
    candidates.Append(1, &none);

    INode* current = pb->GetINode(pb_DistributionGeometry, 0, row);
    const int own = pb->GetInt(pb_Distribution, 0, row);
    const int rows = pb->Count(pb_NodeList);
    candidates.Resize(rows + 1);
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        if (i == row || !IsLinkCandidate(pb, i, own)) continue;
        INode* node = pb->GetINode(pb_NodeList, 0, i);
        if (!inode_is_valid(node)) continue;
        const MCHAR* name = node->GetName();
        if (!name || !*name) continue;
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)name);
        candidates.Append(1, &node);
        if (node == current) selected = candidates.Count() - 1;
    }
    SendMessageW(combo, CB_SETCURSEL, selected, 0);
}
