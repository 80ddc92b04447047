#include "ui/params_dlg_proc.h"

#include "custcont.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/row_combos.h"
#include "windows.h"

INT_PTR QuarnelMoldingObjectParamsDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                                   LPARAM) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    if (msg == WM_INITDIALOG) {
        if (ICustButton* b = GetICustButton(GetDlgItem(hWnd, IDC_1577))) {
            b->SetTooltip(true, L"select path");
            ReleaseICustButton(b);
        }
        obj->UpdateRolloutVisibility(map, hWnd);
        obj->ParamsWnd = hWnd;
        obj->UpdateNodeButtons(hWnd);
        obj->UpdatePathLabel();
        obj->PickEntered = 0;
        obj->PickMode = 0;
        FillParamsCombos(hWnd);
        for (int id : {IDC_1557, IDC_1608}) {
            HWND combo = GetDlgItem(hWnd, id);
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)GetString(IDS_1553));
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)GetString(IDS_1554));
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
        }
        if (obj->ParamBlock && obj->SelectedRow >= 0 && obj->SelectedRow < obj->RowTable.Count()) {
            const int distribution = obj->ParamBlock->GetInt(pb_Distribution, t, obj->SelectedRow);
            if (distribution >= 0) SyncRowCombos(hWnd, obj, t, distribution);
        }
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDC_1029) {
        obj->SetPickMode(obj->PickMode == QN_PickMode::Path ? QN_PickMode::End : QN_PickMode::Path);
    }
    return 0;
}
