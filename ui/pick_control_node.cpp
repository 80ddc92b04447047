/*
 * Lets the host offer, highlight and take nodes for whichever pick mode is set in Mode. While the
 * mouse moves, HitTest asks the host for a node that Filter admits; on a click, Pick writes the
 * closest hit into the block inside one PickHold, then notifies the dependents and redraws.
 * Replace and path picks end the mode themselves, while adding goes on until the user or
 * SetPickMode ends it. ExitMode puts the buttons and the object's pick state back, so Object must
 * stay set until the host has called it.
 */
#include "ui/pick_control_node.h"

#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/dlg_controls.h"
#include "ui/node_list_view.h"
#include "ui/pick_hold.h"

PickControlNode thePickControlNode;

namespace {

// The standard arrow and cross cursors, loaded on first need; a failed load
// is tried again next time.
HCURSOR LoadPickCursor(HCURSOR& slot, ULONG_PTR id) {
    // LoadCursorW with a null module gives a shared system cursor, which must not be destroyed, so
    // the handle is simply kept.
    if (!slot) slot = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    return slot;
}

HCURSOR gDefCursor = nullptr;
HCURSOR gHitCursor = nullptr;

INode* NodeAt(IParamBlock2* pb, ParamID id, int index) {
    // The node stays null when the read fails, so callers get null and not a stray pointer.
    INode* node = nullptr;
    Interval iv = FOREVER;
    pb->GetValue(id, 0, node, iv, index);
    return node;
}

}  // namespace

BOOL PickControlNode::HitTest(IObjParam* ip, HWND hWnd, ViewExp*, IPoint2 m, int) {
    return ip && ip->PickNode(hWnd, m, GetFilter()) ? TRUE : FALSE;
}

BOOL PickControlNode::AllowMultiSelect() { return Mode == QN_PickMode::Add ? TRUE : FALSE; }

HCURSOR PickControlNode::GetDefCursor(IObjParam*) { return LoadPickCursor(gDefCursor, 32512); }
HCURSOR PickControlNode::GetHitCursor(IObjParam*) { return LoadPickCursor(gHitCursor, 32515); }

// The object's own admission test of "NodeList" and "Surface" (the pick
// writes bypass the block's validator): a node not yet a source, not
// depending on the object, of the mode's kind; the path pick also refuses
// the current path.
BOOL PickControlNode::Filter(INode* node) {
    QuarnelMoldingObject* obj = Object;
    if (!obj || !obj->ParamBlock || !inode_is_valid(node)) return FALSE;
    if (Mode == QN_PickMode::Path) {
        // Picking the current path again would change nothing, so it is refused before the
        // validator is asked.
        if (node == NodeAt(obj->ParamBlock, pb_Surface, 0)) return FALSE;
        return obj->Validator.Admits(node, QN_NodeRole::Path) ? TRUE : FALSE;
    }
    return obj->Validator.Admits(node, QN_NodeRole::Source) ? TRUE : FALSE;
}

BOOL PickControlNode::Pick(IObjParam* ip, ViewExp* vpt) {
    QuarnelMoldingObject* obj = Object;
    if (!obj || !obj->ParamBlock || !vpt || !vpt->IsAlive()) return FALSE;
    INode* node = vpt->GetClosestHit();
    if (!node) return FALSE;
    IParamBlock2* pb = obj->ParamBlock;
    // The hold opens before the switch so that each write below can be undone. Every way out from
    // here has to accept or cancel it.
    PickHold hold(obj);
    bool wrote = false;
    switch (Mode) {
        case QN_PickMode::Replace: {
            const int row = GetSelectedListRow(GetDlgItem(obj->BaseParamsWnd, IDC_1002));
            // Both -1 (nothing selected) and -2 (several selected) fail this test, as does a row
            // past the end of the list. The pick is then cancelled.
            if (row < 0 || row >= pb->Count(pb_NodeList)) break;
            // The links are moved first because the old node is read from the block, and the next
            // line overwrites it.
            obj->ReplaceLinkTarget(row, NodeAt(pb, pb_NodeList, row), node);
            pb->SetValue(pb_NodeList, 0, node, row);
            obj->PickEntered = 0;
            if (ip) ip->ClearPickMode();
            ResetPickButton(obj->BaseParamsWnd, IDC_1005);
            wrote = true;
            break;
        }
        case QN_PickMode::Add:
            // The mode is not cleared here, so the next click can add another node.
            pb->Append(pb_NodeList, 1, &node);
            wrote = true;
            break;
        case QN_PickMode::Path:
            pb->SetValue(pb_Surface, 0, node);
            obj->PickEntered = 0;
            if (ip) ip->ClearPickMode();
            ResetPickButton(obj->ParamsWnd, IDC_1029);
            wrote = true;
            break;
        default:
            break;
    }
    if (!wrote) {
        hold.Cancel();
        return FALSE;
    }
    hold.Accept();
    obj->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
    if (Interface* core = GetCOREInterface()) core->RedrawViews(core->GetTime(), REDRAW_NORMAL);
    // The result is FALSE even after a successful pick because TRUE would tell the host to end the
    // mode, which would stop adding after one node.
    return FALSE;
}

void PickControlNode::ExitMode(IObjParam*) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return;
    if (Mode == QN_PickMode::Replace) SetCheckButton(Window, IDC_1005, false);
    if (Mode == QN_PickMode::Add) SetCheckButton(Window, IDC_1020, false);
    ResetPickButton(obj->BaseParamsWnd, IDC_1005);
    ResetPickButton(obj->BaseParamsWnd, IDC_1020);
    ResetPickButton(obj->ParamsWnd, IDC_1029);
    obj->PickEntered = 0;
    // Once the mode is recorded as None, SetPickMode does not hand the pick object to the host
    // again to end a mode that is already over.
    obj->PickMode = QN_PickMode::None;
}
