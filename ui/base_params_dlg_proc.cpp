#include "ui/base_params_dlg_proc.h"

#include "custcont.h"
#include "object/params_block.h"
#include "object/row_modes.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"
#include "ui/node_list_view.h"
#include "ui/select_by_name.h"
#include "windows.h"

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                                       WPARAM wParam, LPARAM lParam) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog(obj, t, map, hWnd);
        case WM_COMMAND:
            return OnCommand(obj, t, hWnd, LOWORD(wParam));
        default:
            return OnListMessage(obj, t, hWnd, msg, wParam, lParam);
    }
}

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::OnInitDialog(QuarnelMoldingObject* obj, TimeValue t,
                                                            IParamMap2* map, HWND hWnd) {
    obj->BaseParamsWnd = hWnd;
    if (ICustButton* b = GetICustButton(GetDlgItem(hWnd, IDC_1575))) {
        b->SetTooltip(true, L"select mesh");
        ReleaseICustButton(b);
    }
    SetupNodeList(hWnd, obj);
    obj->UpdateRolloutVisibility(map, hWnd);
    obj->HideRolloutByTitle(map, hWnd, WStr(L"How to"));
    obj->UpdateNodeButtons(hWnd);
    if (obj->SelectedRow >= 0 && obj->ParamBlock) {
        ::SelectNodeListRow(GetDlgItem(hWnd, IDC_1002), obj->SelectedRow, obj->ParamBlock);
        obj->ParamBlock->EnableNotifications(FALSE);
        obj->ParamBlock->SetValue(pb_SelectedNodeIndex, t, obj->SelectedRow);
        obj->ParamBlock->EnableNotifications(TRUE);
    }
    return 0;
}

INT_PTR QuarnelMoldingObjectBaseParamsDlgProc::OnCommand(QuarnelMoldingObject* obj, TimeValue, HWND, int id) {
    switch (id) {
        case IDC_1003:
            RunSelectByName(obj);
            break;
        case IDC_1005:
            if (obj->PickEntered) obj->SetPickMode(QN_PickMode::End);
            obj->SetPickMode(QN_PickMode::Replace);
            break;
        case IDC_1020:
            obj->SetPickMode(obj->PickMode == QN_PickMode::Add ? QN_PickMode::End : QN_PickMode::Add);
            break;
        default:
            break;
    }
    return 0;
}
