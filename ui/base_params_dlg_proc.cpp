/*
 * Routes the dialog's messages to handlers that keep its controls and the edited object's
 * parameter block in step. Initialisation builds the node list before it selects a row, because a
 * row can be highlighted only once the list holds it. Spinner changes flow from the control into
 * the block, while the pivot buttons are redrawn from the block. The handlers share Object, its
 * SelectedRow and its BaseParamsWnd, and a message that arrives without an Object goes unhandled.
 */
#include "ui/base_params_dlg_proc.h"

#include "custcont.h"
#include "iColorMan.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"
#include "ui/node_list_view.h"
#include "windows.h"

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                                       WPARAM wParam, LPARAM lParam) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    // Every message comes from the rollout's current dialog: the pick modes,
    // the list hooks and the pivot buttons address it through the object.
    obj->BaseParamsWnd = hWnd;
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog(obj, t, map, hWnd);
        case WM_COMMAND:
            return OnCommand(obj, t, hWnd, LOWORD(wParam));
        case CC_SPINNER_CHANGE:
            OnSpinnerChange(obj, t, hWnd, LOWORD(wParam));
            return 0;
        default:
            return OnListMessage(obj, t, hWnd, msg, wParam, lParam);
    }
}

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::OnInitDialog(QuarnelMoldingObject* obj, TimeValue t,
                                                            IParamMap2* map, HWND hWnd) {
    if (ICustButton* b = GetICustButton(GetDlgItem(hWnd, IDC_1575))) {
        b->SetTooltip(true, L"select mesh");
        ReleaseICustButton(b);
    }
    SetupNodeList(hWnd, obj);
    obj->UpdateRolloutVisibility(map, hWnd);
    obj->HideRolloutByTitle(map, hWnd, WStr(L"How to"));
    if (obj->SelectedRow >= 0 && obj->ParamBlock) {
        ::SelectNodeListRow(GetDlgItem(hWnd, IDC_1002), obj->SelectedRow, obj->ParamBlock);
        // Notifications are off during the write, so that storing the index while the dialog is
        // being built does not set off the reactions to a changed parameter.
        obj->ParamBlock->EnableNotifications(FALSE);
        obj->ParamBlock->SetValue(pb_SelectedNodeIndex, t, obj->SelectedRow);
        obj->ParamBlock->EnableNotifications(TRUE);
    }
    UpdatePivotAlignButtons(t);
    return 0;
}

void QuarnelMoldingObjectBaseParamsDlgProc::OnSpinnerChange(QuarnelMoldingObject* obj, TimeValue t, HWND hWnd,
                                                            int id) {
    // A negative SelectedRow means no row is selected, so there would be no entry to receive the
    // value.
    if (id != IDC_1504 || !obj->ParamBlock || obj->SelectedRow < 0) return;
    // Only a rollout whose template carries an interpolation spinner has one
    // to read; the value is read from the dialog's own control.
    ISpinnerControl* spin = GetISpinner(GetDlgItem(hWnd, IDC_1504));
    if (!spin) return;
    const int value = spin->GetIVal();
    ReleaseISpinner(spin);
    // The proxy holds one value; its accessor copies it into the selected
    // row's entry.
    obj->ParamBlock->SetValue(pb_Interpolation, t, value, 0);
}

void QuarnelMoldingObjectBaseParamsDlgProc::UpdatePivotAlignButtons(TimeValue t) {
    QuarnelMoldingObject* obj = Object;
    if (!obj || !obj->ParamBlock) return;
    HWND dlg = obj->BaseParamsWnd;
    obj->UpdateNodeButtons(dlg);
    const int value = obj->ParamBlock->GetInt(pb_PivotAlign, t, 0);
    const COLORREF highlight = GetColorManager()->GetColor(kActiveCommand, 0);
    // The loop counts through the IDs, so the nine pivot buttons must keep consecutive IDs in the
    // order of the stored values.
    for (int id = IDC_1007; id <= IDC_1015; ++id) {
        ICustButton* b = GetICustButton(GetDlgItem(dlg, id));
        if (!b) continue;
        b->Enable(TRUE);
        b->SetType(CBT_CHECK);
        b->SetHighlightColor(highlight);
        b->SetCheck(FALSE);
        // A stored value of 4 checks the button with ID IDC_1007 + 4. A value outside 0 to 8
        // matches no button and leaves all nine unchecked.
        if (id == IDC_1007 + value) b->SetCheck(TRUE);
        ReleaseICustButton(b);
    }
}

int QuarnelMoldingObjectBaseParamsDlgProc::GetSelectedListRow(HWND dlg) {
    // The leading :: picks the free function; without it this method would call itself without
    // end. The answer is -1 for no selection and -2 for several.
    return ::GetSelectedListRow(GetDlgItem(dlg, IDC_1002));
}
